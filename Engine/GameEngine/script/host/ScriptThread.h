#pragma once

// Script threads: each is a Lua coroutine owned by a ScriptThread record that knows what the
// coroutine waits for; the engine resumes it when the wait is over (next frame, after some seconds,
// when a sleep handler is done, when a playback controller or a dialog ends, when another script
// wakes it). Main thread only.
//
// Scripts hold a thread by its handle table ([1] = the coroutine, [2] = light userdata of the
// record, cleared when the record is destroyed), whose metatable is the thread metatable.

#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "playback/PlaybackController.h"

#include <cstdint>

struct lua_State;
class ScriptSleepHandler;

class ScriptThread : public ListNode<ScriptThread>
{
public:
    enum Flags : uint32_t
    {
        kPaused = 0x2,
        kStopped = 0x4,
        kWaiting = 0x10,
        kSleeping = 0x20,
        kWaitController = 0x40,
        kWaitDialog = 0x80,
        kWaitHandler = 0x100,
        kWaitFrame = 0x200,
        kWaitCallbacks = 0x400,
        kYieldForbidden = 0x1000,
        kWaitBits = 0x7f0,
        kNotResumable = kWaitBits | kStopped | kPaused,
    };

    explicit ScriptThread(lua_State* coroutine);
    virtual ~ScriptThread();
    ScriptThread(const ScriptThread&) = delete;
    ScriptThread& operator=(const ScriptThread&) = delete;

    // One frame: polls the wait and resumes the thread when it is over.
    void Update(lua_State* L);
    // Ends every wait and marks the thread stopped; an unfinished handler is abandoned to the
    // orphaned list. Pause state and the yield flag stay.
    void Stop(lua_State* L);
    void Pause();
    // The last unpause resumes the thread at once unless it waits.
    void Unpause();
    void SetYieldForbidden(bool forbidden);
    // Reports a yield from a thread that forbids it; never prevents the yield.
    void CheckYield(lua_State* L);
    void SetWaiting();
    // Ends a generic wait handing the n values on top of L to the thread (its yield's results).
    void Wake(lua_State* L, int count);
    void StopWaiting();
    void SleepFor(float seconds);
    // Takes ownership of the handler.
    void WaitOnHandler(ScriptSleepHandler* handler);
    void WaitForNextFrame();
    void WaitForCallbacks();
    // Waits until the controller ends (its end callbacks resume the thread). Nothing for null.
    void WaitOnController(Ptr<PlaybackController> controller);
    // Wait until the dialog instance ends; nothing for -1 or an id with no running instance.
    void WaitOnDlg(int32_t instanceID);
    void WaitOnLegacyDialog(int32_t instanceID);
    // The end callbacks: each leaves its ring, ends the wait and resumes the thread unless paused.
    void OnControllerEnd(PlaybackController* controller);
    void OnDlgEnd(int32_t instanceID);
    void OnLegacyDialogEnd(int32_t instanceID);

    String GetStatusText() const;
    bool IsRunning() const;
    bool HasError() const;
    bool IsStopped() const { return (mFlags & kStopped) != 0; }
    static const char* GetTypeName() { return "thread"; }

    lua_State* mpState = nullptr;
    uint32_t mFlags = 0;
    int32_t mPauseCount = 0;
    Ptr<PlaybackController> mpController;
    float mSleepTime = 0.0f;
    int32_t mDlgInstanceID = -1;
    int32_t mLegacyDialogID = -1;
    ScriptSleepHandler* mpSleepHandler = nullptr;
    int32_t mWaitFrame = 0;
    int32_t mWaitCallbackPass = 0;
};

// Creation and lookup.
ScriptThread* CreateScriptThread(lua_State* L);
// Starts the function at the index, with the values above it as arguments, as a new thread and
// resumes it at once; up to resultCount (-1: all) of its first results come back onto L. Null when
// the thread could not be made (the function and arguments then stay on L).
ScriptThread* RunFunctionAsThread(lua_State* L, int functionIndex, int resultCount);
ScriptThread* RunTextAsThread(const String& text);
ScriptThread* GetCurrentScriptThread(lua_State* L);
ScriptThread* GetScriptThreadFromLua(lua_State* L, int index);
bool IsScriptThreadHandle(lua_State* L, int index);
void PushScriptThread(ScriptThread* thread, lua_State* L);
int CountRunningThreads();
int GetRunningScriptThreads(ScriptThread** out, int capacity);

// Per frame and global control.
void UpdateScriptThreads(lua_State* L);
void StopAllScriptThreads(lua_State* L);
void SleepAllScriptThreads();
void WakeAllScriptThreads();
void SetScriptThreadsSuspended(bool suspended);
void DestroyScriptThread(ScriptThread* thread, lua_State* L);
void ResumeScriptThread(ScriptThread* thread, lua_State* L, int argumentCount, int resultCount);
void ResumeScriptThread(ScriptThread* thread);

// Waits of the running script (nothing when L is no script thread). The handler is owned from here
// on: outside a thread it is deleted, or, while its work still runs, kept until it is done.
void WaitOnSleepHandler(lua_State* L, ScriptSleepHandler* handler);
void WaitOnController(lua_State* L, Ptr<PlaybackController> controller);
void WaitOnDlg(lua_State* L, int32_t instanceID);
void WaitOnLegacyDialog(lua_State* L, int32_t instanceID);
// Orphaned handlers not yet done.
int CountOrphanedSleepHandlers();

// The thread metatable of the current state (made at boot, released at shutdown).
void CreateThreadMetatable(lua_State* L);
void ReleaseThreadMetatable(lua_State* L);
