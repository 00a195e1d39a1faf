#include "PropertySetTestSupport.h"
#include "properties/GlobalPrefs.h"
#include "properties/GlobalPrefsObject.h"

#include <limits>

namespace
{
Handle<PropertySet>* gPrefsHandle = nullptr;
Handle<PropertySet> CurrentPrefs()
{
    return *gPrefsHandle;
}

int gChanges = 0;
void CountChange(bool*)
{
    ++gChanges;
}

// A preferences set installed as the global one for the test.
class GlobalPrefsObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mHandle = mPrefs.GetHandle();
        gPrefsHandle = &mHandle;
        SetGlobalPrefsGetter(&CurrentPrefs);
        gChanges = 0;
    }
    void TearDown() override
    {
        PropertySet::ProcessModifiedSets();
        SetGlobalPrefsGetter(nullptr);
        gPrefsHandle = nullptr;
    }

    PropertySet mPrefs;
    Handle<PropertySet> mHandle;
};

TEST_F(GlobalPrefsObjectTest, AMissingKeyKeepsTheDefaultUntilTheKeyArrives)
{
    GlobalPrefsObject<bool> vsync(3, Symbol("Enable V-Sync"), true, &CountChange);
    GlobalPrefsObjectBase::ReadAll();
    EXPECT_TRUE(vsync.Get());
    EXPECT_EQ(gChanges, 0);
    mPrefs.SetKeyValue(Symbol("Enable V-Sync"), false);
    PropertySet::ProcessModifiedSets();
    EXPECT_FALSE(vsync.Get());
    EXPECT_EQ(gChanges, 1);
    // The same value again changes nothing.
    PropertySet::SetCallbacksForUnchangedKeys(true);
    mPrefs.SetKeyValue(Symbol("Enable V-Sync"), false);
    PropertySet::ProcessModifiedSets();
    PropertySet::SetCallbacksForUnchangedKeys(false);
    EXPECT_EQ(gChanges, 1);
    GlobalPrefsObjectBase::ReleaseAll(true);
}

TEST_F(GlobalPrefsObjectTest, BindingTakesTheStoredValueThroughParents)
{
    PropertySet defaults;
    defaults.SetKeyValue(Symbol("Render - Feature Level"), 11);
    LinkParent(mPrefs, defaults);
    GlobalPrefsObject<int> level(3, Symbol("Render - Feature Level"), 10);
    GlobalPrefsObjectBase::ReadAll();
    EXPECT_EQ(level.Get(), 11);
    GlobalPrefsObjectBase::ReleaseAll(true);
}

TEST_F(GlobalPrefsObjectTest, KeysOfAnotherTypeNeverReachTheValue)
{
    mPrefs.SetKeyValue(Symbol("Render - Level Intensity"), String("not a float"));
    GlobalPrefsObject<float> intensity(3, Symbol("Render - Level Intensity"), 0.5f);
    GlobalPrefsObjectBase::ReadAll();
    EXPECT_EQ(intensity.Get(), 0.5f);
    mPrefs.SetKeyValue(Symbol("Render - Level Intensity"), 7);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(intensity.Get(), 0.5f);
    mPrefs.SetKeyValue(Symbol("Render - Level Intensity"), 0.75f);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(intensity.Get(), 0.75f);
    GlobalPrefsObjectBase::ReleaseAll(true);
}

int gFloatChanges = 0;
void CountFloatChange(float*)
{
    ++gFloatChanges;
}

// A float changes only when the new value is less or greater than the stored one: a NaN, new or
// stored, never counts as a change.
TEST_F(GlobalPrefsObjectTest, ANaNNeverCountsAsAFloatChange)
{
    gFloatChanges = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GlobalPrefsObject<float> white(3, Symbol("Render - Level White Point"), 1.0f, &CountFloatChange);
    GlobalPrefsObjectBase::ReadAll();
    mPrefs.SetKeyValue(Symbol("Render - Level White Point"), nan);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(white.Get(), 1.0f);
    EXPECT_EQ(gFloatChanges, 0);
    mPrefs.SetKeyValue(Symbol("Render - Level White Point"), 0.5f);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(white.Get(), 0.5f);
    EXPECT_EQ(gFloatChanges, 1);
    GlobalPrefsObjectBase::ReleaseAll(true);
}

TEST_F(GlobalPrefsObjectTest, ARestartBindsEachObjectOnceAndAFinalShutdownUnlinks)
{
    const int32_t before = GlobalPrefsObjectBase::GetRegisteredCount();
    GlobalPrefsObject<bool> outline(3, Symbol("Enable Brush Outline"), false, &CountChange);
    EXPECT_EQ(GlobalPrefsObjectBase::GetRegisteredCount(), before + 1);
    for (int run = 0; run < 2; ++run)
    {
        GlobalPrefsObjectBase::ReadAll();
        GlobalPrefsObjectBase::ReleaseAll(true);
    }
    GlobalPrefsObjectBase::ReadAll();
    EXPECT_EQ(mPrefs.GetKeyCallbackRecordCount(), 1);
    mPrefs.SetKeyValue(Symbol("Enable Brush Outline"), true);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(gChanges, 1);
    GlobalPrefsObjectBase::ReleaseAll(false);
    EXPECT_EQ(mPrefs.GetKeyCallbackRecordCount(), 0);
    EXPECT_EQ(GlobalPrefsObjectBase::GetRegisteredCount(), 0);
}

TEST_F(GlobalPrefsObjectTest, StoringWritesTheCurrentValue)
{
    GlobalPrefsObject<float> black(3, Symbol("Render - Level Black Point"), 0.25f);
    black.StoreInto(&mPrefs);
    ASSERT_NE(mPrefs.GetKeyValue<float>(Symbol("Render - Level Black Point")), nullptr);
    EXPECT_EQ(*mPrefs.GetKeyValue<float>(Symbol("Render - Level Black Point")), 0.25f);
}
} // namespace
