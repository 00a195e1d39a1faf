// The project's acting defaults file and the look-at switches that follow the preferences.

#include <filesystem>

#include <gtest/gtest.h>

#include "chore/ActingProjectProps.h"
#include "chore/StyleGuide.h"
#include "core/math/TRange.h"
#include "language/LanguageTestSupport.h"
#include "properties/PropertyFileIO.h"
#include "support/TestFolderLocation.h"

namespace
{
enum class ActingKeyKind
{
    Int,
    Float,
    Bool,
    UnitRange,
    Text,
};

struct ActingKeyRow
{
    const char* text;
    ActingKeyKind kind;
    float value;
};

// What the file must hold, from the project settings the acting code reads.
const ActingKeyRow kActingProjectKeys[] = {
    {"Procedural Look At Base Priority", ActingKeyKind::Int, 0},
    {"Procedural Look Priority Increment", ActingKeyKind::Int, 10},
    {"Procedural Look At Fade Time", ActingKeyKind::Float, 0.3f},
    {"Auto-acted Animation Fade Time Default", ActingKeyKind::Float, 0.25f},
    {"Procedural Look At Strength", ActingKeyKind::Float, 1.0f},
    {"Auto-acted Animation Pre-delay Default", ActingKeyKind::Float, 0},
    {"Auto-acted Animation Post-delay Default", ActingKeyKind::Float, 0},
    {"Auto-acted Animation Priority Default", ActingKeyKind::Int, 30},
    {"Auto-acted Animation Scale Range Default", ActingKeyKind::UnitRange, 1},
    {"Auto-acted Contribution Scale Range Default", ActingKeyKind::UnitRange, 1},
    {"Acting-Command Pause Default Length", ActingKeyKind::Float, 2.0f},
    {"Default min delay for first talking gesture", ActingKeyKind::Float, 0},
    {"Default max delay for first talking gesture", ActingKeyKind::Float, 1.0f},
    {"Default min delay for first listening gesture", ActingKeyKind::Float, 0},
    {"Default max delay for first listening gesture", ActingKeyKind::Float, 1.0f},
    {"Default min delay for first always gesture", ActingKeyKind::Float, 0},
    {"Default max delay for first always gesture", ActingKeyKind::Float, 1.0f},
    {"Validate embedded commands on entry", ActingKeyKind::Bool, 1},
    {"Style Idle Transition Time", ActingKeyKind::Float, 0.5f},
    {"Style Idle Transition In Time Override", ActingKeyKind::Float, -1.0f},
    {"Style Idle Transition Out Time Override", ActingKeyKind::Float, -1.0f},
    {"Style Base Idle Transition Time", ActingKeyKind::Float, 0.5f},
    {"Talking Idle Transition Time", ActingKeyKind::Float, 0.1f},
    {"Validate Voice before Auto-acting", ActingKeyKind::Bool, 1},
    {"Style Guide Preview Agent", ActingKeyKind::Text, 0},
    {"Style Guide Preview Lip Sync", ActingKeyKind::Text, 0},
    {"Use New Auto Acting", ActingKeyKind::Bool, 0},
    {"Display Debug Lookat Data", ActingKeyKind::Bool, 0},
    {"Set Default Intensity", ActingKeyKind::Bool, 0},
    {"Set Default Accent Tags", ActingKeyKind::Bool, 0},
    {"Fix Pop In Additive Idle Transitions", ActingKeyKind::Bool, 0},
    {"Legacy Chore Camera Layers", ActingKeyKind::Bool, 1},
    {"Project Generates Procedural Look At Targets", ActingKeyKind::Bool, 0},
    {"No Mover Data in Idles", ActingKeyKind::Bool, 0},
    {"Animated Lookats Active", ActingKeyKind::Bool, 0},
    {"Legacy- Enable Targeted Blocking on Attachments", ActingKeyKind::Bool, 1},
    {"Use New Style Idles", ActingKeyKind::Bool, 1},
    {"Style Idle Base Transition Time", ActingKeyKind::Float, 0.5f},
};

void ExpectActingKey(PropertySet& set, const ActingKeyRow& row)
{
    SCOPED_TRACE(row.text);
    const Symbol key(row.text);
    switch (row.kind)
    {
    case ActingKeyKind::Int:
        ASSERT_NE(set.GetKeyValue<int32_t>(key), nullptr);
        EXPECT_EQ(*set.GetKeyValue<int32_t>(key), static_cast<int32_t>(row.value));
        break;
    case ActingKeyKind::Float:
        ASSERT_NE(set.GetKeyValue<float>(key), nullptr);
        EXPECT_EQ(*set.GetKeyValue<float>(key), row.value);
        break;
    case ActingKeyKind::Bool:
        ASSERT_NE(set.GetKeyValue<bool>(key), nullptr);
        EXPECT_EQ(*set.GetKeyValue<bool>(key), row.value != 0);
        break;
    case ActingKeyKind::UnitRange:
        ASSERT_NE(set.GetKeyValue<TRange<float>>(key), nullptr);
        EXPECT_EQ(set.GetKeyValue<TRange<float>>(key)->min, row.value);
        EXPECT_EQ(set.GetKeyValue<TRange<float>>(key)->max, row.value);
        break;
    case ActingKeyKind::Text:
        ASSERT_NE(set.GetKeyValue<String>(key), nullptr);
        EXPECT_TRUE(set.GetKeyValue<String>(key)->empty());
        break;
    }
}

TEST(ActingProjectPropsTest, TheFileHoldsEveryActingDefaultAndASecondRunWritesNothing)
{
    TempFolder temp("acting project");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<acting project test>/"));
    Ptr<ResourceConcreteLocation> location(folder.Get());
    ASSERT_TRUE(StyleGuide::CreateProjectProps(location));
    EXPECT_EQ(folder->mCreates, 1);
    PropertySet written;
    ASSERT_TRUE(ReadPrefsFile(location, String(kActingProjectPropsName), written));
    EXPECT_EQ(written.GetNumKeys(false), static_cast<int32_t>(std::size(kActingProjectKeys)));
    for (const ActingKeyRow& row : kActingProjectKeys)
        ExpectActingKey(written, row);
    const auto stamp = std::filesystem::last_write_time(temp.mPath / kActingProjectPropsName);

    ASSERT_TRUE(StyleGuide::CreateProjectProps(location));
    EXPECT_EQ(folder->mCreates, 1);
    EXPECT_EQ(std::filesystem::last_write_time(temp.mPath / kActingProjectPropsName), stamp);
    EXPECT_FALSE(StyleGuide::CreateProjectProps(Ptr<ResourceConcreteLocation>()));
}

// A value the project changed stays; a key it lacks is added.
TEST(ActingProjectPropsTest, AStoredFileKeepsItsValuesAndGainsMissingKeys)
{
    TempFolder temp("acting project merge");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<acting project merge test>/"));
    Ptr<ResourceConcreteLocation> location(folder.Get());
    PropertySet stored;
    stored.SetKeyValue(Symbol("Style Idle Transition Time"), 1.25f);
    ASSERT_TRUE(WritePrefsFile(location, String(kActingProjectPropsName), stored));
    ASSERT_TRUE(StyleGuide::CreateProjectProps(location));
    PropertySet written;
    ASSERT_TRUE(ReadPrefsFile(location, String(kActingProjectPropsName), written));
    EXPECT_EQ(written.GetNumKeys(false), static_cast<int32_t>(std::size(kActingProjectKeys)));
    ASSERT_NE(written.GetKeyValue<float>(Symbol("Style Idle Transition Time")), nullptr);
    EXPECT_EQ(*written.GetKeyValue<float>(Symbol("Style Idle Transition Time")), 1.25f);
    ExpectActingKey(written, kActingProjectKeys[0]);
}

Handle<PropertySet> ActingProjectTestPrefs()
{
    static Handle<PropertySet> sPrefs = MakeCachedPropertySet("acting_project_test_prefs.prop");
    return sPrefs;
}

Handle<PropertySet> NoActingProjectPrefs()
{
    return Handle<PropertySet>();
}

class LookatSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ActingProjectTestPrefs().GetObject()->ClearKeys(true);
        SetGlobalPrefsGetter(&ActingProjectTestPrefs);
        // Both switches off whatever an earlier case left.
        SetPref("Animated Lookats Active", false);
        SetPref("Display Debug Lookat Data", false);
        StyleGuide::RegisterPreviewCallbacks();
        StyleGuide::UnregisterPreviewCallbacks();
        Prefs().ClearKeys(true);
    }
    void TearDown() override
    {
        StyleGuide::UnregisterPreviewCallbacks();
        SetGlobalPrefsGetter(nullptr);
    }
    static PropertySet& Prefs() { return *ActingProjectTestPrefs().GetObject(); }
    // A change as the frame's propagation hands it to the key callbacks.
    static void SetPref(const char* key, bool value)
    {
        Prefs().SetKeyValue(Symbol(key), value);
        PropertySet::ProcessModifiedSets();
    }
};

TEST_F(LookatSwitchTest, RegisteringTakesTheCurrentValuesAndChangesFollowAtOnce)
{
    SetPref("Animated Lookats Active", true);
    ASSERT_FALSE(AreAnimatedLookatsActive());
    StyleGuide::RegisterPreviewCallbacks();
    EXPECT_TRUE(AreAnimatedLookatsActive());
    // A project without the debug key leaves that switch off.
    EXPECT_FALSE(IsDebugLookatDataShown());

    SetPref("Animated Lookats Active", false);
    EXPECT_FALSE(AreAnimatedLookatsActive());
    SetPref("Display Debug Lookat Data", true);
    EXPECT_TRUE(IsDebugLookatDataShown());

    // Unregistered, the switches keep their last values and follow no more.
    StyleGuide::UnregisterPreviewCallbacks();
    SetPref("Display Debug Lookat Data", false);
    SetPref("Animated Lookats Active", true);
    EXPECT_TRUE(IsDebugLookatDataShown());
    EXPECT_FALSE(AreAnimatedLookatsActive());
    SetPref("Display Debug Lookat Data", false);
    StyleGuide::RegisterPreviewCallbacks();
    EXPECT_FALSE(IsDebugLookatDataShown());
}

TEST_F(LookatSwitchTest, WithoutPreferencesNothingIsRegistered)
{
    SetGlobalPrefsGetter(&NoActingProjectPrefs);
    StyleGuide::RegisterPreviewCallbacks();
    StyleGuide::UnregisterPreviewCallbacks();
    EXPECT_FALSE(AreAnimatedLookatsActive());
    EXPECT_FALSE(IsDebugLookatDataShown());
    SetGlobalPrefsGetter(&ActingProjectTestPrefs);
    SetPref("Animated Lookats Active", true);
    EXPECT_FALSE(AreAnimatedLookatsActive());
}
} // namespace
