#include "render/RenderFrameGraph.h"

#include "core/memory/LinearHeap.h"

RenderFrameGraph::RenderFrameGraph(LinearHeap& heap, int32_t frameNumber, RenderFrameUpdateList* updates)
    : mHeap(heap), mpUpdates(updates), mFrameNumber(frameNumber)
{
}

void RenderFrameGraph::Setup()
{
    mbSetUp = true;
    mbFinished = false;
}

bool RenderFrameGraph::AddCallback(Callback callback, void* userData)
{
    if (mbFinished || callback == nullptr)
        return false;
    // Entries hold only plain values: the heap's reset needs no destructor for them.
    Entry* entry = static_cast<Entry*>(mHeap.Alloc(static_cast<int32_t>(sizeof(Entry)), alignof(Entry)));
    if (entry == nullptr)
        return false;
    entry->mCallback = callback;
    entry->mpUserData = userData;
    entry->mpNext = nullptr;
    if (mpLast != nullptr)
        mpLast->mpNext = entry;
    else
        mpFirst = entry;
    mpLast = entry;
    ++mCount;
    return true;
}

void RenderFrameGraph::Finish()
{
    mbFinished = true;
}

bool RenderFrameGraph::Execute(const ExecuteContext& context)
{
    bool drewBackBuffer = false;
    for (Entry* entry = mpFirst; entry != nullptr; entry = entry->mpNext)
        drewBackBuffer = entry->mCallback(entry->mpUserData, context) || drewBackBuffer;
    return drewBackBuffer;
}

void RenderFrameGraph::Clear()
{
    mpFirst = nullptr;
    mpLast = nullptr;
    mCount = 0;
}
