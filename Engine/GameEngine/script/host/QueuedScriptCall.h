#pragma once

// Queued script calls: work that finishes on another thread (network replies, file jobs) must not
// touch Lua, which belongs to the main thread. It packs a call of a named global script function
// with copies of its arguments into a QueuedScriptCall and hands it to QueueScriptCall from any
// thread; once per frame the main thread runs every queued call (RunQueuedScriptCalls), each as a
// new script thread.
//
// The queue's lock is held only to add a call or to take the whole queue: calls run with no lock
// held, so a call may queue further calls from this or any other thread without waiting on the
// drain. Calls run in the order they were queued; a call queued during the drain (by a running
// call or by another thread) runs in the same drain, after those taken before it.

#include "containers/DCArray.h"
#include "core/text/String.h"

#include <cstdint>

struct lua_State;
class MetaClassDescription;

// One argument: a private copy of the value in a general-heap block of its type's class size.
struct QueuedScriptArgument
{
    void* mpValue;
    MetaClassDescription* mpType;
};

class QueuedScriptCall
{
public:
    QueuedScriptCall() = default;
    explicit QueuedScriptCall(const String& functionName) : mFunctionName(functionName) {}
    // Destroys and frees the argument copies.
    ~QueuedScriptCall();
    QueuedScriptCall(const QueuedScriptCall&) = delete;
    QueuedScriptCall& operator=(const QueuedScriptCall&) = delete;

    // Appends a copy of the described value (made with the type's copy construction). False, with
    // nothing added, for a null value or type, a type that cannot be copied, or no memory.
    bool AddArgument(const void* pValue, MetaClassDescription* pType);

    // Pushes every argument as a script value, in order.
    void PushArguments(lua_State* L) const;

    // Starts the named global function of the main state with the arguments as a new script
    // thread; nothing for an empty name, a name that is not a global function or a state that is
    // not the main state. The stack is as it was afterwards.
    void Run(lua_State* L) const;

    String mFunctionName; // empty: the call does nothing
    DCArray<QueuedScriptArgument> mArguments;
    QueuedScriptCall* mpNextQueued = nullptr; // the queue's link
};

// Appends the call to the queue, which owns it from now on (a producer must not touch it again).
// Any thread. False (and nothing owned) for null or for a call that is already queued.
bool QueueScriptCall(QueuedScriptCall* pCall);

// Runs and deletes every queued call, until the queue is empty. Main thread only. A Lua error
// while a call's arguments are pushed drops that call; errors inside the called functions stop
// their own script thread only.
void RunQueuedScriptCalls(lua_State* L);

// Deletes every queued call unrun (scripting shuts down). Main thread only.
void ClearQueuedScriptCalls();

// The number of calls waiting. Any thread.
int32_t GetQueuedScriptCallCount();
