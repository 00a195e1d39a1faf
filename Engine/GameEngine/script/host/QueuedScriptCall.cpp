#include "script/host/QueuedScriptCall.h"

#include "core/Assert.h"
#include "core/memory/MainHeap.h"
#include "core/thread/ThreadContext.h"
#include "meta/MetaClassDescription.h"
#include "os/CriticalSection.h"
#include "script/host/ScriptManager.h"
#include "script/lua/LuaProtectedCall.h"
#include "script/lua/LuaValueConversion.h"

#include "lua.hpp"

#include <atomic>

namespace
{
constexpr size_t kArgumentAlignment = 16;

// The queue: calls linked through mpNextQueued in arrival order, guarded by one lock.
struct CallQueue
{
    CriticalSection lock;
    QueuedScriptCall* pFirst = nullptr;
    QueuedScriptCall* pLast = nullptr;
    std::atomic<int32_t> count{0};

    // Takes every queued call, leaving the queue empty; the caller owns the chain.
    QueuedScriptCall* TakeAll()
    {
        // Drained every frame: an empty queue is told by its count, without the lock. A call
        // queued while this looks runs with the next drain.
        if (count.load(std::memory_order_acquire) == 0)
            return nullptr;
        lock.Enter();
        QueuedScriptCall* first = pFirst;
        pFirst = pLast = nullptr;
        count.store(0, std::memory_order_relaxed);
        lock.Leave();
        return first;
    }
};

CallQueue& Queue()
{
    static CallQueue sQueue;
    return sQueue;
}

// Deletes what is left of a taken chain however the drain is left.
struct ChainOwner
{
    QueuedScriptCall* pFirst;
    ~ChainOwner()
    {
        while (pFirst)
        {
            QueuedScriptCall* next = pFirst->mpNextQueued;
            delete pFirst;
            pFirst = next;
        }
    }
    QueuedScriptCall* Pop()
    {
        QueuedScriptCall* call = pFirst;
        pFirst = call->mpNextQueued;
        call->mpNextQueued = nullptr;
        return call;
    }
};

} // namespace

QueuedScriptCall::~QueuedScriptCall()
{
    for (int32_t i = 0; i < mArguments.GetSize(); ++i)
    {
        mArguments[i].mpType->Destroy(mArguments[i].mpValue);
        MainHeap::Free(mArguments[i].mpValue);
    }
}

bool QueuedScriptCall::AddArgument(const void* pValue, MetaClassDescription* pType)
{
    if (!pValue || !pType || pType->mClassSize <= 0 || !pType->mpVTable || !pType->mpVTable->mpCopyConstruct)
        return false;
    void* copy = MainHeap::Alloc(static_cast<size_t>(pType->mClassSize), kArgumentAlignment);
    if (!copy)
        return false;
    QueuedScriptArgument* slot = mArguments.AddDefault();
    if (!slot)
    {
        MainHeap::Free(copy);
        return false;
    }
    pType->CopyConstruct(copy, pValue);
    *slot = QueuedScriptArgument{copy, pType};
    return true;
}

void QueuedScriptCall::PushArguments(lua_State* L) const
{
    for (int32_t i = 0; i < mArguments.GetSize(); ++i)
        ToLua(L, mArguments[i].mpValue, mArguments[i].mpType);
}

void QueuedScriptCall::Run(lua_State* L) const
{
    if (mFunctionName.empty())
        return;
    // The global is looked up in the main state, which is the state the queue is drained on.
    if (L != GetLuaState())
        return;
    const int top = lua_gettop(L);
    int functionIndex = 0;
    if (ScriptManager::PushGlobalFunction(mFunctionName.c_str(), functionIndex) &&
        lua_checkstack(L, mArguments.GetSize() + LUA_MINSTACK))
    {
        PushArguments(L);
        ScriptManager::CallFunction(L, functionIndex);
    }
    lua_settop(L, top);
}

bool QueueScriptCall(QueuedScriptCall* pCall)
{
    if (!pCall)
        return false;
    CallQueue& queue = Queue();
    queue.lock.Enter();
    const bool queued = pCall->mpNextQueued || pCall == queue.pLast;
    if (!queued)
    {
        (queue.pLast ? queue.pLast->mpNextQueued : queue.pFirst) = pCall;
        queue.pLast = pCall;
        queue.count.fetch_add(1, std::memory_order_relaxed);
    }
    queue.lock.Leave();
    return !queued;
}

void RunQueuedScriptCalls(lua_State* L)
{
    ENGINE_ASSERT(IsMainThread());
    if (!L)
        return;
    // Each round takes what is queued so far; calls queued while a round runs form the next one.
    for (ChainOwner taken{Queue().TakeAll()}; taken.pFirst; taken.pFirst = Queue().TakeAll())
    {
        while (taken.pFirst)
        {
            QueuedScriptCall* call = taken.Pop();
            RunLuaProtected(L, [call](lua_State* state) { call->Run(state); });
            delete call;
        }
    }
}

void ClearQueuedScriptCalls()
{
    ENGINE_ASSERT(IsMainThread());
    ChainOwner taken{Queue().TakeAll()};
}

int32_t GetQueuedScriptCallCount()
{
    return Queue().count.load(std::memory_order_relaxed);
}
