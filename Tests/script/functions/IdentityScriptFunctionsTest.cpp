// The identity, platform and operating-system functions of the engine-and-system category: fixed
// answers, the typing of registry texts, the names and modes the shell gives through its slots,
// text files of the resource system, and the requests refused (programs, clicks, tracking).

#include "../ScriptTestSupport.h"
#include "RegistryTestPlatform.h"

#include "core/math/Color.h"
#include "core/thread/VHPlatform.h"
#include "script/functions/EngineServiceSlots.h"
#include "script/functions/IdentityScriptFunctions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// The registry as the platform keeps it, the user's data folder and the system language.
class IdentityRegistryPlatform : public RegistryTestPlatform
{
public:
    void GetUserDataFolder(String& folder, const String& product) override
    {
        folder = "/home/player/.local/share/";
        folder.append(product.c_str());
    }
    String GetSystemLanguage() override { return String(mLanguage.c_str()); }

    std::string mLanguage = "french";
};

// What the shell answers, kept here.
struct IdentityShellState
{
    std::string gameName;
    bool fullScreen = false;
    int32_t setFullScreenCalls = 0;
    int32_t projectId = 0;
    std::string noteName;
    Color noteColor;
};
IdentityShellState gIdentityShell;

class IdentityScriptFunctionsTest : public ScriptStateTest
{
protected:
    void SetUp() override
    {
        mpPrevious = VHPlatform::Get();
        VHPlatform::Set(&mPlatform);
        gIdentityShell = IdentityShellState();
        ScriptShellSlots& slots = GetScriptShellSlots();
        mPreviousSlots = slots;
        slots.getGameName = [] { return gIdentityShell.gameName.c_str(); };
        slots.setGameName = [](const char* name) { gIdentityShell.gameName = name; };
        slots.getProjectName = [](String& out) { out = "Project"; };
        slots.getExecutablePath = [] { return "/opt/games/Game/Game.bin"; };
        slots.isRunningFromCommandLine = [] { return true; };
        slots.getUserGeoId = [](bool nation) { return nation ? 244 : 23581; };
        slots.isFullScreen = [] { return gIdentityShell.fullScreen; };
        slots.setFullScreen = [](bool full) {
            gIdentityShell.fullScreen = full;
            ++gIdentityShell.setFullScreenCalls;
        };
        slots.isDeveloperKeyPressed = [] { return false; };
        slots.setProjectId = [](int32_t id) { gIdentityShell.projectId = id; };
        slots.addNoteCategory = [](const String& name, const Color& color) {
            gIdentityShell.noteName = name.c_str();
            gIdentityShell.noteColor = color;
        };
        ScriptStateTest::SetUp();
    }
    void TearDown() override
    {
        ScriptStateTest::TearDown();
        GetScriptShellSlots() = mPreviousSlots;
        VHPlatform::Set(mpPrevious);
    }

    IdentityRegistryPlatform mPlatform;
    VHPlatform* mpPrevious = nullptr;
    ScriptShellSlots mPreviousSlots;
};

TEST_F(IdentityScriptFunctionsTest, BuildAndPlatformQueriesGiveThisPlatformsFixedAnswers)
{
    const struct
    {
        const char* chunk;
        const char* result;
    } cases[] = {
        {"return IsEnginePC()", "true"},
        {"return IsShipping()", "true"},
        {"return IsEngineMac()", "false"},
        {"return IsEngineWin10()", "false"},
        {"return IsEngineXBOne() or IsEnginePS4() or IsEngineAndroid() or IsEngineWiiU()", "false"},
        {"return IsToolBuild() or IsToolBuildRaw() or IsRunningFromMaya() or IsEditorMode()", "false"},
        {"return RegistryKeyExists('Game')", "false"},
        {"return IsSafeMode()", "false"},
        {"return GetDateTimeWii()", ""},
        {"return select('#', PointerEnable(true))", "0"},
        {"return select('#', ToolModeSet(true))", "0"},
        {"return select('#', SetSubProject('x'))", "0"},
        {"return select('#', CanActivateSystemHUD())", "0"},
        {"return IsRunningFromCommandLine()", "true"},
        {"return GetProjectName()", "Project"},
        {"return RegionGetLocale()", "244"},
        {"return RegionGetGeo()", "23581"},
        {"return GetUserSystemLanguage()", "french"},
        {"return DeveloperKeyPressed()", "false"},
        // The file name only: the folders above it name the user.
        {"return GetExecutable()", "Game.bin"},
        {"return GetSynchFSLocation()", "/home/player/.local/share/Game.bin/SyncFs/"},
        {"return GetInstallPath('game.exe')", "nil"},
        {"return GetSubProjectExists('Projects/NoSuchSet')", "false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
    mPlatform.mLanguage.clear();
    EXPECT_EQ(Run("return GetUserSystemLanguage()"), "nil");
}

TEST_F(IdentityScriptFunctionsTest, RegistryTextsReadAsBooleansNumbersOrText)
{
    mPlatform.mValues["Game|digits"] = "12345";
    mPlatform.mValues["Game|fraction"] = "-12.5";
    mPlatform.mValues["Game|two points"] = "1.5.25";
    mPlatform.mValues["Game|word"] = "12ab";
    mPlatform.mValues["Game|yes"] = "true";
    mPlatform.mValues["Game|no"] = "false";
    mPlatform.mValues["Game|empty"] = "";
    // Longer than the 1,024 bytes read, with a two-byte character across the end.
    mPlatform.mValues["Game|long"] = std::string(1023, 'a') + "\xC3\xA9";
    const struct
    {
        const char* name;
        const char* result;
    } cases[] = {
        {"digits", "number 12345"}, {"fraction", "number -12.5"}, {"two points", "number 1.5"}, {"word", "string 12ab"},
        {"yes", "boolean true"},    {"no", "boolean false"},      {"empty", "number 0"},        {"missing", "number 0"},
    };
    for (const auto& c : cases)
    {
        const std::string chunk =
            std::string("local v = RegistryGetValue('Game', '") + c.name + "') return type(v) .. ' ' .. tostring(v)";
        EXPECT_EQ(Run(chunk.c_str()), c.result) << c.name;
    }
    EXPECT_EQ(Run("return #RegistryGetValue('Game', 'long')"), "1023");
}

TEST_F(IdentityScriptFunctionsTest, RegistryValuesAreWrittenAsTheirText)
{
    EXPECT_EQ(Run("RegistrySetValue('Game', 'flag', true) return RegistryGetValue('Game', 'flag')"), "true");
    EXPECT_EQ(Run("RegistrySetValue('Game', 'n', 2.5) return RegistryGetValue('Game', 'n')"), "2.5");
    EXPECT_EQ(Run("RegistrySetValue('Game', 's', 'name') return RegistryGetValue('Game', 's')"), "name");
    Run("RegistrySetValue('Game', 't', {})");
    EXPECT_EQ(mPlatform.mValues["Game|t"], "");
    EXPECT_EQ(mPlatform.mValues["Game|flag"], "true");
}

TEST_F(IdentityScriptFunctionsTest, NamesAndSwitchesGoToTheShell)
{
    EXPECT_EQ(Run("GameSetName('The Game') return GameGetName()"), "The Game");
    Run("ProjectSetID(41.9)");
    EXPECT_EQ(gIdentityShell.projectId, 41);
    Run("NoteAddCategory('bugs')");
    EXPECT_EQ(gIdentityShell.noteName, "bugs");
    EXPECT_EQ(gIdentityShell.noteColor.a, 1.0f);
    EXPECT_EQ(gIdentityShell.noteColor.r, 0.0f);
    Run("GameSetPermitsManualSaves(false) SystemInterruptionEnable(false)");
    EXPECT_FALSE(GetScriptPermitsManualSaves());
    EXPECT_FALSE(GetScriptSystemInterruptionEnabled());
    Run("GameSetPermitsManualSaves(true) SystemInterruptionEnable(true)");
    EXPECT_TRUE(GetScriptPermitsManualSaves());
}

TEST_F(IdentityScriptFunctionsTest, FullScreenSwitchesOnlyWhenTheModeDiffers)
{
    // No argument asks for full screen.
    EXPECT_EQ(Run("FullScreen() return IsFullScreen()"), "true");
    EXPECT_EQ(gIdentityShell.setFullScreenCalls, 1);
    Run("FullScreen(true)");
    EXPECT_EQ(gIdentityShell.setFullScreenCalls, 1);
    EXPECT_EQ(Run("FullScreen(false) return IsFullScreen()"), "false");
    EXPECT_EQ(gIdentityShell.setFullScreenCalls, 2);
}

TEST_F(IdentityScriptFunctionsTest, TextFileContentsLoseTheirLineEndsUnlessKept)
{
    WriteFile("notes.txt", "line one\r\nline two\r\n\r\n");
    WriteFile("zero.txt", std::string("before\0after", 12));
    WriteFile("empty.txt", "");
    EXPECT_EQ(Run("return GetTextFileContents('notes.txt')"), "line one\r\nline two");
    EXPECT_EQ(Run("return GetTextFileContents('notes.txt', true)"), "line one\r\nline two\r\n\r\n");
    EXPECT_EQ(Run("return GetTextFileContents('zero.txt')"), "before");
    EXPECT_EQ(Run("return GetTextFileContents('empty.txt')"), "");
    EXPECT_EQ(Run("return GetTextFileContents('missing.txt')"), "");
}

TEST_F(IdentityScriptFunctionsTest, ProgramsClicksAndTrackingAreRefused)
{
    EXPECT_EQ(Run("return Execute('rm', '-rf /', 'open', '/', 'SW_HIDE')"), "-1");
    EXPECT_EQ(Run("return Execute('game.exe', '', '', '', 'NOT_A_MODE')"), "-1");
    EXPECT_EQ(Run("return select('#', MouseClick())"), "0");
    EXPECT_EQ(Run("return select('#', KZTSendTracking('event', '', true))"), "0");
}
} // namespace
