// The lip-sync project settings: their defaults file, and the caches that follow the preferences.

#include <filesystem>

#include <gtest/gtest.h>

#include "LanguageTestSupport.h"
#include "language/LipSync2.h"
#include "properties/PropertyFileIO.h"
#include "support/TestFolderLocation.h"

namespace
{
class LipSync2SettingsTest : public LocalizationFixture
{
protected:
    void SetUp() override
    {
        LocalizationFixture::SetUp();
        LipSync2::ResetProjectSettings();
    }
    void TearDown() override
    {
        LipSync2::RemoveProjectCallbacks();
        LipSync2::ResetProjectSettings();
        LocalizationFixture::TearDown();
    }
};

TEST_F(LipSync2SettingsTest, CachesHoldTheirOwnDefaultsUntilThePreferencesSpeak)
{
    EXPECT_FALSE(LipSync2::IsLipSync2Enabled());
    EXPECT_FALSE(LipSync2::AreLineBuffersEnabled());
    EXPECT_EQ(LipSync2::GetLineBufferTimeA(), 0.0f);
    LipSync2::InstallProjectCallbacks();
    Prefs().SetKeyValue(Symbol("Lipsync Line Start Buffer"), 0.25f);
    Prefs().SetKeyValue(Symbol("Lipsync Line End Buffer"), 0.5f);
    PropertySet::ProcessModifiedSets();
    // Followed at once, whether line buffers are on or not.
    EXPECT_EQ(LipSync2::GetLineBufferTimeA(), 0.25f);
    EXPECT_EQ(LipSync2::GetLineBufferTimeB(), 0.5f);
    EXPECT_EQ(LipSync2::GetEffectiveLineBufferTimeA(), 0.0f);
    Prefs().SetKeyValue(Symbol("Enable LipSync 2.0"), true);
    Prefs().SetKeyValue(Symbol("Enable Lipsync Line Buffers"), true);
    PropertySet::ProcessModifiedSets();
    EXPECT_TRUE(LipSync2::IsLipSync2Enabled());
    EXPECT_EQ(LipSync2::GetEffectiveLineBufferTimeA(), 0.25f);
    EXPECT_EQ(LipSync2::GetEffectiveLineBufferTimeB(), 0.5f);
}

TEST_F(LipSync2SettingsTest, TheProjectFileIsWrittenWithTheDefaultsAndNotSavedAgainUnchanged)
{
    TempFolder temp("lipsync2 settings");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<lipsync2 test>/"));
    ASSERT_TRUE(RegisterLipSync2ProjectProps(Ptr<ResourceConcreteLocation>(folder.Get())));
    PropertySet read;
    ASSERT_TRUE(ReadPrefsFile(Ptr<ResourceConcreteLocation>(folder.Get()), String("project_lipsync2.prop"), read));
    EXPECT_EQ(read.GetNumKeys(false), 5);
    EXPECT_EQ(*read.GetKeyValue<bool>(Symbol("Enable LipSync 2.0")), true);
    EXPECT_EQ(*read.GetKeyValue<bool>(Symbol("Enable Lipsync Line Buffers")), false);
    EXPECT_EQ(*read.GetKeyValue<float>(Symbol("Lipsync Line Start Buffer")), 0.0f);
    EXPECT_EQ(*read.GetKeyValue<float>(Symbol("Chore End Lipsync Buffer Time")), -1.0f);
    const auto written = std::filesystem::last_write_time(temp.mPath / "project_lipsync2.prop");
    const int creates = folder->mCreates;
    ASSERT_TRUE(RegisterLipSync2ProjectProps(Ptr<ResourceConcreteLocation>(folder.Get())));
    EXPECT_EQ(folder->mCreates, creates);
    EXPECT_EQ(std::filesystem::last_write_time(temp.mPath / "project_lipsync2.prop"), written);
}
} // namespace
