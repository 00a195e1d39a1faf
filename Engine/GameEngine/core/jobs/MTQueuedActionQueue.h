#pragma once

#include "core/jobs/MTQueuedAction.h"
#include "core/memory/StdAllocator.h"
#include "core/object/Ptr.h"
#include "core/thread/SyncSemaphore.h"
#include "os/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <deque>

// Work handed back to the main thread. The primary queue runs in order and blocks at its first
// action that is not ready; the secondary queue moves such an action behind the others.
class MTQueuedActionQueue
{
public:
    static constexpr int32_t kCompletedKept = 64;

    explicit MTQueuedActionQueue(int32_t secondary);

    // Engine start-up: makes both queues (and accepts actions again after Shutdown).
    static void Initialize();
    // Engine shutdown: drops the pending actions without running them (releasing any thread that
    // waits for one) and forgets the completed ones. Actions queued afterwards are dropped at once.
    static void Shutdown();
    static MTQueuedActionQueue* GetPrimary();
    static MTQueuedActionQueue* GetSecondary();
    static void RunPrimary(int32_t n);
    static void RunSecondary(int32_t n);

    // Assigns the next id and appends the action; false (nothing queued) after Shutdown.
    bool Enqueue(MTQueuedAction* action);
    // Pops the front action and completes it when ready; a not-ready action goes back to the front
    // (primary) or, with a new id, to the back (secondary). True when an action ran.
    bool ProcessOne();
    // Runs ready actions in order, at most n, stopping at the first that is not ready.
    void Run(int32_t n);
    void RecordCompleted(MTQueuedAction* action);
    // Enqueues the action and blocks until the main thread has run it (or shutdown dropped it);
    // the action's id. Never to be called on the main thread. The caller reads the outcome from its
    // own pointer to the action (IsDone, GetResult), which no later completion can take away.
    int32_t RunAndWait(MTQueuedAction* action);
    // The completed action with this id among the 64 most recent, or null; result receives its
    // result record when it is done (null otherwise).
    Ptr<MTQueuedAction> FindCompleted(int32_t id, void** result);

    int32_t GetPendingCount();

private:
    MTQueuedActionQueue(int32_t secondary, std::atomic<int32_t>* pendingSize);
    // more: actions remain pending after the one taken.
    bool ProcessOne(bool& more);
    static void ReleaseWaiter(MTQueuedAction* action);
    void Clear();

    using ActionDeque = std::deque<Ptr<MTQueuedAction>, StdAllocator<Ptr<MTQueuedAction>>>;
    ActionDeque mPending;
    ActionDeque mCompleted;
    int32_t mSecondary;
    CriticalSection mPendingLock{CriticalSection::kDefaultSpinCount};
    CriticalSection mCompletedLock{CriticalSection::kDefaultSpinCount};
    SyncSemaphore mCompletedSignal{0};
    std::atomic<bool> mShutDown{false};
    // Size of mPending as of the last change, so that an idle pump takes no lock: the queue's own,
    // or for the primary and secondary queues a counter of their own that the static pumps read
    // without asking for the queue.
    std::atomic<int32_t> mOwnPendingSize{0};
    std::atomic<int32_t>* mpPendingSize = &mOwnPendingSize;
};

// On the main thread runs up to 64 actions of the primary queue; elsewhere blocks until the main
// thread has worked the primary queue up to a barrier posted now.
void RunQueuedActions();
// Enqueues on the primary queue and blocks until the main thread has run the action; its id.
int32_t QueueMainThreadAction(MTQueuedAction* action);
// On the main thread with the condition already true completes the action at once; otherwise sets
// the condition and enqueues the action on the secondary queue. Returns at once.
void PostMTQueuedAction(MTQueuedAction* action, MTQACondition* condition);
// The same with an always-true condition.
void PostMTQueuedAction(MTQueuedAction* action);
