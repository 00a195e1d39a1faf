#pragma once

// The jobs of one frame build. RenderJobBatch counts the jobs that render objects (and the deferred
// lights) start while the frame is built and queues the work that must run on the game thread once
// they are all done; RenderJobHandleList keeps the handles of the skeleton jobs the frame waits for
// before and after culling. Both live on the game thread's build heap for one build.

#include <cstdint>
#include <optional>

#include "core/jobs/JobCounter.h"

class JobHandleBase;
class LinearHeap;

class RenderJobBatch
{
public:
    using Callback = void (*)(void* data);

    explicit RenderJobBatch(LinearHeap& heap) : mpHeap(&heap) {}
    // Lets go of the batch's own count when Finish did not, then waits for every counted job.
    ~RenderJobBatch();
    RenderJobBatch(const RenderJobBatch&) = delete;
    RenderJobBatch& operator=(const RenderJobBatch&) = delete;

    // Takes the batch's own count, so the counter cannot reach zero before Finish.
    void Reset();
    // Queues a callback (the newest); false, nothing queued, without memory.
    bool AddCallback(Callback function, void* data);
    // The scheduler class the frame's jobs are queued in, which Finish helps with.
    static constexpr int32_t kFrameJobClass = 1;

    // Lets go of the batch's own count, runs queued jobs of the frame's class on this thread until
    // every counted job has ended, then removes and calls the queued callbacks, oldest first (those
    // queued meanwhile too).
    void Finish();

    // Whoever starts a job for the frame calls Begin here, and the job End when it finishes. The
    // counter (an event and a lock of its own) is made by the first call, on the building thread,
    // holding the batch's own count when the batch holds it: a frame that starts no job, as an
    // idle frame, never makes one, and has nothing to wait for.
    JobCounter& GetJobs()
    {
        if (!mJobs)
            MakeJobs();
        return *mJobs;
    }
    uint32_t GetCallbackCount() const { return mCallbackCount; }
    LinearHeap& GetHeap() const { return *mpHeap; }

private:
    void MakeJobs();
    void HelpWithJobs();

    struct Node
    {
        Node* mpOlder;
        Node* mpNewer;
        Callback mFunction;
        void* mpData;
    };

    LinearHeap* mpHeap;
    uint32_t mCallbackCount = 0;
    Node* mpOldest = nullptr;
    Node* mpNewest = nullptr;
    std::optional<JobCounter> mJobs;
    bool mbHoldsOwnCount = false;
};

// Job handles in chunks of 32 on a heap, the newest chunk first, each pointing at the one before;
// waited for all at once. Each stored handle holds its own reference on its jobs.
class RenderJobHandleList
{
public:
    static constexpr int32_t kChunkCapacity = 32;

    explicit RenderJobHandleList(LinearHeap& heap) : mpHeap(&heap) {}
    ~RenderJobHandleList() { Release(); }
    RenderJobHandleList(const RenderJobHandleList&) = delete;
    RenderJobHandleList& operator=(const RenderJobHandleList&) = delete;

    // Stores a copy of the handle, taking a new chunk (alignment 8) from the heap when there is
    // none or the newest is full. An empty handle is not kept. False, nothing kept, without memory
    // (the caller then waits for the job itself).
    bool Add(LinearHeap& heap, const JobHandleBase& handle);
    bool Add(const JobHandleBase& handle) { return Add(*mpHeap, handle); }
    // Waits for every job of the list (helping the scheduler meanwhile).
    void WaitAll();
    // Lets go of every handle; the chunks stay on the heap until its reset.
    void Release();
    int32_t GetCount() const { return mCount; }
    int32_t GetChunkCount() const;
    // Handles in the newest chunk.
    int32_t GetNewestChunkCount() const { return mNewestCount; }

private:
    struct Chunk;
    LinearHeap* mpHeap;
    Chunk* mpNewest = nullptr;
    int32_t mNewestCount = 0;
    int32_t mCount = 0;
};
