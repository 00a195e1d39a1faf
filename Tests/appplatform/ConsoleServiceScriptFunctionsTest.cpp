// The console-services script functions from Lua: their fixed answers on this platform, the
// platform queries, the joystick flag, and the waiting functions returning at once in a thread.

#include "app/input/Gamepads.h"
#include "app/platform/ConsoleServiceScriptFunctions.h"
#include "app/platform/Platform.h"
#include "app/platform/PlatformSettings.h"
#include "scene/SceneTestSupport.h"
#include "script/host/ScriptManager.h"
#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ConsoleServiceScriptFunctions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedSettings = Platform::GetSettings();
        Platform::GetSettings().configFolder = String((folder.mPath / "config").string().c_str());
        Platform::Create();
        AddConsoleServiceScriptFunctions();
        BootScripting(false, false);
    }
    void TearDown() override
    {
        ShutdownScripting();
        RemoveConsoleServiceScriptFunctions();
        Platform::Destroy();
        Platform::GetSettings() = mSavedSettings;
        Gamepads::SetJoystickEnabled(true);
    }

    static std::string Run(const std::string& chunk) { return scenetest::FirstScriptResult(chunk.c_str()); }

    TempFolder folder{"console_services"};
    PlatformSettings mSavedSettings;
};

TEST_F(ConsoleServiceScriptFunctions, AnswerAsAConsoleWithEverythingAvailableWould)
{
    const struct
    {
        const char* chunk;
        const char* result;
    } cases[] = {
        {"return tostring(IsUserOnline())", "true"},
        {"return GetConnectionStatus()", "Connected"},
        {"return tostring(IsUserSignedIn())", "true"},
        {"return tostring(IsStorageSelected())", "true"},
        {"return tostring(GetPrefsLoaded())", "true"},
        {"return tostring(IsSaveGameCorrupt())", "false"},
        {"return tostring(IsSystemUIShowing())", "false"},
        {"return tostring(GameRelaunched())", "false"},
        {"return tostring(ShowSystemMessageUI())", "false"},
        {"return GetCurrentUserXUID() == ''", "true"},
        {"return tostring(GetStats())", "nil"},
        {"return tostring(GetFriends(1, 2))", "nil"},
        {"return select('#', UpdateStatInt64(1, 2, 'stat', 4))", "0"},
        {"return select('#', SetMessagesWhileLoading())", "0"},
        {"return select('#', WriteAchievement('FIRST'))", "0"},
        {"return select('#', SetRichPresenceGameState('chapter 1'))", "0"},
        {"return select('#', InputSetCursorLimits(-1, 0.25, 2, 0.75))", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
}

TEST_F(ConsoleServiceScriptFunctions, TheJoystickFlagRoundTrips)
{
    EXPECT_EQ(Run("InputEnableJoystick(false) return tostring(InputIsJoystickEnabled())"), "false");
    EXPECT_FALSE(Gamepads::IsJoystickEnabled());
    EXPECT_EQ(Run("InputEnableJoystick(true) return tostring(InputIsJoystickEnabled())"), "true");
}

TEST_F(ConsoleServiceScriptFunctions, WaitingFunctionsReturnAtOnceFromAThread)
{
    EXPECT_EQ(Run("gDone = nil ThreadStart(function() StartPlayingGame() ShowAchievementsUI() "
                  "gAchievements = type(GetAchievements()) StopPlayingGame() gDone = true end) "
                  "return tostring(gDone) .. ' ' .. tostring(gAchievements)"),
              "true table");
}
} // namespace
