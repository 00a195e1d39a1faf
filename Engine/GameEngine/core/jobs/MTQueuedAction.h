#pragma once

#include "core/jobs/MTQACondition.h"
#include "core/object/Ptr.h"

#include <atomic>
#include <cstdint>

class MTQueuedActionQueue;

// A piece of work that must run on the main thread, with an optional wait condition. Counted (the
// last release destroys it through its virtual destructor).
class MTQueuedAction
{
public:
    static constexpr int32_t kNoId = -999;

    MTQueuedAction();
    virtual ~MTQueuedAction();
    MTQueuedAction(const MTQueuedAction&) = delete;
    MTQueuedAction& operator=(const MTQueuedAction&) = delete;

    virtual void Execute() = 0;
    // The kind's result record; null when it has none.
    virtual void* GetResult() { return nullptr; }

    // The condition's Test; true without a condition.
    bool IsReady();
    // Runs Execute, sets done and, when the action was queued, records it among its queue's
    // completed actions; then releases a thread waiting for it.
    void Complete();
    void SetCondition(MTQACondition* condition);

    int32_t GetId() const { return mId.load(std::memory_order_acquire); }
    bool IsDone() const { return mDone.load(std::memory_order_acquire) != 0; }

    std::atomic<int32_t> mRefCount{0};
    MTQueuedActionQueue* mQueue;
    Ptr<MTQACondition> mCondition;
    std::atomic<int32_t> mId{kNoId};
    std::atomic<uint8_t> mDone{0};
    // The hand-over to a thread blocked in RunAndWait: 0 nobody waits, 1 released (run or dropped),
    // else the address of the waiter's record.
    std::atomic<uint64_t> mWaiter{0};
};

void PtrModifyRefCount(MTQueuedAction* action, int delta);

// Does nothing; a barrier in the queue.
class EnsureSkip : public MTQueuedAction
{
public:
    void Execute() override {}
};
