// The console-services script functions from Lua: their fixed answers on this platform, the
// platform queries, the joystick flag, and the waiting functions returning at once in a thread.

#include "app/platform/ConsoleServiceScriptFunctions.h"
#include "app/platform/Platform.h"
#include "app/platform/PlatformSettings.h"
#include "core/math/Vector2.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "scene/RuntimePropertySets.h"
#include "scene/SceneTestSupport.h"
#include "script/host/ScriptManager.h"
#include "support/TestFolderLocation.h"
#include "window/InputSettings.h"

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
        ResetInputSettings();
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
    EXPECT_FALSE(IsJoystickEnabled());
    EXPECT_EQ(Run("InputEnableJoystick(true) return tostring(InputIsJoystickEnabled())"), "true");
}

Handle<PropertySet> ConsoleTestPrefs()
{
    return GetOrCreateCachePropertySet(Symbol("console_services_prefs.prop"));
}

// The stick cursor's limits are fractions of the full-screen size, clamped to [0, 1]; without that
// preference they close to the origin.
TEST_F(ConsoleServiceScriptFunctions, CursorLimitsAreFractionsOfTheFullScreenSize)
{
    SetGlobalPrefsGetter(&ConsoleTestPrefs);
    PropertySet* prefs = ConsoleTestPrefs().GetObject();
    ASSERT_NE(prefs, nullptr);
    prefs->SetKeyValue(Symbol("Fullscreen Size"), Vector2(1280.0f, 720.0f));
    Run("InputSetCursorLimits(-1, 0.25, 2, 0.75)");
    CursorLimits limits = GetCursorLimits();
    EXPECT_FLOAT_EQ(limits.minX, 0.0f);
    EXPECT_FLOAT_EQ(limits.minY, 180.0f);
    EXPECT_FLOAT_EQ(limits.maxX, 1280.0f);
    EXPECT_FLOAT_EQ(limits.maxY, 540.0f);
    SetGlobalPrefsGetter(nullptr);
    Run("InputSetCursorLimits(0.5, 0.5, 1, 1)");
    limits = GetCursorLimits();
    EXPECT_FLOAT_EQ(limits.maxX, 0.0f);
    EXPECT_FLOAT_EQ(limits.maxY, 0.0f);
}

TEST_F(ConsoleServiceScriptFunctions, WaitingFunctionsReturnAtOnceFromAThread)
{
    EXPECT_EQ(Run("gDone = nil ThreadStart(function() StartPlayingGame() ShowAchievementsUI() "
                  "gAchievements = type(GetAchievements()) StopPlayingGame() gDone = true end) "
                  "return tostring(gDone) .. ' ' .. tostring(gAchievements)"),
              "true table");
}
} // namespace
