#include "app/shell/MessageLoop.h"

#include "app/GameEngine.h"
#include "app/commandline/CommandLine.h"
#include "app/headless/GameWindow_WTL.h"
#include "app/shell/GameEngineState.h"
#include "app/shell/GameLoopState.h"
#include "core/jobs/CallbackQueues.h"
#include "core/thread/VHPlatform.h"
#include "render/RenderThread.h"
#include "scene/camera/CameraLayer.h"
#include "scene/render/HLSPlaybackRecord.h"
#include "script/functions/EngineControlScriptFunctions.h"
#include "script/host/ScriptManager.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace
{

struct ApplicationState
{
    bool started = false;
    bool ended = false;
    bool quit = false;
    int pumpDepth = 0;
};

ApplicationState gApplication;
std::atomic<bool> gQuitPosted{false};
MessageLoopPassHook gPassHook = nullptr;
int gPassResult = 0;
// A script's os.exit: the code the run ends with once the loop has quit.
struct ExitRequest
{
    bool requested = false;
    int code = 0;
};
ExitRequest gExitRequest;

} // namespace

bool ApplicationStart()
{
    gApplication.quit = false;
    if (gApplication.started)
        return true;
    VHPlatform* platform = VHPlatform::Get();
    if (platform != nullptr && !platform->Initialize())
        return false;
    gApplication.started = true;
    gApplication.ended = false;
    return true;
}

void ApplicationEnd()
{
    if (gApplication.ended)
        return;
    gApplication.started = false;
    gApplication.ended = true;
}

bool IsApplicationStarted()
{
    return gApplication.started;
}

void MessageLoop::Run()
{
    gApplication.quit = false;
    while (!gApplication.quit)
    {
        if (!GameEngine::IsSuspended())
        {
            if (!GameEngine::Loop() || GameEngine::IsResetRequested())
                gApplication.quit = true;
        }
        else
        {
            // Nothing advances while suspended; passes are slowed to about 30 a second.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        if (CallbackQueues* queues = GetCallbackQueues())
            queues->Drain(0);
        if (VHPlatform* platform = VHPlatform::Get())
            platform->Update();
        if (gPassHook != nullptr && gPassHook(gPassResult))
            gApplication.quit = true;
        PumpMessages();
    }
}

void MessageLoop::PumpMessages()
{
    if (gApplication.pumpDepth > 0)
        return;
    ++gApplication.pumpDepth;
    if (GameWindow_WTL* window = GameWindow_WTL::Get())
        window->PumpMessages();
    if (gQuitPosted.exchange(false))
        gApplication.quit = true;
    --gApplication.pumpDepth;
}

void PumpWindowMessages()
{
    MessageLoop::PumpMessages();
}

void PostMessageLoopQuit()
{
    gQuitPosted.store(true);
}

bool IsMessageLoopQuitSet()
{
    return gApplication.quit;
}

void ClearMessageLoopQuit()
{
    gApplication.quit = false;
}

void SetMessageLoopPassHook(MessageLoopPassHook hook)
{
    gPassHook = hook;
    gPassResult = 0;
}

int GameEngine::Run()
{
    GameEngineState& state = GetGameEngineState();
    if (!ApplicationStart())
    {
        std::fprintf(stderr, "Varnholt Games: The application failed to intialize.\n");
        return 1;
    }
    // The command line is taken once: it is not set while the run goes on.
    const std::string commandLine = HasCommandLine() ? GetCommandLineText() : "";
    SetCommandLineText(nullptr);
    const CommandLineRunOutcome outcome = RunCommandLineAtStart(commandLine.empty() ? nullptr : commandLine.c_str());
    if (GameWindow_WTL* window = GameWindow_WTL::Get())
        window->Show(outcome.showWindow);
    gPassResult = outcome.result;
    MessageLoop::Run();
    if (gExitRequest.requested)
        gPassResult = gExitRequest.code;
    gExitRequest = ExitRequest();
    RunScriptShutdownCallback(); // once per life, while the script state still exists
    ShutdownScripting();
    if (!state.restartRequested)
        GameWindow_WTL::Destroy();
    return gPassResult;
}

void ShowGameWindowForRun()
{
    if (GameWindow_WTL* window = GameWindow_WTL::Get())
        window->Show(true);
}

void GameEngine::RequestQuit()
{
    if (GameWindow_WTL* window = GameWindow_WTL::Get())
        window->PostQuit();
}

void GameEngine::RequestExit(int code)
{
    gExitRequest.requested = true;
    gExitRequest.code = code;
    RequestQuit();
}

void GameEngine::SetSuspended(bool suspended)
{
    GameEngineState& state = GetGameEngineState();
    if (state.suspended == suspended)
        return;
    state.suspended = suspended;
    if (suspended)
    {
        CallScriptSuspendCallback(true);
        AddPauseToAllHLSPlayback(1);
        RenderThread::LockDevice();
        return;
    }
    AddPauseToAllHLSPlayback(-1);
    RaiseRenderDelayFrames(4);
    CallScriptSuspendCallback(false);
}

bool GameEngine::IsSuspended()
{
    return GetGameEngineState().suspended;
}
