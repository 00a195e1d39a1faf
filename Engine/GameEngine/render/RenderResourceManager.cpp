#include "render/RenderResourceManager.h"

#include "core/thread/ScopedLock.h"
#include "render/QXRenderResource.h"

#include <new>

namespace
{
RenderResourceManager* gRenderResourceManager = nullptr;
} // namespace

RenderResourceManager* RenderResourceManager::Get()
{
    return gRenderResourceManager;
}

void RenderResourceManager::Link(QXRenderResource* resource, int32_t list)
{
    mLocks[list].Enter();
    ScopedLock guard(&mLocks[list]);
    resource->mListIndex = list;
    mLists[list].AddTail(resource);
}

void RenderResourceManager::Unlink(QXRenderResource* resource)
{
    const int32_t list = resource->mListIndex;
    if (list < 0 || list >= kListCount)
        return;
    mLocks[list].Enter();
    ScopedLock guard(&mLocks[list]);
    mLists[list].Remove(resource);
    resource->mListIndex = QXRenderResource::eList_None;
}

void RenderResourceManager::Move(QXRenderResource* resource, int32_t list)
{
    Unlink(resource);
    Link(resource, list);
}

void RenderResourceManager::Detach(int32_t list, List& detached)
{
    {
        mLocks[list].Enter();
        ScopedLock guard(&mLocks[list]);
        detached.AppendList(mLists[list]);
    }
    for (QXRenderResource* resource = detached.GetHead(); resource != nullptr; resource = List::Next(resource))
        resource->mListIndex = QXRenderResource::eList_None;
}

void RenderResourceManager::Append(int32_t list, List& detached)
{
    if (detached.IsEmpty())
        return;
    for (QXRenderResource* resource = detached.GetHead(); resource != nullptr; resource = List::Next(resource))
        resource->mListIndex = list;
    mLocks[list].Enter();
    ScopedLock guard(&mLocks[list]);
    mLists[list].AppendList(detached);
}

void RenderResourceManager::Flush()
{
    List waiting;
    Detach(QXRenderResource::eList_WaitingForDevice, waiting);
    for (QXRenderResource* resource = waiting.GetHead(); resource != nullptr;)
    {
        QXRenderResource* next = List::Next(resource);
        resource->ReleaseDeviceObjects();
        if ((resource->GetFlags() & QXRenderResource::eFlag_NotGPUTracked) != 0)
        {
            waiting.Remove(resource);
            delete resource;
        }
        resource = next;
    }
    Append(QXRenderResource::eList_WaitingForGPU, waiting);
}

void RenderResourceManager::ReleaseDeferred(uint32_t frameLimit, uint32_t completedFence)
{
    List waiting;
    Detach(QXRenderResource::eList_WaitingForGPU, waiting);
    List doomed;
    for (QXRenderResource* resource = waiting.GetHead(); resource != nullptr;)
    {
        QXRenderResource* next = List::Next(resource);
        if (resource->GetGPUFence() <= completedFence && resource->GetLastUsedFrame() <= frameLimit)
        {
            waiting.Remove(resource);
            doomed.AddTail(resource);
            resource->OnDeferredDelete();
        }
        resource = next;
    }
    // Every chosen resource hears OnDeferredDelete before the first one goes.
    while (QXRenderResource* resource = doomed.GetHead())
    {
        doomed.Remove(resource);
        resource->WaitAndDelete();
    }
    Append(QXRenderResource::eList_WaitingForGPU, waiting);
}

int32_t RenderResourceManager::GetCount(int32_t list)
{
    if (list < 0 || list >= kListCount)
        return 0;
    mLocks[list].Enter();
    ScopedLock guard(&mLocks[list]);
    return mLists[list].GetCount();
}

void RenderResourceManager::Drain()
{
    for (int32_t list = 0; list < kListCount; ++list)
    {
        mLocks[list].Enter();
        ScopedLock guard(&mLocks[list]);
        // Resources left listed are not deleted, but they forget the lists: deleting one later
        // must not reach into a manager that is gone (or into the next one's lists).
        while (QXRenderResource* resource = mLists[list].GetHead())
        {
            mLists[list].Remove(resource);
            resource->mListIndex = QXRenderResource::eList_None;
        }
    }
}

bool CreateRenderResourceManager()
{
    if (gRenderResourceManager == nullptr)
        gRenderResourceManager = new (std::nothrow) RenderResourceManager();
    return gRenderResourceManager != nullptr;
}

void DestroyRenderResourceManager()
{
    if (gRenderResourceManager == nullptr)
        return;
    gRenderResourceManager->Drain();
    delete gRenderResourceManager;
    gRenderResourceManager = nullptr;
}
