#include "core/jobs/MTQueuedActionQueue.h"

#include "core/thread/EventPool.h"
#include "core/thread/ThreadContext.h"

#include <exception>

namespace
{

std::atomic<int32_t> gNextId{0};

// The process-wide id counter; an atomic add gives every enqueue its own number without a lock.
int32_t TakeNextId()
{
    return gNextId.fetch_add(1, std::memory_order_relaxed);
}

// The pending counts of the primary and secondary queues, readable before the queues are made: an
// idle frame's pumps look at these and return.
constinit std::atomic<int32_t> gMTQPrimaryPending{0};
constinit std::atomic<int32_t> gMTQSecondaryPending{0};

struct ActionWaiter
{
    EventPoolHandle event;
};

} // namespace

// --- MTQueuedAction --------------------------------------------------------------------------------------

MTQueuedAction::MTQueuedAction() : mQueue(MTQueuedActionQueue::GetPrimary()) {}

MTQueuedAction::~MTQueuedAction() = default;

void PtrModifyRefCount(MTQueuedAction* action, int delta)
{
    if (action->mRefCount.fetch_add(delta, std::memory_order_acq_rel) + delta == 0)
        delete action;
}

bool MTQueuedAction::IsReady()
{
    return mCondition == nullptr || mCondition->Test();
}

void MTQueuedAction::SetCondition(MTQACondition* condition)
{
    mCondition = condition;
}

void MTQueuedAction::Complete()
{
    Execute();
    mDone.store(1, std::memory_order_release);
    if (GetId() != kNoId && mQueue != nullptr)
        mQueue->RecordCompleted(this);
}

// --- MTQueuedActionQueue -------------------------------------------------------------------------------

MTQueuedActionQueue::MTQueuedActionQueue(int32_t secondary) : mSecondary(secondary) {}

MTQueuedActionQueue::MTQueuedActionQueue(int32_t secondary, std::atomic<int32_t>* pendingSize)
    : mSecondary(secondary), mpPendingSize(pendingSize)
{
}

MTQueuedActionQueue* MTQueuedActionQueue::GetPrimary()
{
    static MTQueuedActionQueue sPrimary(0, &gMTQPrimaryPending);
    return &sPrimary;
}

MTQueuedActionQueue* MTQueuedActionQueue::GetSecondary()
{
    static MTQueuedActionQueue sSecondary(1, &gMTQSecondaryPending);
    return &sSecondary;
}

void MTQueuedActionQueue::Initialize()
{
    GetPrimary()->mShutDown.store(false, std::memory_order_release);
    GetSecondary()->mShutDown.store(false, std::memory_order_release);
}

void MTQueuedActionQueue::Shutdown()
{
    GetPrimary()->Clear();
    GetSecondary()->Clear();
}

void MTQueuedActionQueue::Clear()
{
    ActionDeque dropped;
    mPendingLock.Enter();
    mShutDown.store(true, std::memory_order_release);
    dropped.swap(mPending);
    mpPendingSize->store(static_cast<int32_t>(mPending.size()), std::memory_order_release);
    mPendingLock.Leave();
    // Threads blocked on a dropped action would otherwise wait forever.
    for (Ptr<MTQueuedAction>& action : dropped)
        ReleaseWaiter(action);
    dropped.clear();
    ActionDeque completed;
    mCompletedLock.Enter();
    completed.swap(mCompleted);
    mCompletedLock.Leave();
}

// Nothing pending: the queue need not even be asked for (Run would find the same count).
void MTQueuedActionQueue::RunPrimary(int32_t n)
{
    if (gMTQPrimaryPending.load(std::memory_order_acquire) > 0)
        GetPrimary()->Run(n);
}

void MTQueuedActionQueue::RunSecondary(int32_t n)
{
    if (gMTQSecondaryPending.load(std::memory_order_acquire) > 0)
        GetSecondary()->Run(n);
}

bool MTQueuedActionQueue::Enqueue(MTQueuedAction* action)
{
    if (action == nullptr)
        return false;
    mPendingLock.Enter();
    if (mShutDown.load(std::memory_order_acquire))
    {
        mpPendingSize->store(static_cast<int32_t>(mPending.size()), std::memory_order_release);
        mPendingLock.Leave();
        return false;
    }
    action->mId.store(TakeNextId(), std::memory_order_release);
    try
    {
        mPending.push_back(Ptr<MTQueuedAction>(action));
    }
    catch (const std::exception&)
    {
        mpPendingSize->store(static_cast<int32_t>(mPending.size()), std::memory_order_release);
        mPendingLock.Leave();
        return false;
    }
    mpPendingSize->store(static_cast<int32_t>(mPending.size()), std::memory_order_release);
    mPendingLock.Leave();
    return true;
}

bool MTQueuedActionQueue::ProcessOne()
{
    bool more = false;
    return ProcessOne(more);
}

bool MTQueuedActionQueue::ProcessOne(bool& more)
{
    Ptr<MTQueuedAction> action;
    mPendingLock.Enter();
    if (!mPending.empty())
    {
        action = std::move(mPending.front());
        mPending.pop_front();
    }
    more = !mPending.empty();
    mpPendingSize->store(static_cast<int32_t>(mPending.size()), std::memory_order_release);
    mPendingLock.Leave();
    if (action == nullptr)
        return false;
    if (action->IsReady())
    {
        action->Complete();
        return true;
    }
    mPendingLock.Enter();
    try
    {
        if (mSecondary != 0)
        {
            action->mId.store(TakeNextId(), std::memory_order_release);
            mPending.push_back(action);
        }
        else
        {
            mPending.push_front(action);
        }
    }
    catch (const std::exception&)
    {
    }
    mpPendingSize->store(static_cast<int32_t>(mPending.size()), std::memory_order_release);
    mPendingLock.Leave();
    return false;
}

int32_t MTQueuedActionQueue::GetPendingCount()
{
    mPendingLock.Enter();
    const int32_t count = static_cast<int32_t>(mPending.size());
    mpPendingSize->store(static_cast<int32_t>(mPending.size()), std::memory_order_release);
    mPendingLock.Leave();
    return count;
}

void MTQueuedActionQueue::Run(int32_t n)
{
    // Actions are taken from the pending list in batches so that the main thread does not contend
    // for the lock with every posting thread once per action. The order is that of taking them one
    // by one: ready actions run in order and the pump ends at the first that is not ready, which
    // goes back to the front (primary) or, with a new id, behind the others (secondary); the rest of
    // the batch goes back to the front ahead of anything posted meanwhile.
    // A pump with nothing pending does nothing: no lock, and no batch to make and tear down.
    if (n <= 0 || mpPendingSize->load(std::memory_order_acquire) <= 0)
        return;
    constexpr int32_t kBatch = 64;
    Ptr<MTQueuedAction> batch[kBatch];
    while (n > 0 && mpPendingSize->load(std::memory_order_acquire) > 0)
    {
        int32_t count = 0;
        const int32_t want = n < kBatch ? n : kBatch;
        mPendingLock.Enter();
        while (count < want && !mPending.empty())
        {
            batch[count++] = std::move(mPending.front());
            mPending.pop_front();
        }
        mpPendingSize->store(static_cast<int32_t>(mPending.size()), std::memory_order_release);
        mPendingLock.Leave();
        if (count == 0)
            return;
        for (int32_t i = 0; i < count; ++i)
        {
            if (batch[i]->IsReady())
            {
                batch[i]->Complete();
                batch[i] = nullptr;
                --n;
                continue;
            }
            mPendingLock.Enter();
            try
            {
                for (int32_t j = count - 1; j > i; --j)
                    mPending.push_front(std::move(batch[j]));
                if (mSecondary != 0)
                {
                    batch[i]->mId.store(TakeNextId(), std::memory_order_release);
                    mPending.push_back(std::move(batch[i]));
                }
                else
                {
                    mPending.push_front(std::move(batch[i]));
                }
            }
            catch (const std::exception&)
            {
            }
            mpPendingSize->store(static_cast<int32_t>(mPending.size()), std::memory_order_release);
            mPendingLock.Leave();
            return;
        }
    }
}

void MTQueuedActionQueue::RecordCompleted(MTQueuedAction* action)
{
    mCompletedLock.Enter();
    try
    {
        mCompleted.push_back(Ptr<MTQueuedAction>(action));
        if (mCompleted.size() > static_cast<size_t>(kCompletedKept))
            mCompleted.pop_front();
    }
    catch (const std::exception&)
    {
    }
    mCompletedLock.Leave();
    mCompletedSignal.Release(1);
    ReleaseWaiter(action);
}

void MTQueuedActionQueue::ReleaseWaiter(MTQueuedAction* action)
{
    const uint64_t old = action->mWaiter.exchange(1, std::memory_order_acq_rel);
    if (old > 1)
    {
        // Copy the event first: the waiter's record goes as soon as it wakes.
        const EventPoolHandle event = reinterpret_cast<ActionWaiter*>(old)->event;
        EventPool::Signal(event);
    }
}

int32_t MTQueuedActionQueue::RunAndWait(MTQueuedAction* action)
{
    if (action == nullptr)
        return MTQueuedAction::kNoId;
    Ptr<MTQueuedAction> hold(action);
    if (!Enqueue(action))
        return action->GetId();
    // Each waiter sleeps on an event of its own that the completion of its own action signals, so
    // several threads waiting on one queue never take each other's wake-ups.
    ActionWaiter waiter;
    waiter.event = EventPool::Acquire();
    if (waiter.event.IsValid())
    {
        uint64_t expected = 0;
        if (action->mWaiter.compare_exchange_strong(expected, reinterpret_cast<uint64_t>(&waiter),
                                                    std::memory_order_acq_rel, std::memory_order_acquire))
            EventPool::Wait(waiter.event);
        EventPool::Release(waiter.event);
    }
    else
    {
        // No pooled event: wait on the completion signal, re-checking with a bounded wait so that a
        // count taken by another waiter cannot leave this one asleep.
        while (action->mWaiter.load(std::memory_order_acquire) != 1)
            mCompletedSignal.WaitFor(1);
    }
    return action->GetId();
}

Ptr<MTQueuedAction> MTQueuedActionQueue::FindCompleted(int32_t id, void** result)
{
    if (result != nullptr)
        *result = nullptr;
    Ptr<MTQueuedAction> found;
    mCompletedLock.Enter();
    for (size_t i = mCompleted.size(); i > 0; --i)
    {
        if (mCompleted[i - 1]->GetId() == id)
        {
            found = mCompleted[i - 1];
            break;
        }
    }
    mCompletedLock.Leave();
    if (found != nullptr && found->IsDone() && result != nullptr)
        *result = found->GetResult();
    return found;
}

// --- Free functions --------------------------------------------------------------------------------------

int32_t QueueMainThreadAction(MTQueuedAction* action)
{
    return MTQueuedActionQueue::GetPrimary()->RunAndWait(action);
}

void RunQueuedActions()
{
    if (IsMainThread())
    {
        MTQueuedActionQueue::RunPrimary(64);
        return;
    }
    Ptr<MTQueuedAction> barrier(new EnsureSkip());
    if (barrier != nullptr)
        QueueMainThreadAction(barrier);
}

void PostMTQueuedAction(MTQueuedAction* action, MTQACondition* condition)
{
    if (action == nullptr)
        return;
    Ptr<MTQueuedAction> hold(action);
    Ptr<MTQACondition> holdCondition(condition);
    if (IsMainThread() && (condition == nullptr || condition->Test()))
    {
        action->Complete();
        return;
    }
    action->SetCondition(condition);
    MTQueuedActionQueue::GetSecondary()->Enqueue(action);
}

void PostMTQueuedAction(MTQueuedAction* action)
{
    Ptr<MTQACondition> condition = MakeAlwaysTrueCondition();
    PostMTQueuedAction(action, condition);
}
