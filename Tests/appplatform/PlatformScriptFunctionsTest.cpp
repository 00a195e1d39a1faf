// The platform-services script functions from Lua: global data in the registry, the text-entry
// dialogs, statistics with their type rules, achievements through the store stand-ins, the fixed
// answers, GPU quality, URLs and the external user space.

#include "app/Platform_PC.h"
#include "app/platform/ConsoleServiceScriptFunctions.h"
#include "app/platform/Platform.h"
#include "app/platform/PlatformScriptFunctions.h"
#include "app/platform/PlatformSettings.h"
#include "app/platform/StoreClients.h"
#include "app/platform/TextEntryDialogs.h"
#include "containers/DCArray.h"
#include "d3d11/recording/RecordingControl.h"
#include "properties/GlobalPrefs.h"
#include "render/RenderDeviceCreation.h"
#include "resources/ObjCacheMgr.h"
#include "scene/RuntimePropertySets.h"
#include "script/host/ScriptManager.h"
#include "steam/SteamStandIn.h"
#include "support/ConsoleCapture.h"
#include "support/ScriptArgumentSweep.h"
#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

Handle<PropertySet> PlatformScriptTestPrefs()
{
    return GetOrCreateCachePropertySet(Symbol("platform_script_test_prefs.prop"));
}

class PlatformScriptFunctions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedSettings = Platform::GetSettings();
        Platform::GetSettings().configFolder = String((folder.mPath / "config").string().c_str());
        Platform::GetSettings().documentsFolder = String((folder.mPath / "Documents").string().c_str());
        Platform::Create();
        AddPlatformScriptFunctions();
        SetGlobalPrefsGetter(&PlatformScriptTestPrefs);
        BootScripting(false, false);
        ResetTextEntryDialogs();
        ForgetStoreClientsForTesting();
    }
    void TearDown() override
    {
        ShutdownScripting();
        SetGlobalPrefsGetter(nullptr);
        RemovePlatformScriptFunctions();
        Platform::Destroy();
        Platform::GetSettings() = mSavedSettings;
        ResetTextEntryDialogs();
        ForgetStoreClientsForTesting();
        steam_standin::Configure(steam_standin::Settings());
    }

    // The results of a chunk, joined by "|" (nil as "nil").
    static std::string Run(const std::string& chunk)
    {
        const DCArray<String> results = ScriptManager::ExecuteForResults(chunk.c_str());
        std::string text;
        for (int32_t i = 0; i < results.GetSize(); ++i)
            text += (i > 0 ? "|" : "") + std::string(results[i].c_str());
        return text;
    }

    TempFolder folder{"platform_script"};
    PlatformSettings mSavedSettings;
};

TEST_F(PlatformScriptFunctions, GlobalDataTakesTextsAndNumbersOnly)
{
    const struct
    {
        const char* value;
        const char* result;
        const char* stored;
    } cases[] = {{"true", "false", ""}, {"5", "true", "5"}, {"0.5", "true", "0.5"}, {"'text'", "true", "text"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        Run("pgds('Game', 'v', 'old')");
        EXPECT_EQ(Run(std::string("return tostring(PlatformGlobalData_Set('Game', 'v', ") + c.value + "))"), c.result);
        EXPECT_EQ(Run("return pgdg('Game', 'v')"), *c.stored != '\0' ? c.stored : "old");
    }
    EXPECT_EQ(Run("return PlatformGlobalData_Get('Game', 'missing')"), "");
    // Longer than the registry keeps: refused.
    EXPECT_EQ(Run("return tostring(PlatformGlobalData_Set('Game', 'long', string.rep('x', 300)))"), "false");
}

TEST_F(PlatformScriptFunctions, PasswordBoxFromShowToResultsHandedOutOnce)
{
    TextEntryDialogAnswer answer;
    answer.ok = true;
    answer.texts = {String("a@b.c"), String("pw"), String("pw")};
    SetTextEntryDialogAnswer(answer);
    EXPECT_EQ(Run("return tostring(IsPasswordBoxFinished())"), "true"); // never opened: finished
    EXPECT_EQ(Run("return tostring(GetPasswordBoxResults())"), "nil");
    Run("ShowPasswordBox('me@example.org', 'Log in', true)");
    EXPECT_EQ(Run("return tostring(IsPasswordBoxFinished())"), "false");
    OpenRequestedTextEntryDialog();
    UpdateTextEntryDialogs();
    EXPECT_EQ(Run("return tostring(IsPasswordBoxFinished())"), "true");
    EXPECT_EQ(Run("return GetPasswordBoxResults()"), "a@b.c|pw|pw");
    EXPECT_EQ(Run("local a, b, c = GetPasswordBoxResults() return tostring(a), tostring(b), tostring(c)"),
              "nil|nil|nil");
}

TEST_F(PlatformScriptFunctions, GenericTextBoxCancelGivesNil)
{
    Run("ShowGenericTextBox('start', '', true, 3, false)");
    EXPECT_EQ(Run("return tostring(IsGenericTextBoxFinished())"), "false");
    OpenRequestedTextEntryDialog();
    UpdateTextEntryDialogs(); // the default answer: Cancel after one frame
    EXPECT_EQ(Run("return tostring(IsGenericTextBoxFinished()), tostring(GetGenericTextBoxResults())"), "true|nil");
    EXPECT_EQ(Run("return tostring(IsPasswordBoxSupported())"), "true");
}

TEST_F(PlatformScriptFunctions, StatisticsFollowTheirTypeRules)
{
    steam_standin::Settings steam;
    steam.libraryPresent = true;
    steam_standin::Configure(steam);
    Run("StartExternalPlatforms()");
    UpdateStoreClients();
    ASSERT_TRUE(IsSteamActive());
    ConsoleCapture console;
    Run("PlatformSetStat('kills', '12', 'int')");
    EXPECT_EQ(steam_standin::GetRecorded().intStats.at("kills"), 12);
    Run("PlatformSetStat('kills', 'many', 'int')");
    EXPECT_EQ(steam_standin::GetRecorded().intStats.at("kills"), 0);
    Run("PlatformSetStat('kills', 7.9, 'int')");
    EXPECT_EQ(steam_standin::GetRecorded().intStats.at("kills"), 7);
    Run("PlatformSetStat('time', 2.5)");
    EXPECT_EQ(steam_standin::GetRecorded().floatStats.at("time"), 2.5f);
    Run("PlatformSetStat('time', true)");
    EXPECT_EQ(steam_standin::GetRecorded().floatStats.at("time"), 2.5f);
    EXPECT_EQ(Run("return PlatformGetStat('kills', 'int')"), "7");
    EXPECT_EQ(Run("return tostring(PlatformGetStat('missing'))"), "nil");
    // An unknown type is reported and read as a float.
    EXPECT_EQ(Run("return PlatformGetStat('time', 'INT')"), "2.5");
    EXPECT_FALSE(console.TextsOf("ScriptError").empty());
}

TEST_F(PlatformScriptFunctions, AchievementsThroughTheRunningStore)
{
    EXPECT_EQ(Run("local t = PlatformGetAchievements({'ACH_1'}) return type(t), next(t) == nil"), "table|true");
    steam_standin::Settings steam;
    steam.libraryPresent = true;
    steam_standin::Configure(steam);
    Run("StartExternalPlatforms()");
    UpdateStoreClients();
    Run("PlatformUnlockAchievement('ACH_1')");
    UpdateStoreClients(); // stores
    UpdateStoreClients(); // the unlock notice arrives
    EXPECT_EQ(Run("local t = PlatformGetAchievements({'ACH_1'}) return t.ACH_1.id, tostring(t.ACH_1.achieved)"),
              "ACH_1|true");
    Run("PlatformSetUserContext('chapter', 'Two')");
    EXPECT_EQ(steam_standin::GetRecorded().richPresence.at("chapter"), "Two");
    Run("PlatformOpenAchivementUI() PlatformOpenAchievementUI()");
    EXPECT_EQ(steam_standin::GetRecorded().overlayDialogs.size(), 2u);
    EXPECT_EQ(Run("return PlatformGetUserID()"), "76561197960265728");
}

TEST_F(PlatformScriptFunctions, FixedAnswersOfFeaturesThisPlatformLacks)
{
    const struct
    {
        const char* call;
        const char* result;
    } cases[] = {
        {"tostring(PlatformCanOpenURL('https://example.org'))", "false"},
        {"PlatformGetLaunchURL()", ""},
        {"PlatformGetUserName()", ""},
        {"PlatformGetTextureFormat()", "unknown"},
        {"PlatformGetIOSDeviceType()", "unknown"},
        {"tostring(PlatformGetStatsByRank(1, 2))", "nil"},
        {"tostring(PlatformUpdateStats())", "false"},
        {"tostring(PlatformFlushStats())", "false"},
        {"tostring(PlatformUpdateNotification())", "false"},
        {"tostring(PlatformVideoRecordingReady())", "false"},
        {"tostring(PlatformSupportsHLSVideo())", "false"},
        {"select('#', PlatformShowKeyboard())", "0"},
        {"PlatformGetDeviceType()", "PC"},
        {"PlatformGetDeviceModel()", "PC"},
        {"tostring(PlatformIsUserSignedIn())", "true"},
        {"tostring(PlatformIsTitleUpdateRequired())", "false"},
        {"tostring(PlatformIsAgeRestricted())", "false"},
        {"PlatformGetFreeDiskSpace()", "0"},
        {"PlatformGetGPUQuality()", "2"},
        {"PlatformGetGPUMemory()", "0"},
        {"tostring(PlatformGetShowNetworkDisconnectMessage())", "false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(std::string("return ") + c.call), c.result) << c.call;
    Run("PlatformSetShowNetworkDisconnectMessage(true)");
    EXPECT_EQ(Run("return tostring(PlatformGetShowNetworkDisconnectMessage())"), "true");
    Run("PlatformPlayerSessionStart() PlatformReportProgress(0.5) PlatformReportIncrementTimesDied()");
    EXPECT_EQ(Run("return PlatformGetRegion()"), std::string(Platform::Get()->GetRegion().c_str()));
}

// With a device, the GPU figures are those of its adapter: the default one is high-end standard
// (quality 4) with 4 GiB, a texture budget of 3.5 GiB.
TEST_F(PlatformScriptFunctions, GpuFiguresComeFromTheRenderDevice)
{
    d3d11rec::ResetRecording();
    ASSERT_TRUE(CreateRenderDevice());
    EXPECT_EQ(Run("return PlatformGetGPUQuality()"), "4");
    EXPECT_EQ(Run("return PlatformGetGPUMemory()"), "3584");
    ReleaseRenderDevice();
    EXPECT_EQ(Run("return PlatformGetGPUQuality()"), "2");
    EXPECT_EQ(Run("return PlatformGetGPUMemory()"), "0");
    EXPECT_TRUE(d3d11rec::Messages().empty());
    EXPECT_TRUE(d3d11rec::Census().empty());
}

TEST(PlatformGpuQuality, ClassesGiveTheirLevels)
{
    const struct
    {
        int32_t gpuClass;
        int32_t level;
    } cases[] = {{41, 3}, {42, 2}, {52, 2}, {53, 3}, {59, 4}, {0, 2},
                 {29, 0}, {30, 1}, {-3, 2}, {1, 0},  {37, 2}, {38, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(GpuQualityOfClass(c.gpuClass), c.level) << c.gpuClass;
}

TEST_F(PlatformScriptFunctions, UrlsOtherThanWebPagesAreRefused)
{
    steam_standin::Settings steam;
    steam.libraryPresent = true;
    steam_standin::Configure(steam);
    Run("StartExternalPlatforms()");
    UpdateStoreClients();
    Run("PlatformOpenURL('file:///etc/passwd') PlatformOpenURL('https://a.b/\\n--x') "
        "PlatformOpenURL('https://a.b/ok')");
    EXPECT_EQ(steam_standin::GetRecorded().overlayWebPages, std::vector<std::string>{"https://a.b/ok"});
}

TEST_F(PlatformScriptFunctions, ExternalUserSpaceMountsUnderTheDocumentsOnly)
{
    const std::filesystem::path& home = folder.mPath;
    EXPECT_EQ(Run("called = 0 return tostring(PlatformMountExternalUserSpace('ext_space', {directory_name = 'Saves'}, "
                  "function(ok) called = called + 1 end))"),
              "true");
    EXPECT_TRUE(std::filesystem::is_directory(home / "Documents" / "Varnholt Games" / "Saves"));
    EXPECT_EQ(Run("return tostring(PlatformMountExternalUserSpace('ext_space', {directory_name = 'Other'}, "
                  "function(ok) called = called + 1 end))"),
              "true");
    for (const char* name : {"../out", "a/b", "a\\\\b", "c:", ".."})
        EXPECT_EQ(Run(std::string("return tostring(PlatformMountExternalUserSpace('bad', {directory_name = '") + name +
                      "'}, function() called = called + 100 end))"),
                  "false")
            << name;
    EXPECT_FALSE(std::filesystem::exists(home / "Documents" / "out"));
    EXPECT_EQ(Run("return tostring(PlatformRequestExternalUserResource('ext_space', 'x', "
                  "function(ok) called = called + 1 end))"),
              "true");
    ScriptManager::Update(); // callbacks run as script threads
    EXPECT_EQ(Run("return called"), "3");
}

// The platform services and the console-style services swept with awkward arguments
// (support/ScriptArgumentSweep.h) over this temporary platform; callbacks run as script threads, which
// the host's update ends.
TEST_F(PlatformScriptFunctions, EveryPlatformAndConsoleServiceFunctionSurvivesAwkwardArguments)
{
    const scriptsweep::Rules rules = {
        {"LoadGame", "NewGame", "ResetGame", "Execute"}, {}, {}, {}, &ScriptManager::Update};
    ASSERT_TRUE(AddConsoleServiceScriptFunctions());
    const std::vector<const ScriptFunctionCategory*> categories = scriptsweep::RegisteredCategoriesNumbered({44, 64});
    EXPECT_EQ(categories.size(), 2u);
    EXPECT_GT(scriptsweep::Sweep(GetLuaState(), categories, rules), 0);
    RemoveConsoleServiceScriptFunctions();
}

} // namespace
