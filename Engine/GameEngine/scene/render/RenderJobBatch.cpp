#include "scene/render/RenderJobBatch.h"

#include "core/jobs/JobHandleBase.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/LinearHeap.h"

RenderJobBatch::~RenderJobBatch()
{
    if (mbHoldsOwnCount)
        mJobs.End(true);
}

void RenderJobBatch::Reset()
{
    if (mbHoldsOwnCount)
        return;
    mJobs.Begin();
    mbHoldsOwnCount = true;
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

void RenderJobBatch::Finish()
{
    if (mbHoldsOwnCount)
    {
        mbHoldsOwnCount = false;
        mJobs.End(true);
    }
    mJobs.Wait();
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
    static constexpr int32_t kCapacity = 16;
    JobHandleBase mHandles[kCapacity];
    Chunk* mpNext = nullptr;
    int32_t mCount = 0;
};

bool RenderJobHandleList::Add(const JobHandleBase& handle)
{
    if (handle.IsEmpty())
        return true;
    if (mpLast == nullptr || mpLast->mCount == Chunk::kCapacity)
    {
        // Made with New: the heap's reset lets go of whatever handle a chunk still holds.
        Chunk* chunk = mpHeap->New<Chunk>(8);
        if (chunk == nullptr)
            return false;
        if (mpLast != nullptr)
            mpLast->mpNext = chunk;
        else
            mpFirst = chunk;
        mpLast = chunk;
    }
    mpLast->mHandles[mpLast->mCount++] = handle;
    ++mCount;
    return true;
}

void RenderJobHandleList::WaitAll()
{
    JobScheduler* scheduler = JobScheduler::Get();
    if (scheduler == nullptr)
        return;
    for (Chunk* chunk = mpFirst; chunk != nullptr; chunk = chunk->mpNext)
        for (int32_t i = 0; i < chunk->mCount; ++i)
            scheduler->Wait(chunk->mHandles[i]);
}

void RenderJobHandleList::Release()
{
    for (Chunk* chunk = mpFirst; chunk != nullptr; chunk = chunk->mpNext)
    {
        for (int32_t i = 0; i < chunk->mCount; ++i)
            chunk->mHandles[i].Release();
        chunk->mCount = 0;
    }
    mpFirst = nullptr;
    mpLast = nullptr;
    mCount = 0;
}
