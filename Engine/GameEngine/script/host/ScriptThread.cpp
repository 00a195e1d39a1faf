#include "script/host/ScriptThread.h"

#include "core/Assert.h"
#include "core/diag/Diagnostics.h"
#include "core/object/Callbacks.h"
#include "core/object/FunctionBase.h"
#include "core/thread/FrameTimer.h"
#include "core/thread/ThreadContext.h"
#include "properties/PropertySet.h"
#include "script/ScriptHostHooks.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"
#include "script/host/ScriptSleepHandler.h"

#include "lua.hpp"

#include <cstring>
#include <utility>

namespace
{

LinkedList<ScriptThread> gThreads;
LinkedList<ScriptSleepHandler> gOrphanedHandlers;
bool gSuspended = false;
int gThreadMetatableRef = LUA_NOREF;
const void* gThreadMetatable = nullptr;

// The pass number of property-change propagation, which advances with every propagation pass.
int32_t CurrentCallbackPass()
{
    return PropertySet::GetProcessCount();
}

// The delegates binding a thread to the end of what it waits on; the bound object is always the
// thread itself, so a pattern built on the stack finds the thread's own delegate in a ring.
using ControllerEndDelegate = MethodOptimizedImpl<ScriptThread, PlaybackController*>;
using DialogEndDelegate = MethodOptimizedImpl<ScriptThread, int32_t>;

// The end callbacks of a running dialog instance of one kind; null for -1, for an unknown id, and
// while the dialog managers have not installed their lookups.
Callbacks* FindDialogEndCallbacks(Callbacks* (*find)(int32_t), int32_t instanceID)
{
    if (instanceID == -1 || find == nullptr)
        return nullptr;
    return find(instanceID);
}

Callbacks* DlgEndCallbacks(int32_t instanceID)
{
    return FindDialogEndCallbacks(GetScriptHostHooks().dialogs.findDlgEndCallbacks, instanceID);
}

Callbacks* LegacyDialogEndCallbacks(int32_t instanceID)
{
    return FindDialogEndCallbacks(GetScriptHostHooks().dialogs.findLegacyDialogEndCallbacks, instanceID);
}

// Hands a new delegate to the ring; false (the delegate gone) when it could not be added.
bool AddEndDelegate(Callbacks& ring, FunctionBase* delegate)
{
    if (delegate == nullptr)
        return false;
    if (ring.AddCallback(delegate))
        return true;
    delete delegate;
    return false;
}

// Lets go of the controller the thread waits on, taking its delegate out of the end callbacks.
void LeaveController(ScriptThread& thread, PlaybackController* controller)
{
    if (controller == nullptr)
        controller = thread.mpController.Get();
    if (controller != nullptr)
    {
        const ControllerEndDelegate pattern(&thread, &ScriptThread::OnControllerEnd);
        controller->GetEndCallbacks().RemoveCallback(&pattern);
    }
    thread.mpController = nullptr;
    thread.mFlags &= ~ScriptThread::kWaitController;
}

// Takes the thread's delegate out of a dialog instance's end callbacks, when the instance runs.
void LeaveDialog(ScriptThread& thread, Callbacks* ring, void (ScriptThread::*onEnd)(int32_t))
{
    if (ring == nullptr)
        return;
    const DialogEndDelegate pattern(&thread, onEnd);
    ring->RemoveCallback(&pattern);
}

// Keeps a handler that is still working until it is done; deletes a finished one.
void Orphan(ScriptSleepHandler* handler)
{
    if (handler->mbDone)
    {
        delete handler;
        return;
    }
    handler->Abandon();
    gOrphanedHandlers.AddTail(handler);
}

// The values a paused thread was woken with, handed over when it resumes. Holds them by registry
// reference (nil values as no reference).
class ArgHolder final : public ScriptSleepHandler
{
public:
    ArgHolder(lua_State* L, int count) : mCount(count)
    {
        mbDone = true;
        mpRefs = new int[count];
        for (int i = count - 1; i >= 0; --i)
            mpRefs[i] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~ArgHolder() override
    {
        if (lua_State* L = GetLuaState())
        {
            for (int i = 0; i < mCount; ++i)
                luaL_unref(L, LUA_REGISTRYINDEX, mpRefs[i]);
        }
        delete[] mpRefs;
    }
    void PushResults(lua_State* L) override
    {
        lua_checkstack(L, mCount);
        for (int i = 0; i < mCount; ++i)
            lua_rawgeti(L, LUA_REGISTRYINDEX, mpRefs[i]);
    }

private:
    int mCount;
    int* mpRefs = nullptr;
};

// The protected part of CreateScriptThread: argument 1 is the address of the result slot, filled as
// soon as the record exists so that the caller can destroy it when a later step fails.
int CreateScriptThreadInLua(lua_State* L)
{
    auto** slot = static_cast<ScriptThread**>(lua_touserdata(L, 1));
    lua_State* coroutine = lua_newthread(L);
    lua_createtable(L, 2, 0);
    lua_rawgeti(L, LUA_REGISTRYINDEX, gThreadMetatableRef);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, 1);
    ScriptThread* thread = new ScriptThread(coroutine);
    if (thread == nullptr)
        return luaL_error(L, "not enough memory for a script thread");
    *slot = thread;
    lua_pushlightuserdata(L, thread);
    lua_rawseti(L, -2, 2);
    lua_pushlightuserdata(L, thread);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, -2);
    lua_pushlightuserdata(L, thread);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

} // namespace

ScriptThread::ScriptThread(lua_State* coroutine) : mpState(coroutine)
{
    gThreads.AddTail(this);
}

ScriptThread::~ScriptThread()
{
    // A thread is stopped before it is destroyed; a controller it still waited on must not call it.
    if (mFlags & kWaitController)
        LeaveController(*this, nullptr);
    delete mpSleepHandler;
}

void ScriptThread::Update(lua_State* L)
{
    ENGINE_ASSERT(IsMainThread());
    // A thread waits on a handler only while it owns one.
    ENGINE_ASSERT(!(mFlags & kWaitHandler) || mpSleepHandler != nullptr);
    int argumentCount = 0;
    if (mFlags & kWaitHandler)
    {
        if (!mpSleepHandler->mbDone)
            mpSleepHandler->Update(L);
        if (!(mFlags & kPaused) && mpSleepHandler->mbDone)
        {
            const int top = lua_gettop(L);
            mpSleepHandler->PushResults(L);
            argumentCount = lua_gettop(L) - top;
            delete mpSleepHandler;
            mpSleepHandler = nullptr;
            mFlags &= ~kWaitHandler;
        }
    }
    else if (mFlags & kSleeping)
    {
        mSleepTime -= FrameTimer::GetFrameDelta();
        if (!(mSleepTime > 0.0f))
        {
            mSleepTime = 0.0f;
            mFlags &= ~kSleeping;
        }
    }
    else if (mFlags & kWaitFrame)
    {
        if (FrameTimer::GetFrameNumber() != mWaitFrame)
        {
            mWaitFrame = 0;
            mFlags &= ~kWaitFrame;
        }
    }
    else if (mFlags & kWaitCallbacks)
    {
        if (CurrentCallbackPass() != mWaitCallbackPass)
        {
            mWaitCallbackPass = 0;
            mFlags &= ~kWaitCallbacks;
        }
    }
    if (!(mFlags & kNotResumable))
        ResumeScriptThread(this, L, argumentCount, 0);
    else if (argumentCount > 0)
        lua_pop(L, argumentCount);
}

void ScriptThread::Stop(lua_State*)
{
    mFlags |= kStopped;
    if (mFlags & kWaitController)
        LeaveController(*this, nullptr);
    if (mFlags & kWaitHandler)
    {
        if (mpSleepHandler != nullptr)
            Orphan(mpSleepHandler);
        mpSleepHandler = nullptr;
    }
    if (mFlags & kWaitDialog)
    {
        if (Callbacks* ring = LegacyDialogEndCallbacks(mLegacyDialogID))
        {
            LeaveDialog(*this, ring, &ScriptThread::OnLegacyDialogEnd);
            mLegacyDialogID = -1;
        }
        if (Callbacks* ring = DlgEndCallbacks(mDlgInstanceID))
        {
            LeaveDialog(*this, ring, &ScriptThread::OnDlgEnd);
            mDlgInstanceID = -1;
        }
    }
    if (mFlags & kSleeping)
        mSleepTime = 0.0f;
    if (mFlags & kWaitFrame)
        mWaitFrame = 0;
    if (mFlags & kWaitCallbacks)
        mWaitCallbackPass = 0;
    mFlags &= ~kWaitBits;
}

void ScriptThread::Pause()
{
    if (mPauseCount == 0)
        mFlags |= kPaused;
    ++mPauseCount;
}

void ScriptThread::Unpause()
{
    const int32_t before = mPauseCount--;
    if (before != 1)
        return;
    mFlags &= ~kPaused;
    if (!(mFlags & kWaitBits))
        ResumeScriptThread(this);
}

void ScriptThread::SetYieldForbidden(bool forbidden)
{
    if (forbidden)
        mFlags |= kYieldForbidden;
    else
        mFlags &= ~kYieldForbidden;
}

void ScriptThread::CheckYield(lua_State* L)
{
    if (mFlags & kYieldForbidden)
        EngineLog(LogLevel::Ordinary, "ScriptError", "%syield from a thread that does not allow it\n",
                  ScriptManager::GetCallerLocation(L).c_str());
}

void ScriptThread::SetWaiting()
{
    mFlags |= kWaiting;
}

void ScriptThread::Wake(lua_State* L, int count)
{
    mFlags &= ~kWaiting;
    if (!(mFlags & kPaused))
    {
        ResumeScriptThread(this, L, count, 0);
        return;
    }
    if (count <= 0)
        return;
    auto* holder = new ArgHolder(L, count);
    if (holder == nullptr)
    {
        lua_pop(L, count);
        return;
    }
    WaitOnHandler(holder);
}

void ScriptThread::StopWaiting()
{
    Wake(GetLuaState(), 0);
}

void ScriptThread::SleepFor(float seconds)
{
    mSleepTime = seconds;
    mFlags |= kSleeping;
}

void ScriptThread::WaitOnHandler(ScriptSleepHandler* handler)
{
    // One handler at a time: an earlier one is let go as if its thread had stopped.
    if (mpSleepHandler != nullptr && mpSleepHandler != handler)
        Orphan(mpSleepHandler);
    mpSleepHandler = handler;
    mFlags |= kWaitHandler;
}

void ScriptThread::WaitForNextFrame()
{
    mWaitFrame = FrameTimer::GetFrameNumber();
    mFlags |= kWaitFrame;
}

void ScriptThread::WaitForCallbacks()
{
    mWaitCallbackPass = CurrentCallbackPass();
    mFlags |= kWaitCallbacks;
}

void ScriptThread::WaitOnController(Ptr<PlaybackController> controller)
{
    if (controller.Get() == nullptr)
        return;
    const Scene* scene = controller->GetScene();
    const ScriptSceneHooks& hooks = GetScriptHostHooks().scene;
    if (scene != nullptr && hooks.isSceneStalled && hooks.isSceneStalled(scene))
        EngineLog(LogLevel::Ordinary, nullptr,
                  "%swaiting on controller %s in scene %s, which is inactive or stopped in time: "
                  "the wait may never end\n",
                  ScriptManager::GetCallerLocation(mpState).c_str(), controller->mName.AsString(),
                  hooks.getSceneName ? hooks.getSceneName(scene).c_str() : "");
    if (!AddEndDelegate(controller->GetEndCallbacks(), new ControllerEndDelegate(this, &ScriptThread::OnControllerEnd)))
        return;
    mFlags |= kWaitController;
    mpController = std::move(controller);
}

void ScriptThread::WaitOnDlg(int32_t instanceID)
{
    Callbacks* ring = DlgEndCallbacks(instanceID);
    if (ring == nullptr || !AddEndDelegate(*ring, new DialogEndDelegate(this, &ScriptThread::OnDlgEnd)))
        return;
    mFlags |= kWaitDialog;
    mDlgInstanceID = instanceID;
}

void ScriptThread::WaitOnLegacyDialog(int32_t instanceID)
{
    Callbacks* ring = LegacyDialogEndCallbacks(instanceID);
    if (ring == nullptr || !AddEndDelegate(*ring, new DialogEndDelegate(this, &ScriptThread::OnLegacyDialogEnd)))
        return;
    mFlags |= kWaitDialog;
    mLegacyDialogID = instanceID;
}

void ScriptThread::OnControllerEnd(PlaybackController* controller)
{
    // The controller lives on until the next controller update, so leaving its ring here is safe
    // even when this thread held its last reference.
    LeaveController(*this, controller);
    if (!(mFlags & kPaused))
        ResumeScriptThread(this);
}

void ScriptThread::OnDlgEnd(int32_t)
{
    LeaveDialog(*this, DlgEndCallbacks(mDlgInstanceID), &ScriptThread::OnDlgEnd);
    mDlgInstanceID = -1;
    mFlags &= ~kWaitDialog;
    if (!(mFlags & kPaused))
        ResumeScriptThread(this);
}

void ScriptThread::OnLegacyDialogEnd(int32_t)
{
    LeaveDialog(*this, LegacyDialogEndCallbacks(mLegacyDialogID), &ScriptThread::OnLegacyDialogEnd);
    mLegacyDialogID = -1;
    mFlags &= ~kWaitDialog;
    if (!(mFlags & kPaused))
        ResumeScriptThread(this);
}

String ScriptThread::GetStatusText() const
{
    if (mFlags & kStopped)
        return String("stopped");
    String text;
    if (mFlags & kWaitBits)
    {
        if (mFlags & kWaitController)
        {
            text = "waiting on controller \"";
            if (const PlaybackController* controller = mpController.Get())
                text.append(controller->mName.AsString());
            text.append("\"");
        }
        else if (mFlags & kWaitDialog)
            text = "waiting on dialog";
        else if (mFlags & kSleeping)
            text = String::Format("sleeping for %f seconds", static_cast<double>(mSleepTime));
        else if (mFlags & kWaitHandler)
            text = "waiting on handler";
        else if (mFlags & kWaiting)
            text = "waiting";
        else if (mFlags & kWaitFrame)
            text = "waiting for next frame";
        else if (mFlags & kWaitCallbacks)
            text = "waiting for callbacks";
        else
            text = "waiting on unknown condition";
    }
    if (mFlags & kPaused)
    {
        if (text.length() > 0)
            text.append(", ");
        text.append(String::Format("paused (%d)", mPauseCount));
    }
    if (text.length() == 0)
    {
        const int status = mpState != nullptr ? lua_status(mpState) : -1;
        text = status == LUA_OK ? "running" : status == LUA_YIELD ? "yielded" : "error";
    }
    return text;
}

bool ScriptThread::IsRunning() const
{
    return mpState != nullptr && lua_status(mpState) == LUA_OK;
}

bool ScriptThread::HasError() const
{
    return mpState != nullptr && lua_status(mpState) != LUA_OK && lua_status(mpState) != LUA_YIELD;
}

ScriptThread* CreateScriptThread(lua_State* L)
{
    if (L == nullptr || gThreadMetatableRef == LUA_NOREF || !lua_checkstack(L, 3))
        return nullptr;
    ScriptThread* thread = nullptr;
    lua_pushcfunction(L, &CreateScriptThreadInLua);
    lua_pushlightuserdata(L, &thread);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK)
    {
        LogScriptError(L, -1, "script thread not created: ");
        lua_pop(L, 1);
        if (thread != nullptr)
        {
            gThreads.Remove(thread);
            DestroyScriptThread(thread, L);
        }
        return nullptr;
    }
    return thread;
}

ScriptThread* RunFunctionAsThread(lua_State* L, int functionIndex, int resultCount)
{
    if (L == nullptr)
        return nullptr;
    functionIndex = lua_absindex(L, functionIndex);
    ScriptThread* thread = CreateScriptThread(L);
    if (thread == nullptr)
        return nullptr;
    ScriptManager::ResumeThread(L, thread, lua_gettop(L) - functionIndex, resultCount, true);
    return thread;
}

ScriptThread* RunTextAsThread(const String& text)
{
    lua_State* L = GetLuaState();
    if (L == nullptr)
        return nullptr;
    if (luaL_loadbufferx(L, text.c_str(), std::strlen(text.c_str()), text.c_str(), "t") != LUA_OK)
    {
        LogScriptError(L, -1, "");
        lua_pop(L, 1);
        return nullptr;
    }
    ScriptThread* thread = RunFunctionAsThread(L, lua_gettop(L), 0);
    if (thread == nullptr)
        lua_pop(L, 1);
    return thread;
}

ScriptThread* GetCurrentScriptThread(lua_State* L)
{
    if (L == nullptr)
        return nullptr;
    lua_pushthread(L);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* thread = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? static_cast<ScriptThread*>(lua_touserdata(L, -1)) : nullptr;
    lua_pop(L, 1);
    return thread;
}

bool IsScriptThreadHandle(lua_State* L, int index)
{
    if (gThreadMetatable == nullptr || !lua_getmetatable(L, index))
        return false;
    const bool handle = lua_topointer(L, -1) == gThreadMetatable;
    lua_pop(L, 1);
    return handle;
}

ScriptThread* GetScriptThreadFromLua(lua_State* L, int index)
{
    if (!IsScriptThreadHandle(L, index))
        return nullptr;
    lua_rawgeti(L, index, 2);
    auto* thread = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? static_cast<ScriptThread*>(lua_touserdata(L, -1)) : nullptr;
    lua_pop(L, 1);
    return thread;
}

void PushScriptThread(ScriptThread* thread, lua_State* L)
{
    lua_pushlightuserdata(L, thread);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

int CountRunningThreads()
{
    int count = 0;
    for (ScriptThread* thread = gThreads.GetHead(); thread != nullptr; thread = LinkedList<ScriptThread>::Next(thread))
        count += thread->IsStopped() ? 0 : 1;
    return count;
}

int GetRunningScriptThreads(ScriptThread** out, int capacity)
{
    int count = 0;
    for (ScriptThread* thread = gThreads.GetHead(); thread != nullptr; thread = LinkedList<ScriptThread>::Next(thread))
    {
        if (thread->IsStopped())
            continue;
        if (count < capacity)
            out[count] = thread;
        ++count;
    }
    return count;
}

void UpdateScriptThreads(lua_State* L)
{
    if (gSuspended)
        return;
    for (ScriptThread* thread = gThreads.GetHead(); thread != nullptr;)
    {
        ScriptThread* next = LinkedList<ScriptThread>::Next(thread);
        thread->Update(L);
        if (thread->IsStopped())
        {
            gThreads.Remove(thread);
            DestroyScriptThread(thread, L);
        }
        thread = next;
    }
    for (ScriptSleepHandler* handler = gOrphanedHandlers.GetHead(); handler != nullptr;)
    {
        ScriptSleepHandler* next = LinkedList<ScriptSleepHandler>::Next(handler);
        handler->Update(nullptr);
        if (handler->mbDone)
        {
            gOrphanedHandlers.Remove(handler);
            delete handler;
        }
        handler = next;
    }
}

void StopAllScriptThreads(lua_State* L)
{
    while (ScriptThread* thread = gThreads.GetHead())
    {
        thread->Stop(L);
        gThreads.Remove(thread);
        DestroyScriptThread(thread, L);
    }
}

void SleepAllScriptThreads()
{
    for (ScriptThread* thread = gThreads.GetHead(); thread != nullptr; thread = LinkedList<ScriptThread>::Next(thread))
        if (!thread->IsStopped())
            thread->Pause();
}

void WakeAllScriptThreads()
{
    for (ScriptThread* thread = gThreads.GetHead(); thread != nullptr;)
    {
        ScriptThread* next = LinkedList<ScriptThread>::Next(thread);
        if (!thread->IsStopped())
            thread->Unpause();
        thread = next;
    }
}

void SetScriptThreadsSuspended(bool suspended)
{
    gSuspended = suspended;
}

void DestroyScriptThread(ScriptThread* thread, lua_State* L)
{
    if (thread == nullptr)
        return;
    if (L != nullptr)
    {
        lua_checkstack(L, 4);
        PushScriptThread(thread, L);
        if (lua_istable(L, -1))
        {
            lua_rawgeti(L, -1, 1);
            lua_pushnil(L);
            lua_rawset(L, LUA_REGISTRYINDEX);
            lua_pushnil(L);
            lua_rawseti(L, -2, 2);
        }
        lua_pop(L, 1);
        lua_pushlightuserdata(L, thread);
        lua_pushnil(L);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    delete thread;
}

void ResumeScriptThread(ScriptThread* thread, lua_State* L, int argumentCount, int resultCount)
{
    ScriptManager::GarbageCollect(0);
    ScriptManager::ResumeThread(L, thread, argumentCount, resultCount, false);
}

void ResumeScriptThread(ScriptThread* thread)
{
    ResumeScriptThread(thread, GetLuaState(), 0, 0);
}

void WaitOnSleepHandler(lua_State* L, ScriptSleepHandler* handler)
{
    if (handler == nullptr)
        return;
    if (ScriptThread* thread = GetCurrentScriptThread(L))
    {
        thread->WaitOnHandler(handler);
        return;
    }
    // No thread will ever collect it: free it now, or once its work is done.
    Orphan(handler);
}

void WaitOnController(lua_State* L, Ptr<PlaybackController> controller)
{
    if (ScriptThread* thread = GetCurrentScriptThread(L))
        thread->WaitOnController(std::move(controller));
}

void WaitOnDlg(lua_State* L, int32_t instanceID)
{
    if (ScriptThread* thread = GetCurrentScriptThread(L))
        thread->WaitOnDlg(instanceID);
}

void WaitOnLegacyDialog(lua_State* L, int32_t instanceID)
{
    if (ScriptThread* thread = GetCurrentScriptThread(L))
        thread->WaitOnLegacyDialog(instanceID);
}

int CountOrphanedSleepHandlers()
{
    return gOrphanedHandlers.GetCount();
}

void CreateThreadMetatable(lua_State* L)
{
    lua_newtable(L);
    gThreadMetatable = lua_topointer(L, -1);
    gThreadMetatableRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void ReleaseThreadMetatable(lua_State* L)
{
    if (L != nullptr)
        luaL_unref(L, LUA_REGISTRYINDEX, gThreadMetatableRef);
    gThreadMetatableRef = LUA_NOREF;
    gThreadMetatable = nullptr;
}
