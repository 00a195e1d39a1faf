#include "core/diag/Diagnostics.h"
#include "script/ScriptHostHooks.h"
#include "script/host/LuaSmallBlockPool.h"
#include "script/host/QueuedScriptCall.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"
#include "script/host/ScriptThread.h"

#include "lua.hpp"

namespace
{

constexpr int64_t kCollectHeapBytes = 0x500000;
constexpr float kCollectPoolFraction = 0.8f;
constexpr double kCollectInterval = 1.0 / 3.0;
constexpr double kCollectBurstSeconds = 0.001;

bool CollectionNeeded(const ScriptManagerState& state)
{
    return state.heapByteCount >= kCollectHeapBytes || LuaSmallBlockPool::GetUsedFraction() >= kCollectPoolFraction;
}

// A coroutine can be resumed when it is new (its function waiting on its stack) or suspended in a
// yield; resuming one that runs, returned or failed would corrupt it.
bool CanResume(lua_State* coroutine, bool withFunction)
{
    const int status = lua_status(coroutine);
    return withFunction ? status == LUA_OK && lua_gettop(coroutine) == 0 : status == LUA_YIELD;
}

} // namespace

void ScriptManager::Update()
{
    ScriptManagerState& state = GetScriptManagerState();
    const ScriptSessionHooks& hooks = GetScriptHostHooks().session;
    GarbageCollect(0);
    RunQueuedScriptCalls(state.mainState);
    if (state.requestedScript.length() > 0)
    {
        const String name = state.requestedScript;
        state.requestedScript = String();
        if (hooks.processSessionUploads != nullptr)
            hooks.processSessionUploads();
        BootScripting(true, true);
        RunScriptFile(name.c_str());
    }
    else if (state.mainState == nullptr)
        BootScripting(true, true);
    UpdateScriptThreads(state.mainState);
}

void ScriptManager::RequestRestart(const String& name, bool loaded)
{
    ScriptManagerState& state = GetScriptManagerState();
    state.requestedScript = name;
    state.loaded = loaded;
}

int ScriptManager::GarbageCollect(int mode)
{
    ScriptManagerState& state = GetScriptManagerState();
    lua_State* L = state.mainState;
    if (L == nullptr)
        return 0;
    if (mode == 1)
    {
        lua_gc(L, LUA_GCCOLLECT, 0);
        state.lastCollectionTime = ScriptCollectorNow();
        return 0;
    }
    if (!CollectionNeeded(state) || ScriptCollectorNow() - state.lastCollectionTime <= kCollectInterval)
        return 0;
    const double start = ScriptCollectorNow();
    int steps = 0;
    while (ScriptCollectorNow() - start < kCollectBurstSeconds)
    {
        ++steps;
        if (lua_gc(L, LUA_GCSTEP, 1) == 1)
            break;
        if (!CollectionNeeded(state))
            break;
    }
    state.lastCollectionTime = ScriptCollectorNow();
    return steps;
}

void ScriptManager::ResumeThread(lua_State* L, ScriptThread* thread, int argumentCount, int resultCount,
                                 bool withFunction)
{
    if (L == nullptr || thread == nullptr)
        return;
    lua_State* coroutine = thread->mpState;
    const int moved = argumentCount + (withFunction ? 1 : 0);
    if (thread->IsStopped() || !CanResume(coroutine, withFunction))
    {
        lua_pop(L, moved);
        return;
    }
    if (!lua_checkstack(coroutine, moved))
    {
        lua_pop(L, moved);
        EngineLog(LogLevel::Ordinary, "ScriptError", "script thread stack overflow\n");
        thread->Stop(L);
        return;
    }
    lua_xmove(L, coroutine, moved);

    ScriptManagerState& state = GetScriptManagerState();
    lua_State* previous = state.currentThreadState;
    state.currentThreadState = coroutine;
    const int status = lua_resume(coroutine, L, argumentCount);
    if (status == LUA_OK || status == LUA_YIELD)
    {
        const int count = resultCount == LUA_MULTRET ? lua_gettop(coroutine) : resultCount;
        if (lua_checkstack(L, count))
        {
            lua_settop(coroutine, count);
            lua_xmove(coroutine, L, count);
        }
        else
            EngineLog(LogLevel::Ordinary, "ScriptError", "no room for the results of a script thread\n");
    }
    else
        LogScriptError(coroutine, -1, "script thread stopped: ");
    state.currentThreadState = previous;
    if (status != LUA_YIELD)
        thread->Stop(L);
}
