#include "render/RenderThread.h"

#include "core/diag/EngineClock.h"
#include "core/jobs/CallbackQueues.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/LinearHeap.h"
#include "core/object/ListNode.h"
#include "core/thread/SyncEvent.h"
#include "core/thread/SyncSemaphore.h"
#include "core/thread/Thread.h"
#include "core/thread/ThreadContext.h"
#include "os/Clock.h"
#include "os/CriticalSection.h"
#include "render/FrameTargetTable.h"
#include "render/GFXPlatform.h"
#include "render/GFXResourceManager.h"
#include "render/GFXTransientPools.h"
#include "render/GPUMemoryStats.h"
#include "render/QXGFXBuffer.h"
#include "render/QXTexture.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderFrameUpdateList.h"
#include "render/RenderResourceManager.h"
#include "render/RenderTargetPool.h"
#include "render/StaticRenderResources.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/effects/EffectParameterBindings.h"
#include "resources/ObjCacheMgr.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <new>
#include <optional>
#include <type_traits>

RenderThreadHooks& GetRenderThreadHooks()
{
    static RenderThreadHooks sHooks;
    return sHooks;
}

namespace
{
constexpr int32_t kFrameHeapPageSize = 0x100000;
constexpr int32_t kThreadHeapPageSize = 0x8000;
constexpr int32_t kThreadStackSize = 0x10000;
constexpr int32_t kThreadScratchSize = 0x20000;
constexpr uint32_t kSubmittedWaitMs = 20;
constexpr uint32_t kLockTryMs = 20;
constexpr uint32_t kFreeWaitSliceMs = 100;
constexpr uint32_t kRetryDelayMs = 4;
constexpr double kIdlePassSeconds = 0.05;
constexpr int32_t kEffectCreationLimit = 50;
constexpr int32_t kExecutedHistory = 64;
// The two threads hand a frame over through a handful of shared words; each group that one side
// writes while the other reads lives on a cache line of its own, so that a write by one side moves
// only the line that really changed hands, not the flags or counts the other side reads every pass.
constexpr size_t kCacheLine = 64;

enum QueueIndex : int32_t
{
    eQueue_None = -1,
    eQueue_Free = 0,
    eQueue_Deferred = 1,
    eQueue_Submitted = 2,
};

double SecondsBetween(uint64_t from, uint64_t to)
{
    return static_cast<double>(to - from) / static_cast<double>(os::MonotonicFrequency());
}

double SecondsSince(uint64_t ticks)
{
    return SecondsBetween(ticks, os::MonotonicTicks());
}

// What the render thread waits on while a frame is not ready: set when the job or creation the
// frame waits for finishes. A completion armed for a frame may run after the render thread has
// gone (its job seen finished before its callbacks ran), so the event lives as long as the process.
SyncEvent& RetryWake()
{
    static SyncEvent* sWake = new SyncEvent(false);
    return *sWake;
}

Job* SetRetryWake(void*, int32_t)
{
    RetryWake().Set();
    return nullptr;
}
} // namespace

struct alignas(kCacheLine) RenderThread::FrameSlot : ListNode<RenderThread::FrameSlot>
{
    // What both sides touch as the slot changes hands (links, queue index, the frame's number,
    // graph, targets, update list and fence) comes first, on one cache line: a frame handed over
    // moves that one line rather than pieces of several.
    RenderFrameUpdateList* mpUpdateList = nullptr;
    RenderFrameGraph* mpGraph = nullptr;
    RenderFrameTargets* mpTargets = nullptr;
    int32_t mQueueIndex = eQueue_None;
    int32_t mFrameNumber = 0;
    uint32_t mFence = 0;
    bool mbGraphBegun = false;
    // The frame's own step: the engine clock's seconds from the previous submit to this frame's,
    // written as it is submitted. In lockstep the first pass of the frame times the overlays by it
    // (a pass repeating the frame, once it is ready or memory was found, takes no time again).
    bool mbStepTaken = false;
    float mStepSeconds = 0.0f;
    // The game side's own while it builds the frame.
    alignas(kCacheLine) LinearHeap mHeap{kFrameHeapPageSize, -1, eMiscAlloc};
    // The transient resources the frame took, its uniform upload space among them; they go back to
    // the pools when the slot takes its next frame.
    GFXTransientFrameLists mTransients;
    int32_t mFailed[2] = {0, 0}; // general and device bytes the resource work could not get
    std::atomic<int32_t> mDeferralCount{0};

    bool EnsureRenderGraph(bool begin)
    {
        if (mpGraph != nullptr)
            return false;
        mpGraph = mHeap.New<RenderFrameGraph>(16, mHeap, mFrameNumber, mpUpdateList);
        if (mpGraph == nullptr)
            return false;
        if (begin)
            mpGraph->Setup();
        mbGraphBegun = true;
        return true;
    }
};

namespace
{
using FrameSlot = RenderThread::FrameSlot;

// Slots move between the queues whole: every hand-off is a splice or an exchange of lists.
using FrameList = LinkedList<FrameSlot>;

struct alignas(kCacheLine) FrameQueue
{
    FrameList mList;
    CriticalSection mLock;
    // Two words that travel with a queue, so that the side taking or looking at the queue finds them
    // on the line it reads anyway (named by RenderThreadState's accessors):
    // - free queue: the frames on the render side (the render thread lowers it as it returns a frame
    //   there, the game thread raises it as it submits one, right after taking a slot from that
    //   queue) and the last completed fence (the render thread writes it just before it returns a
    //   frame, the game thread reads it as it prepares the slot it took);
    // - deferred queue: its length, so that a submit sees whether frames were handed back without
    //   taking a second queue lock (changed under the deferred queue's lock).
    std::atomic<int32_t> mCount{0};
    std::atomic<uint32_t> mFence{0};
};
static_assert(sizeof(FrameQueue) == kCacheLine, "a queue and its words fill one cache line");

// The hand-off's semaphores pass a count between the game and render threads every frame.
struct alignas(kCacheLine) PaddedSemaphore : SyncSemaphore
{
    explicit PaddedSemaphore(int32_t initialCount)
        : SyncSemaphore(initialCount, os::Semaphore::WaitStyle::PauseThenYield)
    {
    }
};

struct ExecutionRecord
{
    uint64_t mValue = 0;
    uint32_t mCount = 0;
};

struct RenderThreadState
{
    FrameSlot mSlots[RenderThread::kSlotCount];
    FrameQueue mQueues[3];
    PaddedSemaphore mSubmitted{0};
    PaddedSemaphore mFree{RenderThread::kMaxFramesInFlight};
    PaddedSemaphore mDevice{0};

    // The game side's own: written every frame, never read by the render thread.
    alignas(kCacheLine) FrameSlot* mStack[RenderThread::kSlotCount] = {};
    int32_t mTop = 0;
    int32_t mBusyDepth = 0;
    int32_t mLockDepth = 0;
    FrameList mReserve;
    uint64_t mLastSubmitTicks = 0; // the engine clock at the last submit

    // Read by the render thread every pass, written by the game side only when it asks for
    // something (or by the side taking the device).
    alignas(kCacheLine) std::atomic<bool> mbRunning{false};
    std::atomic<bool> mbDeviceRequested{false};
    std::atomic<bool> mbFlushRequested{false};
    std::atomic<bool> mbGameOwnsDevice{true};
    std::atomic<bool> mbRenderOwnsDevice{false};
    Thread* mpThread = nullptr;

    // Written by the render thread every pass and read by the game side only for figures.
    alignas(kCacheLine) std::atomic<int64_t> mExecuted{0};
    std::atomic<int64_t> mPresented{0};
    ExecutionRecord mRecords[4];
    uint32_t mRecordIndex = 0;
    std::atomic<int32_t> mExecutedNumbers[kExecutedHistory] = {};

    // The render thread's own.
    alignas(kCacheLine) LinearHeap mThreadHeap{kThreadHeapPageSize, -1, eMiscAlloc};
    // The built-in entries of every frame's target table, kept while the view and table stay.
    FrameTargetBuiltIns mBuiltInTargets;

    FrameSlot* Current() { return mStack[mTop]; }
    std::atomic<int32_t>& FramesInFlight() { return mQueues[eQueue_Free].mCount; }
    std::atomic<uint32_t>& LastCompletedFence() { return mQueues[eQueue_Free].mFence; }
    std::atomic<int32_t>& HandedBack() { return mQueues[eQueue_Deferred].mCount; }
};

std::atomic<RenderThreadState*> gpState{nullptr};
// On a line of its own: the game side counts it up every frame, and the flags beside it are read by
// the render thread every pass.
alignas(kCacheLine) std::atomic<int32_t> gFrameCounter{RenderThread::kFirstFrameNumber};
alignas(kCacheLine) std::atomic<bool> gThreaded{true};
std::atomic<bool> gLockstep{false};

// A hand-off takes a queue's lock and then passes its semaphore's count: two lines the other side
// wrote last. Asking for both at once, before the first locked step, overlaps the two fetches that
// the locked steps would otherwise make one after the other.
void PrefetchForWrite(const void* line)
{
    __builtin_prefetch(line, 1, 3);
}

RenderThreadState* State()
{
    return gpState.load(std::memory_order_acquire);
}

bool IsRenderThread()
{
    return GetThreadIndex() == eThreadIndex_Render;
}

void MoveFrames(RenderThreadState& state, int32_t queue, FrameList& list)
{
    FrameQueue& target = state.mQueues[queue];
    target.mLock.Enter();
    for (FrameSlot* slot = list.GetHead(); slot != nullptr; slot = FrameList::Next(slot))
        slot->mQueueIndex = queue;
    target.mList.AppendList(list);
    if (queue == eQueue_Deferred)
        target.mCount.store(target.mList.GetCount(), std::memory_order_release);
    target.mLock.Leave();
}

int32_t SwapQueue(RenderThreadState& state, int32_t queue, FrameList& list)
{
    FrameQueue& source = state.mQueues[queue];
    source.mLock.Enter();
    source.mList.Swap(list);
    for (FrameSlot* slot = list.GetHead(); slot != nullptr; slot = FrameList::Next(slot))
        slot->mQueueIndex = eQueue_None;
    const int32_t count = list.GetCount();
    if (queue == eQueue_Deferred)
        source.mCount.store(source.mList.GetCount(), std::memory_order_release);
    source.mLock.Leave();
    return count;
}

FrameSlot* PopFree(RenderThreadState& state)
{
    FrameQueue& queue = state.mQueues[eQueue_Free];
    queue.mLock.Enter();
    FrameSlot* slot = queue.mList.RemoveHead();
    if (slot != nullptr)
        slot->mQueueIndex = eQueue_None;
    queue.mLock.Leave();
    return slot;
}

void ReturnFrameToFree(RenderThreadState& state, FrameSlot* slot)
{
    FrameQueue& queue = state.mQueues[eQueue_Free];
    PrefetchForWrite(&queue);
    PrefetchForWrite(&state.mFree);
    queue.mLock.Enter();
    slot->mQueueIndex = eQueue_Free;
    queue.mList.AddTail(slot);
    queue.mLock.Leave();
    state.mFree.Release(1);
    queue.mCount.fetch_sub(1, std::memory_order_acq_rel);
}

void GiveDeviceToRenderThread(RenderThreadState& state)
{
    // Cleared only when set: the render thread reads the flag every pass, and a store of the same
    // value every frame would still take its cache line away from it.
    if (state.mbDeviceRequested.load(std::memory_order_relaxed))
        state.mbDeviceRequested.store(false, std::memory_order_release);
    if (state.mbGameOwnsDevice.load(std::memory_order_acquire))
    {
        state.mbGameOwnsDevice.store(false, std::memory_order_release);
        state.mDevice.Release(1);
    }
}

// Cuts the render thread's idle wait short, so that it sees a request at once rather than when its
// wait runs out. The count stands for no frame: the render thread takes a frame only from the
// submitted queue, so a count with the queue empty is an idle pass.
void WakeRenderThread(RenderThreadState& state)
{
    state.mSubmitted.Release(1);
}

void TakeDeviceForGameSide(RenderThreadState& state)
{
    state.mbDeviceRequested.store(true, std::memory_order_release);
    if (!state.mbGameOwnsDevice.load(std::memory_order_acquire))
    {
        WakeRenderThread(state);
        state.mDevice.Wait();
        state.mbGameOwnsDevice.store(true, std::memory_order_release);
    }
}

void FlushRenderResources()
{
    if (RenderResourceManager* manager = RenderResourceManager::Get())
        manager->Flush();
}

void PrepareFrame(FrameSlot& slot, int32_t frameNumber, uint32_t fence)
{
    slot.mHeap.Reset();
    GFXTransientPools::ReturnFrameLists(slot.mTransients);
    slot.mFrameNumber = frameNumber;
    slot.mFence = 0;
    slot.mFailed[0] = 0;
    slot.mFailed[1] = 0;
    slot.mpGraph = nullptr;
    // The targets hold plain values: placed without a destructor record, the slot heap's reset
    // passes them by.
    static_assert(std::is_trivially_destructible_v<RenderFrameTargets>, "the slot heap's reset does not destroy them");
    void* targets = slot.mHeap.Alloc(static_cast<int32_t>(sizeof(RenderFrameTargets)), alignof(RenderFrameTargets));
    slot.mpTargets = targets != nullptr ? ::new (targets) RenderFrameTargets(slot.mHeap) : nullptr;
    const RenderThreadHooks& hooks = GetRenderThreadHooks();
    slot.mpUpdateList = hooks.makeUpdateList != nullptr
                            ? hooks.makeUpdateList(slot.mHeap, &slot.mTransients, frameNumber, fence)
                            : nullptr;
    slot.mDeferralCount.store(0, std::memory_order_relaxed);
}

void PurgeMemoryForFrames(const FrameList& list)
{
    uint64_t general = 0;
    uint64_t device = 0;
    for (FrameSlot* slot = list.GetHead(); slot != nullptr; slot = FrameList::Next(slot))
    {
        general += static_cast<uint64_t>(std::max(slot->mFailed[0], 0));
        device += static_cast<uint64_t>(std::max(slot->mFailed[1], 0));
    }
    uint64_t deviceEvict = 0;
    if (GetGPUMemoryStats().mBudget.load(std::memory_order_relaxed) != 0)
        deviceEvict = std::max(2 * device, RenderThread::kMinimumPurgeBytes);
    else
        general += device;
    const uint64_t generalEvict = std::max(2 * general, RenderThread::kMinimumPurgeBytes);
    const RenderThreadHooks& hooks = GetRenderThreadHooks();
    if (hooks.purge != nullptr)
        hooks.purge(generalEvict, deviceEvict);
    else if (ObjCacheMgr* cache = ObjCacheMgr::Get())
    {
        if (deviceEvict != 0)
            cache->ReclaimVram(deviceEvict, true);
        cache->Evict(generalEvict, -1, true);
    }
    if (hooks.rearmUpdateList != nullptr)
        for (FrameSlot* slot = list.GetHead(); slot != nullptr; slot = FrameList::Next(slot))
            if (slot->mpUpdateList != nullptr)
                hooks.rearmUpdateList(*slot->mpUpdateList);
}

// The purge for frames handed back, with the device on the game side: the evictions let device
// objects go, which takes the device, and a lock of the device there would wait for every frame to
// come back, the handed-back ones too, which this side holds until the purge is over. The device
// then goes back with the frames about to be submitted again: without it the render thread could
// draw none of them, and no slot would come back.
void PurgeForHandedBackFrames(RenderThreadState& state, const FrameList& list)
{
    TakeDeviceForGameSide(state);
    PurgeMemoryForFrames(list);
    GiveDeviceToRenderThread(state);
}

// Waits for `count` counts of the free semaphore.
void WaitFree(RenderThreadState& state, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        state.mFree.Wait();
}

// Submits the frames of the list (already counted on the free semaphore) to the render thread,
// unless the render thread has handed frames back since the caller last took them: those are older
// than the list's and go first, so the caller takes them and tries again (false, list kept). The
// render thread hands frames back under the submitted queue's lock, so the look and the submit are
// one step for it.
bool TrySubmitList(RenderThreadState& state, FrameList& list)
{
    const int32_t count = list.GetCount();
    if (count <= 0)
        return true;
    FrameQueue& submitted = state.mQueues[eQueue_Submitted];
    PrefetchForWrite(&submitted);
    PrefetchForWrite(&state.mSubmitted);
    submitted.mLock.Enter();
    // The render thread hands frames back only under the submitted queue's lock, so under it the
    // deferred queue's length is exact without taking that queue's lock as well.
    if (state.HandedBack().load(std::memory_order_acquire) > 0)
    {
        submitted.mLock.Leave();
        return false;
    }
    state.FramesInFlight().fetch_add(count, std::memory_order_acq_rel);
    for (FrameSlot* slot = list.GetHead(); slot != nullptr; slot = FrameList::Next(slot))
        slot->mQueueIndex = eQueue_Submitted;
    submitted.mList.AppendList(list);
    submitted.mLock.Leave();
    state.mSubmitted.Release(count);
    return true;
}

// Takes the frames the render thread handed back (oldest first) onto the end of `list`, once their
// slots are free again, and purges memory for them. False when there were none.
bool TakeHandedBackFrames(RenderThreadState& state, FrameList& list)
{
    // Nearly every frame finds none: a look at the queue's length spares its lock then. One handed
    // back after the look is seen by the submit, which looks again under the submitted queue's lock.
    if (state.HandedBack().load(std::memory_order_acquire) == 0)
        return false;
    FrameList back;
    const int32_t count = SwapQueue(state, eQueue_Deferred, back);
    if (count <= 0)
        return false;
    WaitFree(state, count);
    PurgeForHandedBackFrames(state, back);
    list.AppendList(back);
    return true;
}

// Submits `list` after every frame handed back before it, in the order of their numbers.
void SubmitAfterHandedBack(RenderThreadState& state, FrameList& list)
{
    for (;;)
    {
        FrameList all;
        TakeHandedBackFrames(state, all);
        all.AppendList(list);
        if (TrySubmitList(state, all))
            return;
        list.Swap(all);
    }
}

FrameSlot* TakeFreeFrame(RenderThreadState& state, uint32_t timeoutMs)
{
    // The free queue's line is wanted as soon as the count is taken.
    PrefetchForWrite(&state.mQueues[eQueue_Free]);
    if (timeoutMs == 0)
    {
        while (!state.mFree.WaitForWithMessages(kFreeWaitSliceMs))
        {
        }
    }
    else
    {
        const uint64_t start = os::MonotonicTicks();
        uint32_t left = timeoutMs;
        while (!state.mFree.WaitForWithMessages(left))
        {
            const double elapsedMs = SecondsSince(start) * 1000.0;
            if (elapsedMs >= static_cast<double>(timeoutMs))
                return nullptr;
            left = static_cast<uint32_t>(static_cast<double>(timeoutMs) - elapsedMs) + 1;
        }
    }
    if (FrameSlot* slot = PopFree(state))
        return slot;
    // The count came from frames the render thread handed back for lack of memory: purge, submit
    // them again, and wait for a slot that really is free.
    for (;;)
    {
        FrameList list;
        const int32_t count = SwapQueue(state, eQueue_Deferred, list);
        WaitFree(state, count - 1);
        PurgeForHandedBackFrames(state, list);
        SubmitAfterHandedBack(state, list);
        state.mFree.Wait();
        if (FrameSlot* slot = PopFree(state))
            return slot;
    }
}

void GiveBackFromRenderSide(RenderThreadState& state)
{
    if (state.mbRenderOwnsDevice.load(std::memory_order_acquire))
    {
        state.mbRenderOwnsDevice.store(false, std::memory_order_release);
        state.mDevice.Release(1);
    }
}

void NoteExecuted(RenderThreadState& state, int32_t frameNumber)
{
    const int64_t index = state.mExecuted.load(std::memory_order_relaxed);
    state.mExecutedNumbers[index % kExecutedHistory].store(frameNumber, std::memory_order_relaxed);
    state.mExecuted.store(index + 1, std::memory_order_release);
}

void ThreadProc(void* argument)
{
    RenderThreadState& state = *static_cast<RenderThreadState*>(argument);
    const RenderThreadHooks& hooks = GetRenderThreadHooks();
    uint64_t lastIteration = os::MonotonicTicks();
    uint64_t lastNewFrame = lastIteration;
    int32_t lastPresented = 1;
    FrameSlot* held = nullptr;
    FrameSlot* retry = nullptr;

    for (;;)
    {
        bool received;
        if (retry != nullptr)
        {
            // Tried again as soon as what it waits for has finished, at the latest after the delay
            // (a streaming texture tells nobody when it is done).
            RetryWake().WaitFor(kRetryDelayMs);
            received = true;
        }
        else
        {
            // The queue's line is wanted as soon as the count is taken.
            PrefetchForWrite(&state.mQueues[eQueue_Submitted]);
            received = state.mSubmitted.WaitFor(kSubmittedWaitMs);
        }
        if (!state.mbRunning.load(std::memory_order_acquire))
            break;

        // A count is a submitted frame or a wake: what the queue holds tells which.
        FrameSlot* popped = nullptr;
        if (retry == nullptr && received)
        {
            FrameQueue& submitted = state.mQueues[eQueue_Submitted];
            submitted.mLock.Enter();
            popped = submitted.mList.RemoveHead();
            if (popped != nullptr)
                popped->mQueueIndex = eQueue_None;
            submitted.mLock.Leave();
            received = popped != nullptr;
        }

        // One clock read a pass: the pass's time since the last iteration and since the last new
        // frame, and the new marks, all come from it.
        const uint64_t now = os::MonotonicTicks();
        const double dt = SecondsBetween(lastIteration, now);
        const bool lockstep = gLockstep.load(std::memory_order_relaxed);
        if ((dt < kIdlePassSeconds || lockstep) && !received)
        {
            if (held != nullptr && state.mbFlushRequested.load(std::memory_order_acquire))
            {
                ReturnFrameToFree(state, held);
                held = nullptr;
            }
            if (state.mbDeviceRequested.load(std::memory_order_acquire))
                GiveBackFromRenderSide(state);
            continue;
        }
        lastIteration = now;

        FrameSlot* frame = nullptr;
        if (retry != nullptr)
        {
            frame = retry;
            retry = nullptr;
        }
        else
            frame = popped;

        // The render thread's own work of this pass, on its own heap.
        const int32_t passNumber =
            frame != nullptr ? frame->mFrameNumber : gFrameCounter.load(std::memory_order_relaxed) - 1;
        // The pass's own transient resources go back to the pools when the pass ends.
        GFXTransientFrameLists ownTransients;
        RenderFrameUpdateList* ownUpdates = hooks.makeUpdateList != nullptr
                                                ? hooks.makeUpdateList(state.mThreadHeap, &ownTransients, passNumber, 0)
                                                : nullptr;
        // The pass's own graph holds what an overlay draws: without an overlay it would stay empty
        // (no view, no callback), and only its set-up's mark on the static parameters is kept.
        RenderFrameGraph* ownGraph = nullptr;
        int32_t overlay = 0;
        // An overlay pass that would find nothing to take, draw or step leaves its graph empty and
        // answers 0: the pass is then one without overlays, and no graph is set up to be cleared.
        const bool overlayQuiet =
            hooks.overlayPass == nullptr || (hooks.overlayQuiet != nullptr && hooks.overlayQuiet());
        if (overlayQuiet)
        {
            if (QXGFXBuffer* staticParameters = GetStaticEffectParameterBuffer())
                staticParameters->SetLastUsedFrame(static_cast<uint32_t>(passNumber));
            // The frame's step is spent as by a pass that asked the overlays: a later pass of the
            // same frame times them by nothing.
            if (lockstep && frame != nullptr && hooks.overlayPass != nullptr)
                frame->mbStepTaken = true;
        }
        else if ((ownGraph = state.mThreadHeap.New<RenderFrameGraph>(16, state.mThreadHeap, passNumber, ownUpdates)) !=
                 nullptr)
        {
            ownGraph->Setup();
            float overlayDt = static_cast<float>(dt);
            float sinceNewFrame = static_cast<float>(SecondsBetween(lastNewFrame, now));
            if (lockstep)
            {
                // Each pass follows a submitted frame: the overlays are timed by the frame's own step,
                // the time between it and the frame before, so that how many frames an overlay stays
                // up for does not depend on how long the threads took.
                overlayDt = 0.0f;
                if (frame != nullptr && !frame->mbStepTaken)
                {
                    overlayDt = frame->mStepSeconds;
                    frame->mbStepTaken = true;
                }
                sinceNewFrame = overlayDt;
            }
            if (auto* ownTargets =
                    state.mThreadHeap.New<RenderFrameTargets>(alignof(RenderFrameTargets), state.mThreadHeap))
                overlay = hooks.overlayPass(*ownGraph, *ownTargets, overlayDt, received, sinceNewFrame);
            ownGraph->Finish();
        }
        if (received)
            lastNewFrame = now;

        if (!state.mbRenderOwnsDevice.load(std::memory_order_acquire))
        {
            state.mDevice.Wait();
            state.mbRenderOwnsDevice.store(true, std::memory_order_release);
        }

        if (JobScheduler* jobs = JobScheduler::Get(); jobs != nullptr && jobs->GetWorkerThread(0, 0) == nullptr)
            jobs->RunQueuedJobs(0, INT32_MIN);
        if (CallbackQueues* callbacks = GetCallbackQueues())
            callbacks->Drain(1);
        uint32_t fence = GetGPUFrameFence();

        bool deferred = false;
        if (frame != nullptr && frame->mpUpdateList != nullptr && hooks.applyUpdateList != nullptr)
        {
            const int32_t result = hooks.applyUpdateList(*frame->mpUpdateList,
                                                         lockstep ? eRenderFrameApply_Force : eRenderFrameApply_Normal,
                                                         frame->mFailed, frame->mFrameNumber, fence);
            if (result < 0)
            {
                deferred = true;
                frame->mDeferralCount.fetch_add(1, std::memory_order_acq_rel);
            }
            else if (result > 0)
            {
                retry = frame;
                frame = nullptr;
                // Cleared before arming: a completion from now on ends the wait of the next pass.
                RetryWake().Reset();
                if (hooks.wakeWhenReady != nullptr)
                    hooks.wakeWhenReady(*retry->mpUpdateList, &SetRetryWake, nullptr);
            }
        }

        bool presentAsked = false;
        bool executed = false;
        bool noPresent = false;
        if (!deferred)
        {
            if (ownUpdates != nullptr && hooks.applyUpdateList != nullptr)
            {
                int32_t failed[2] = {0, 0};
                if (hooks.applyUpdateList(*ownUpdates, 1, failed, passNumber, fence) != 0)
                    ownGraph = nullptr;
            }
            FrameSlot* chosen = frame;
            if (chosen == nullptr && overlay == 1)
                chosen = held;
            RenderFrameGraph* graph = chosen != nullptr ? chosen->mpGraph : nullptr;
            if (chosen != nullptr)
                chosen->mFence = fence;
            ExecutionRecord& record = state.mRecords[state.mRecordIndex];
            state.mRecordIndex = (state.mRecordIndex + 1) & 3;
            record = ExecutionRecord{};
            RenderFrameGraph::ExecuteContext context;
            context.mpThreadGraph = ownGraph;
            context.mpFrameUpdates = frame != nullptr ? frame->mpUpdateList : nullptr;
            context.mpThreadUpdates = ownUpdates;
            context.mFence = fence;
            context.mpRecordValue = &record.mValue;
            context.mpRecordCount = &record.mCount;
            // Neither the frame's graph nor the pass's own runs anything (a frame that only names a
            // target kept by somebody else, say): no pass acquires a target or binds a parameter.
            // While the pass's own graph holds an overlay, it draws beside the frame's empty graph
            // and needs the bindings and the target table as beside any other frame.
            const bool runsNothing =
                graph != nullptr && graph->IsEmpty() && (ownGraph == nullptr || ownGraph->IsEmpty());
            // Nothing runs and the frame has no targets of its own (an idle frame): not even the
            // targets need stamping, and building a table would only touch memory.
            const bool drawsNothing =
                runsNothing && (chosen->mpTargets == nullptr || chosen->mpTargets->GetFirstTarget() == nullptr);
            // What the frame's draws bind, parameter type by parameter type: empty at every frame.
            std::optional<EffectParameterBindings> bindings;
            if (!runsNothing)
            {
                bindings.emplace(GetGFXPlatformContext());
                bindings->BeginFrame(chosen != nullptr ? chosen->mFrameNumber : passNumber,
                                     RenderThread::GetFrameCounter());
                context.mpParameterBindings = &*bindings;
            }
            // A frame's commands are recorded between these two: the platform context starts from
            // nothing bound, and the end returns its caches, recycles the frame's uniform buffers and
            // issues the frame's fence, which resources used by the frame wait on.
            const bool recording = graph != nullptr || (overlay == 2 && ownGraph != nullptr);
            if (recording)
                BeginFrameRecording();
            if (graph != nullptr)
            {
                // The frame's target table lives for this pass only: its textures go back to the
                // pool when the graph is done, and free textures age by the executed frame.
                FrameTargetTable targets;
                const auto targetFrame = static_cast<uint32_t>(chosen->mFrameNumber);
                // A frame that runs nothing has its targets stamped and their views made without one.
                const bool tableNeeded = !drawsNothing && chosen->mpTargets != nullptr &&
                                         !(runsNothing && PrepareUndrawnFrameTargets(*chosen->mpTargets, targetFrame));
                if (tableNeeded && UpdateFrameTargets(targets, state.mThreadHeap, *chosen->mpTargets, targetFrame,
                                                      state.mBuiltInTargets))
                {
                    targets.RegisterTextureViews();
                    targets.ResetUses();
                    context.mpFrameTargets = &targets;
                }
                presentAsked = graph->Execute(context);
                context.mpFrameTargets = nullptr;
                targets.ReleaseAll();
                RenderTargetPool::ReleaseUnused(targetFrame);
                noPresent = graph->IsNoPresent();
                executed = chosen == frame;
                NoteExecuted(state, chosen->mFrameNumber);
                // Streaming counts rendered frames: a texture deferred to this frame may go on.
                AdvanceTextureFrame();
            }
            else if (overlay == 2 && ownGraph != nullptr)
            {
                presentAsked = ownGraph->Execute(context);
                noPresent = ownGraph->IsNoPresent();
            }
            else if (ownGraph != nullptr)
                ownGraph->Clear();
            if (recording)
                EndFrameRecording();
            if (frame != nullptr)
                frame->mpUpdateList = nullptr;
            if (presentAsked && !noPresent)
            {
                if (hooks.present != nullptr)
                    hooks.present();
                state.mPresented.fetch_add(1, std::memory_order_acq_rel);
            }
        }

        if (frame != nullptr && executed && presentAsked)
            lastPresented = frame->mFrameNumber;
        const bool hold = frame != nullptr && !deferred && frame->mpGraph != nullptr &&
                          !frame->mpGraph->IsNoPresent() && !state.mbFlushRequested.load(std::memory_order_acquire);

        const uint32_t completedFence = GetCompletedGPUFence(false);
        // Stored only when it moved: the game side reads it every frame.
        if (state.LastCompletedFence().load(std::memory_order_relaxed) != completedFence)
            state.LastCompletedFence().store(completedFence, std::memory_order_release);
        int32_t completedFrame = lastPresented;
        if (held != nullptr)
            completedFrame = held->mFrameNumber - 1;
        else if (retry != nullptr)
            completedFrame = retry->mFrameNumber - 1;
        else if (hold)
            completedFrame = lastPresented - 1;
        if (hooks.frameEnd != nullptr)
            hooks.frameEnd(completedFrame, completedFence);
        const uint32_t releaseFrame = static_cast<uint32_t>(std::max(completedFrame, 0));
        if (GFXResourceManager* gfx = GFXResourceManager::Get())
            gfx->ProcessPendingDeletes(releaseFrame, completedFence);
        if (RenderResourceManager* manager = RenderResourceManager::Get())
            manager->ReleaseDeferred(releaseFrame, completedFence);

        if (state.mbDeviceRequested.load(std::memory_order_acquire))
            GiveBackFromRenderSide(state);

        if (deferred)
        {
            // The frame and every frame submitted after it go back, in order, for the game thread to
            // purge memory and submit them again.
            // Taken off the submitted queue and put on the deferred one under the submitted queue's
            // lock: a submit in between would otherwise see no frame handed back and overtake them.
            FrameList back;
            FrameQueue& submitted = state.mQueues[eQueue_Submitted];
            submitted.mLock.Enter();
            back.Swap(submitted.mList);
            const int32_t taken = back.GetCount();
            back.AddHead(frame);
            const int32_t count = back.GetCount();
            MoveFrames(state, eQueue_Deferred, back);
            submitted.mLock.Leave();
            // The counts of the frames taken off the queue (the frame itself had its count taken).
            for (int32_t i = 0; i < taken; ++i)
                state.mSubmitted.Wait();
            state.mFree.Release(count);
            state.FramesInFlight().fetch_sub(count, std::memory_order_acq_rel);
        }
        else if (hold)
        {
            if (held != nullptr)
                ReturnFrameToFree(state, held);
            held = frame;
        }
        else if (frame != nullptr)
            ReturnFrameToFree(state, frame);
        else if (held != nullptr && state.mbFlushRequested.load(std::memory_order_acquire))
        {
            ReturnFrameToFree(state, held);
            held = nullptr;
        }

        state.mThreadHeap.Reset();
    }
    GiveBackFromRenderSide(state);
}
} // namespace

bool RenderThread::Start()
{
    if (State() != nullptr)
        return true;
    RenderThreadState* state = new (std::nothrow) RenderThreadState;
    if (state == nullptr)
        return false;
    for (int32_t i = 1; i < kSlotCount; ++i)
    {
        state->mSlots[i].mQueueIndex = eQueue_Free;
        state->mQueues[eQueue_Free].mList.AddTail(&state->mSlots[i]);
    }
    state->mStack[0] = &state->mSlots[0];
    state->mTop = 0;
    state->mLastSubmitTicks = GetPerformanceCounter();
    state->mbRunning.store(true, std::memory_order_release);

    ThreadParams params;
    params.name = "RenderThread";
    params.entry = &ThreadProc;
    params.userData = state;
    params.index = eThreadIndex_Render;
    params.stackSize = kThreadStackSize;
    params.scratchSize = kThreadScratchSize;
    state->mpThread = StartThread(params);
    if (state->mpThread == nullptr)
    {
        delete state;
        return false;
    }
    gpState.store(state, std::memory_order_release);
    PrepareFrame(*state->Current(), gFrameCounter.fetch_add(1, std::memory_order_acq_rel), 0);
    return true;
}

bool RenderThread::Exists()
{
    return State() != nullptr;
}

void RenderThread::Shutdown()
{
    RenderThreadState* state = State();
    if (state == nullptr || IsRenderThread())
        return;
    SubmitFrame();
    LockDevice();

    state->mbRunning.store(false, std::memory_order_release);
    GiveDeviceToRenderThread(*state);
    state->mSubmitted.Release(1);
    state->mpThread->Join();
    delete state->mpThread;
    state->mpThread = nullptr;
    TakeDeviceForGameSide(*state);

    const uint32_t fence = GetCompletedGPUFence(false);
    for (FrameSlot& slot : state->mSlots)
        if (slot.mpGraph != nullptr)
            slot.mpGraph->Clear();

    gpState.store(nullptr, std::memory_order_release);
    for (FrameQueue& queue : state->mQueues)
        while (queue.mList.RemoveHead() != nullptr)
        {
        }
    delete state;

    if (RenderResourceManager* manager = RenderResourceManager::Get())
    {
        manager->Flush();
        manager->ReleaseDeferred(static_cast<uint32_t>(gFrameCounter.load(std::memory_order_relaxed) + 1), fence);
    }
}

bool RenderThread::BeginFrameGraph()
{
    RenderThreadState* state = State();
    if (state == nullptr || state->mBusyDepth != 0)
        return false;
    if (state->Current()->mpGraph != nullptr && state->mTop + 1 < kSlotCount)
    {
        ResubmitDeferredFrames();
        FrameSlot* slot = TakeFreeFrame(*state, 0);
        state->mTop += 1;
        PrepareFrame(*slot, gFrameCounter.load(std::memory_order_relaxed) - 1,
                     state->LastCompletedFence().load(std::memory_order_acquire));
        state->mStack[state->mTop] = slot;
    }
    return state->Current()->EnsureRenderGraph(true);
}

RenderFrameTargets* RenderThread::GetCurrentFrameTargets()
{
    RenderThreadState* state = State();
    return state != nullptr ? state->Current()->mpTargets : nullptr;
}

RenderFrameUpdateList* RenderThread::GetCurrentUpdateList()
{
    RenderThreadState* state = State();
    return state != nullptr ? state->Current()->mpUpdateList : nullptr;
}

RenderFrameGraph* RenderThread::GetCurrentFrameGraph()
{
    RenderThreadState* state = State();
    return state != nullptr ? state->Current()->mpGraph : nullptr;
}

int32_t RenderThread::GetCurrentFrameNumber()
{
    RenderThreadState* state = State();
    return state != nullptr ? state->Current()->mFrameNumber : 0;
}

void RenderThread::ClearFrameFlag()
{
    if (RenderThreadState* state = State())
        state->Current()->mbGraphBegun = false;
}

bool RenderThread::IsFrameGraphBegun()
{
    RenderThreadState* state = State();
    return state != nullptr && state->Current()->mbGraphBegun;
}

void RenderThread::SubmitFrame()
{
    RenderThreadState* state = State();
    if (state == nullptr || !gThreaded.load(std::memory_order_acquire))
        return;
    state->mBusyDepth += 1;
    FrameList list;
    TakeHandedBackFrames(*state, list);
    GiveDeviceToRenderThread(*state);
    // After the handed-back frames, so that frames are drawn in the order of their numbers.
    FrameSlot* submitted = state->Current();
    const uint64_t now = GetPerformanceCounter();
    submitted->mStepSeconds =
        now > state->mLastSubmitTicks
            ? static_cast<float>(static_cast<double>(now - state->mLastSubmitTicks) * GetSecondsPerCycle())
            : 0.0f;
    submitted->mbStepTaken = false;
    state->mLastSubmitTicks = now;
    list.AddTail(submitted);
    FlushRenderResources();
    SubmitAfterHandedBack(*state, list);
    if (state->mTop > 0)
        state->mTop -= 1;
    else
    {
        FrameSlot* slot = TakeFreeFrame(*state, 0);
        PrepareFrame(*slot, gFrameCounter.fetch_add(1, std::memory_order_acq_rel),
                     state->LastCompletedFence().load(std::memory_order_acquire));
        state->mStack[0] = slot;
    }
    state->mBusyDepth -= 1;
}

void RenderThread::ResubmitDeferredFrames()
{
    RenderThreadState* state = State();
    if (state == nullptr || !gThreaded.load(std::memory_order_acquire) || state->mBusyDepth != 0)
        return;
    state->mBusyDepth += 1;
    FrameList list;
    if (TakeHandedBackFrames(*state, list))
    {
        GiveDeviceToRenderThread(*state);
        FlushRenderResources();
        SubmitAfterHandedBack(*state, list);
    }
    state->mBusyDepth -= 1;
}

void RenderThread::Flush()
{
    RenderThreadState* state = State();
    if (state == nullptr || state->mBusyDepth > 0)
        return;
    ResubmitDeferredFrames();
    if (gThreaded.load(std::memory_order_acquire))
    {
        state->mBusyDepth += 1;
        FlushRenderResources();
        GiveDeviceToRenderThread(*state);
        state->mBusyDepth -= 1;
    }
    else if (RenderResourceManager* manager = RenderResourceManager::Get())
        manager->ReleaseDeferred(static_cast<uint32_t>(gFrameCounter.load(std::memory_order_relaxed) - 1),
                                 GetCompletedGPUFence(false));
}

void RenderThread::LockDevice()
{
    RenderThreadState* state = State();
    if (state == nullptr || IsRenderThread())
        return;
    if (IsMainThread() &&
        (!gThreaded.load(std::memory_order_acquire) || state->mbGameOwnsDevice.load(std::memory_order_acquire)))
        return;
    state->mLockDepth += 1;
    if (state->FramesInFlight().load(std::memory_order_acquire) > 0)
    {
        state->mbFlushRequested.store(true, std::memory_order_release);
        GiveDeviceToRenderThread(*state);
        WakeRenderThread(*state);
        // Every slot the game side does not hold must come back: with frames stacked, the game side
        // holds more than one, so fewer come back (waiting for three would never end).
        const int32_t wanted = kMaxFramesInFlight - state->mTop;
        while (state->mReserve.GetCount() < wanted)
            if (FrameSlot* slot = TakeFreeFrame(*state, kLockTryMs))
                state->mReserve.AddTail(slot);
        if (state->mLockDepth == 1 && state->mReserve.GetCount() > 0)
        {
            const int32_t count = state->mReserve.GetCount();
            MoveFrames(*state, eQueue_Free, state->mReserve);
            state->mFree.Release(count);
        }
    }
    TakeDeviceForGameSide(*state);
    state->mbFlushRequested.store(false, std::memory_order_release);
    state->mLockDepth -= 1;
}

void RenderThread::UnlockDevice()
{
    RenderThreadState* state = State();
    if (state == nullptr)
        return;
    state->mBusyDepth += 1;
    GiveDeviceToRenderThread(*state);
    state->mBusyDepth -= 1;
}

void RenderThread::SetMultithreadEnabled(bool on)
{
    if (on == gThreaded.load(std::memory_order_acquire))
        return;
    SubmitFrame();
    LockDevice();
    gThreaded.store(on, std::memory_order_release);
}

bool RenderThread::IsMultithreadEnabled()
{
    return gThreaded.load(std::memory_order_acquire);
}

void RenderThread::SetLockstep(bool on)
{
    gLockstep.store(on, std::memory_order_relaxed);
}

bool RenderThread::IsLockstep()
{
    return gLockstep.load(std::memory_order_relaxed);
}

bool RenderThread::CanUseDevice()
{
    const int32_t index = GetThreadIndex();
    if (index == eThreadIndex_Render)
        return true;
    if (index != eThreadIndex_Main || !IsMainThread())
        return false;
    RenderThreadState* state = State();
    return !gThreaded.load(std::memory_order_acquire) || state == nullptr ||
           state->mbGameOwnsDevice.load(std::memory_order_acquire);
}

int32_t RenderThread::GetFramesInFlight()
{
    RenderThreadState* state = State();
    return state != nullptr ? state->FramesInFlight().load(std::memory_order_acquire) : 0;
}

int32_t RenderThread::GetFrameCounter()
{
    return gFrameCounter.load(std::memory_order_acquire);
}

int64_t RenderThread::GetExecutedFrameCount()
{
    RenderThreadState* state = State();
    return state != nullptr ? state->mExecuted.load(std::memory_order_acquire) : 0;
}

int64_t RenderThread::GetPresentedFrameCount()
{
    RenderThreadState* state = State();
    return state != nullptr ? state->mPresented.load(std::memory_order_acquire) : 0;
}

bool RenderThread::GameSideOwnsDevice()
{
    RenderThreadState* state = State();
    return state == nullptr || state->mbGameOwnsDevice.load(std::memory_order_acquire);
}

int32_t RenderThread::GetExecutedFrameNumber(int32_t newestFirstIndex)
{
    RenderThreadState* state = State();
    if (state == nullptr || newestFirstIndex < 0 || newestFirstIndex >= kExecutedHistory)
        return 0;
    const int64_t count = state->mExecuted.load(std::memory_order_acquire);
    if (newestFirstIndex >= count)
        return 0;
    return state->mExecutedNumbers[(count - 1 - newestFirstIndex) % kExecutedHistory].load(std::memory_order_relaxed);
}
