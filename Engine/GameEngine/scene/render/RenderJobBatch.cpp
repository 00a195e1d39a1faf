#include "scene/render/RenderJobBatch.h"

#include "core/jobs/JobHandleBase.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/LinearHeap.h"
#include "os/BackOff.h"

RenderJobBatch::~RenderJobBatch()
{
    // The counter, when there is one, then waits for every job it counted as it goes.
    if (mbHoldsOwnCount && mJobs)
        mJobs->End(true);
}

void RenderJobBatch::Reset()
{
    if (mbHoldsOwnCount)
        return;
    if (mJobs)
        mJobs->Begin();
    mbHoldsOwnCount = true;
}

void RenderJobBatch::MakeJobs()
{
    mJobs.emplace();
    if (mbHoldsOwnCount)
        mJobs->Begin();
}

bool RenderJobBatch::AddCallback(Callback function, void* data)
{
    if (function == nullptr)
        return false;
    void* memory = mpHeap->Alloc(static_cast<int32_t>(sizeof(Node)), 8);
    if (memory == nullptr)
        return false;
    Node* node = new (memory) Node{mpNewest, nullptr, function, data};
    if (mpNewest != nullptr)
        mpNewest->mpNewer = node;
    else
        mpOldest = node;
    mpNewest = node;
    ++mCallbackCount;
    return true;
}

void RenderJobBatch::HelpWithJobs()
{
    JobScheduler* scheduler = JobScheduler::Get();
    if (scheduler == nullptr)
        return;
    // The frame's jobs queue their follow-ups as they go: this thread runs whatever of them is
    // queued, spinning briefly while the rest run on workers. Once nothing has come for a while
    // the wait that follows sleeps until the last of them ends.
    constexpr uint32_t kMissesBeforeSleep = 1010;
    uint32_t misses = 0;
    while (mJobs->GetCount() > 0 && misses < kMissesBeforeSleep)
    {
        if (scheduler->RunOneQueuedJob(kFrameJobClass))
            misses = 0;
        else
            os::BackOff(misses++);
    }
}

void RenderJobBatch::Finish()
{
    if (mbHoldsOwnCount)
    {
        mbHoldsOwnCount = false;
        if (mJobs)
            mJobs->End(true);
    }
    // Without a counter no job was ever started for the frame: nothing to help with or wait for.
    if (mJobs)
    {
        HelpWithJobs();
        mJobs->Wait();
    }
    while (Node* node = mpOldest)
    {
        mpOldest = node->mpNewer;
        if (mpOldest != nullptr)
            mpOldest->mpOlder = nullptr;
        else
            mpNewest = nullptr;
        --mCallbackCount;
        node->mFunction(node->mpData);
    }
}

struct RenderJobHandleList::Chunk
{
    JobHandleBase mHandles[kChunkCapacity];
    Chunk* mpPrevious = nullptr;
};

bool RenderJobHandleList::Add(LinearHeap& heap, const JobHandleBase& handle)
{
    if (handle.IsEmpty())
        return true;
    if (mpNewest == nullptr || mNewestCount == kChunkCapacity)
    {
        // Made with New: the heap's reset lets go of whatever handle a chunk still holds.
        Chunk* chunk = heap.New<Chunk>(8);
        if (chunk == nullptr)
            return false;
        chunk->mpPrevious = mpNewest;
        mpNewest = chunk;
        mNewestCount = 0;
    }
    // The copy takes its own reference (atomically: a job may be finishing on a worker).
    mpNewest->mHandles[mNewestCount++] = handle;
    ++mCount;
    return true;
}

int32_t RenderJobHandleList::GetChunkCount() const
{
    int32_t count = 0;
    for (const Chunk* chunk = mpNewest; chunk != nullptr; chunk = chunk->mpPrevious)
        ++count;
    return count;
}

void RenderJobHandleList::WaitAll()
{
    JobScheduler* scheduler = JobScheduler::Get();
    if (scheduler == nullptr)
        return;
    int32_t count = mNewestCount;
    for (Chunk* chunk = mpNewest; chunk != nullptr; chunk = chunk->mpPrevious, count = kChunkCapacity)
        for (int32_t i = 0; i < count; ++i)
            scheduler->Wait(chunk->mHandles[i]);
}

void RenderJobHandleList::Release()
{
    int32_t count = mNewestCount;
    for (Chunk* chunk = mpNewest; chunk != nullptr; chunk = chunk->mpPrevious, count = kChunkCapacity)
        for (int32_t i = 0; i < count; ++i)
            chunk->mHandles[i].Release();
    mpNewest = nullptr;
    mNewestCount = 0;
    mCount = 0;
}
