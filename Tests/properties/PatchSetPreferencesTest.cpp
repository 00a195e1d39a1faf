// The preference keys that record resource sets: enabling writes the set's priority into "Resource
// Active Sets" (and a sticky set's name into "Resource Sticky Sets"), disabling removes them, and a
// key of another type is overwritten.

#include "PropertySetTestSupport.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "properties/GlobalPrefs.h"
#include "properties/PatchSetPreferences.h"
#include "resources/patchset/ResourcePatchSet.h"
#include "support/ResourceSetsReset.h"

namespace
{
using ActiveSets = Map<Symbol, int, std::less<Symbol>>;
using StickySets = Set<Symbol, std::less<Symbol>>;

Handle<PropertySet>* gPatchSetPrefs = nullptr;
Handle<PropertySet> PatchSetTestPrefs()
{
    return *gPatchSetPrefs;
}

class PatchSetPreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetResourceSets();
        mHandle = mPrefs.GetHandle();
        gPatchSetPrefs = &mHandle;
        SetGlobalPrefsGetter(&PatchSetTestPrefs);
        new ResourceLogicalLocation(Symbol("<source>"));
    }
    void TearDown() override
    {
        PropertySet::ProcessModifiedSets();
        SetGlobalPrefsGetter(nullptr);
        gPatchSetPrefs = nullptr;
        ResetResourceSets();
    }
    static ResourcePatchSet* MakeSet(const char* name, int32_t priority, uint32_t flags)
    {
        ResourcePatchSet* set = new ResourcePatchSet();
        set->SetName(Symbol(name));
        set->SetPriority(priority);
        set->GetFlags() = flags;
        set->AddMapping(Symbol("<source>"), Symbol(kRootLocationName));
        return set;
    }
    ActiveSets Active()
    {
        return mPrefs.GetKeyValue<ActiveSets>(Symbol(kResourceActiveSetsKey))
                   ? *mPrefs.GetKeyValue<ActiveSets>(Symbol(kResourceActiveSetsKey))
                   : ActiveSets();
    }
    StickySets Sticky()
    {
        return mPrefs.GetKeyValue<StickySets>(Symbol(kResourceStickySetsKey))
                   ? *mPrefs.GetKeyValue<StickySets>(Symbol(kResourceStickySetsKey))
                   : StickySets();
    }

    PropertySet mPrefs;
    Handle<PropertySet> mHandle;
};

TEST_F(PatchSetPreferencesTest, EnabledSetsAreRecordedWithTheirPriorityUntilDisabled)
{
    mPrefs.SetKeyValue(Symbol(kResourceActiveSetsKey), String("not a map"));
    ResourcePatchSet* plain = MakeSet("Plain", 4, 0);
    ResourcePatchSet* sticky = MakeSet("Language", -2, ResourcePatchSet::eFlag_Sticky);
    ASSERT_TRUE(plain->Enable(false, false));
    ASSERT_TRUE(sticky->Enable(false, false));

    ActiveSets active = Active();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[Symbol("Plain")], 4);
    EXPECT_EQ(active[Symbol("Language")], -2);
    StickySets stickySets = Sticky();
    ASSERT_EQ(stickySets.size(), 1u);
    EXPECT_EQ(stickySets.count(Symbol("Language")), 1u);

    ASSERT_TRUE(sticky->Disable(false));
    EXPECT_EQ(Active().size(), 1u);
    EXPECT_EQ(Active().count(Symbol("Plain")), 1u);
    EXPECT_TRUE(Sticky().empty());
    ASSERT_TRUE(plain->Disable(false));
    EXPECT_TRUE(Active().empty());
}

} // namespace
