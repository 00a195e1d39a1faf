#pragma once

// Objects a script thread can wait on: the thread resumes once its handler is done, with the values
// the handler pushes. A handler whose thread stops before it is done is abandoned and kept in the
// orphaned list until it is done, then deleted.

#include "core/object/ListNode.h"
#include "core/thread/SyncEvent.h"

#include <cstdint>

struct lua_State;

class ScriptSleepHandler : public ListNode<ScriptSleepHandler>
{
public:
    ScriptSleepHandler() = default;
    virtual ~ScriptSleepHandler() = default;
    ScriptSleepHandler(const ScriptSleepHandler&) = delete;
    ScriptSleepHandler& operator=(const ScriptSleepHandler&) = delete;

    // Polls; sets mbDone when finished. L is null for an orphaned handler (no Lua work then).
    virtual void Update(lua_State* L) { (void)L; }
    // The waiting thread stopped before the handler was done.
    virtual void Abandon() {}
    // Pushes the values the resumed thread receives.
    virtual void PushResults(lua_State* L) { (void)L; }

    bool mbDone = false;
};

// A handler whose work runs on a worker of a thread pool; the main thread polls its event.
class ScriptSleepHandlerThreaded : public ScriptSleepHandler
{
public:
    explicit ScriptSleepHandlerThreaded(int32_t threadPoolIndex) : mThreadPoolIndex(threadPoolIndex) {}

    // Queues the work on the pool's worker; without that pool (or when it refuses the item) the work
    // runs here, at once.
    virtual void Start();
    // The work, on the worker.
    virtual void Run() = 0;

    void Update(lua_State* L) override;

    int32_t mThreadPoolIndex;
    SyncEvent mEvent;

private:
    static void RunAndSignal(void* handler);
};
