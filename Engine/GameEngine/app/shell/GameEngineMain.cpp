#include "app/GameEngine.h"
#include "app/commandline/CommandLine.h"
#include "app/commandline/EngineCommands.h"
#include "app/platform/CrashDumps.h"
#include "app/prefs/EnginePrefsHooks.h"
#include "app/prefs/EnginePrefsSteps.h"
#include "app/shell/EnginePlatformSteps.h"

#include "app/shell/EngineSteps.h"
#include "app/shell/GameEngineState.h"
#include "app/shell/MessageLoop.h"
#include "chore/PaletteClassStatus.h"
#include "chore/StyleGuide.h"
#include "core/diag/EventLogger.h"
#include "core/text/Utf8Cut.h"
#include "core/thread/FrameTimer.h"
#include "core/thread/ThreadContext.h"
#include "dlg/DlgChoicePresentation.h"
#include "dlg/DlgSystemSettings.h"
#include "script/host/ScriptCompileAhead.h"
#include "script/host/ScriptManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace
{

struct BuildVersionList
{
    char pool[GameEngine::kBuildVersionPoolBytes] = {};
    int32_t used = 0;
    const char* texts[GameEngine::kMaxBuildVersionTexts + 1] = {};
    int32_t count = 0;
};

BuildVersionList gBuildVersions;
char gGameName[GameEngine::kGameNameBytes] = {};
std::string gExecutablePath;

// Fixed when the executable is built.
constexpr const char* kBuildRevision = "0000000000000000000000000000000000000000";
constexpr const char* kBuildBranch = "main";

// "YYYY.MM.DD hh:mm:ss <revision>" from the compiler's build date ("Mmm dd yyyy") and time.
std::string FormatBuildVersion()
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* date = __DATE__;
    int month = 1;
    for (int i = 0; i < 12; ++i)
    {
        if (std::strncmp(date, kMonths[i], 3) == 0)
            month = i + 1;
    }
    const int day = std::atoi(date + 4);
    char text[96];
    std::snprintf(text, sizeof(text), "%s.%02d.%02d %s %s", date + 7, month, day, __TIME__, kBuildRevision);
    return text;
}

void RecordEngineShutdownEvent()
{
    EventLogger::BeginEvent("Engine/GameEngine/GameEngine", 3414);
    EventLogger::AddValue(Symbol("Engine Shutdown"), static_cast<int32_t>(FrameTimer::GetGameClock()), 10, 2);
    EventLogger::EndEvent();
}

} // namespace

GameEngineState& GetGameEngineState()
{
    static GameEngineState sState;
    return sState;
}

bool IsShellRestarting()
{
    return GetGameEngineState().restartRequested;
}

bool IsShellNotRestarting()
{
    return !GetGameEngineState().restartRequested;
}

// The dialog project keys tell the dialog system directly: the shell sits above it.
static void InstallDialogPrefsHooks()
{
    EnginePrefsDialogHooks& dialogs = GetEnginePrefsHooks().dialogs;
    dialogs.enableDlgSystem = &EnableDlgSystem;
    dialogs.setDlgDebugging = &SetDlgDebugging;
    dialogs.setChoicePresentation = &OnChoicePresentationPropsChanged;
    dialogs.registerStyleGuidePreviewCallbacks = &StyleGuide::RegisterPreviewCallbacks;
    // The palettes' special transition compares the game name the scripts set.
    GetPaletteSpecialTransition().mpGetGameName = &GameEngine::GetGameName;
}

int GameEngine::Main(const char* commandLine)
{
    // Once for the life of the process: restarts keep the handler.
    InitializeCrashDumps();
    InstallEnginePrefs();
    InstallEnginePlatform();
    InstallDialogPrefsHooks();
    GetEngineCommandHooks().requestRun = &ShowGameWindowForRun;
    GameEngineState& state = GetGameEngineState();
    for (;;)
    {
        GetThreadContext();
        state.result = 0;
        if (InitializeOnce(commandLine))
        {
            ScriptManager::RequestRestart(String(ScriptCompileAhead::kBootScriptName), false);
            // The command line informs the initialisation only: the stored text goes too, so the
            // run shows the game window and plays the boot script, and a restart sees none.
            commandLine = nullptr;
            state.givenCommandLine = nullptr;
            SetCommandLineText(nullptr);
            state.result = Run();
        }
        if (!state.restartRequested)
            RecordEngineShutdownEvent();
        Shutdown();
        if (!state.restartRequested)
            return state.result;
        ClearMessageLoopQuit();
    }
}

bool GameEngine::InitializeOnce(const char* commandLine)
{
    GameEngineState& state = GetGameEngineState();
    AddBuildVersionInfo(FormatBuildVersion().c_str());
    if (!state.initialized)
        state.initialized = Initialize(commandLine);
    state.restartRequested = false;
    return state.initialized;
}

bool GameEngine::Initialize(const char* commandLine)
{
    GetGameEngineState().givenCommandLine = commandLine;
    RunEngineSteps(EngineStepTable::Initialize);
    return true;
}

void GameEngine::Shutdown()
{
    if (!GetGameEngineState().initialized)
        return;
    RunEngineSteps(EngineStepTable::Shutdown);
}

bool GameEngine::IsInitialized()
{
    return GetGameEngineState().initialized;
}

void GameEngine::RequestReset()
{
    GetGameEngineState().restartRequested = true;
}

bool GameEngine::IsResetRequested()
{
    return GetGameEngineState().restartRequested;
}

void GameEngine::SetResetFlags(uint32_t bits, bool replace)
{
    uint32_t& word = GetGameEngineState().resetCode;
    if (replace)
        word = (word & ~kResetReasonMask) | (bits & kResetReasonMask);
    else
        word |= bits;
}

uint32_t GameEngine::GetResetCode()
{
    return GetGameEngineState().resetCode;
}

void GameEngine::SetResetUserBit(int32_t index, bool on)
{
    if (index < 0 || index >= kResetUserBitCount)
        return;
    const uint32_t bit = 1u << (index + 8);
    uint32_t& word = GetGameEngineState().resetCode;
    word = on ? (word | bit) : (word & ~bit);
}

bool GameEngine::GetResetUserBit(int32_t index)
{
    if (index < 0 || index >= kResetUserBitCount)
        return false;
    return (GetGameEngineState().resetCode & (1u << (index + 8))) != 0;
}

bool GameEngine::GetNeedResetEngine()
{
    return false;
}

void GameEngine::AddBuildVersionInfo(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return;
    BuildVersionList& list = gBuildVersions;
    const int32_t length = static_cast<int32_t>(std::strlen(text)) + 1;
    if (list.used + length > kBuildVersionPoolBytes || list.count >= kMaxBuildVersionTexts)
        return;
    for (int32_t i = 0; i < list.count; ++i)
    {
        if (std::strcmp(list.texts[i], text) == 0)
            return;
    }
    char* copy = list.pool + list.used;
    std::memcpy(copy, text, static_cast<size_t>(length));
    list.used += length;
    list.texts[list.count++] = copy;
    list.texts[list.count] = nullptr;
}

const char* const* GameEngine::GetBuildVersionInfo(int32_t& count)
{
    count = gBuildVersions.count;
    return gBuildVersions.texts;
}

void GameEngine::SetGameName(const char* name)
{
    if (name == nullptr)
        name = "";
    // Cut at a character boundary: a name never ends in half a UTF-8 sequence.
    const size_t length = Utf8PrefixLength(std::string_view(name), sizeof(gGameName) - 1);
    std::memcpy(gGameName, name, length);
    gGameName[length] = '\0';
}

const char* GameEngine::GetGameName()
{
    return gGameName;
}

const char* GameEngine::GetVersionFromExecutable()
{
    return "1.0.0.3";
}

const char* GameEngine::GetBuildBranch()
{
    return kBuildBranch;
}

const char* GameEngine::GetBuildRevision()
{
    return kBuildRevision;
}

const char* GameEngine::GetRendererModulePath()
{
    return GetExecutablePath();
}

void SetExecutablePath(const char* path)
{
    gExecutablePath = path != nullptr ? path : "";
}

const char* GetExecutablePath()
{
    return gExecutablePath.c_str();
}
