#include "app/shell/MessageLoop.h"

#include "app/GameEngine.h"
#include "app/headless/GameWindow_WTL.h"
#include "app/headless/HeadlessRenderDevice.h"
#include "app/shell/GameEngineState.h"
#include "app/shell/GameLoopState.h"
#include "core/jobs/CallbackQueues.h"
#include "script/LuaRef.h"
#include "script/ScriptManager.h"

#include <atomic>
#include <chrono>
#include <cstdio>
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

} // namespace

bool ApplicationStart()
{
    gApplication.quit = false;
    if (gApplication.started)
        return true;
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
    if (GameWindow_WTL* window = GameWindow_WTL::Get())
        window->Show(true);
    gPassResult = 0;
    MessageLoop::Run();
    RunShutdownCallbackOnce();
    ShutdownScripting();
    if (!state.restartRequested)
        GameWindow_WTL::Destroy();
    return gPassResult;
}

void GameEngine::RequestQuit()
{
    if (GameWindow_WTL* window = GameWindow_WTL::Get())
        window->PostQuit();
}

void GameEngine::AddSuspendCallback(lua_State* L, int index)
{
    GetGameEngineState().suspendCallback = LuaRef(L, index);
}

void GameEngine::SetSuspended(bool suspended)
{
    GameEngineState& state = GetGameEngineState();
    if (state.suspended == suspended)
        return;
    state.suspended = suspended;
    lua_State* L = GetLuaState();
    if (suspended)
    {
        if (state.suspendCallback.IsSet() && L != nullptr)
        {
            const bool value = true;
            state.suspendCallback.CallWithValue(L, &value, GetMetaClassDescription<bool>());
        }
        HeadlessRenderDevice::LockDevice();
        return;
    }
    RaiseRenderDelay(4);
    if (state.suspendCallback.IsSet() && L != nullptr)
    {
        const bool value = false;
        state.suspendCallback.CallWithValue(L, &value, GetMetaClassDescription<bool>());
    }
}

bool GameEngine::IsSuspended()
{
    return GetGameEngineState().suspended;
}
