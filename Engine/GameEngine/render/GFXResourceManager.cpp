#include "render/GFXResourceManager.h"

#include "core/thread/ScopedLock.h"
#include "render/DynamicDrawData.h"
#include "render/GFXTransientPools.h"
#include "render/QXGFXResource.h"

#include <new>

namespace
{
GFXResourceManager* gGFXResourceManager = nullptr;

bool IsDeletable(const QXGFXResource* resource, uint32_t frameLimit, uint32_t completedFence)
{
    return resource->GetLastGPUFence() <= completedFence && resource->GetLastUsedFrame() <= frameLimit;
}
} // namespace

GFXResourceManager* GFXResourceManager::Get()
{
    return gGFXResourceManager;
}

void GFXResourceManager::AddLive(QXGFXResource* resource)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    resource->mListIndex = QXGFXResource::eList_Live;
    mLists[QXGFXResource::eList_Live].AddTail(resource);
}

void GFXResourceManager::Park(QXGFXResource* resource)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    // The index is read under the lock, so a resource whose count reaches 0 again while it is
    // pending (or being walked by the deferred deletion) is never linked twice.
    const int32_t index = resource->mListIndex;
    if (index == QXGFXResource::eList_Pending)
        return;
    if (index != QXGFXResource::eList_None)
        mLists[index].Remove(resource);
    resource->mListIndex = QXGFXResource::eList_Pending;
    mLists[QXGFXResource::eList_Pending].AddTail(resource);
}

void GFXResourceManager::DetachPending(List& detached)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    detached.AppendList(mLists[QXGFXResource::eList_Pending]);
}

void GFXResourceManager::ProcessPendingDeletes(uint32_t frameLimit, uint32_t completedFence)
{
    // Detached resources keep list index 1 (pending), so a release that reaches 0 again while they
    // are walked leaves them where they are.
    List kept;
    for (;;)
    {
        List detached;
        DetachPending(detached);
        if (detached.IsEmpty())
            break;
        bool deletedAny = false;
        for (QXGFXResource* resource = detached.GetHead(); resource != nullptr;)
        {
            QXGFXResource* next = List::Next(resource);
            if (IsDeletable(resource, frameLimit, completedFence))
            {
                detached.Remove(resource);
                delete resource;
                deletedAny = true;
            }
            resource = next;
        }
        kept.AppendList(detached);
        // Destructors may have released further resources: look again only when something went.
        if (!deletedAny)
            break;
    }
    if (kept.IsEmpty())
        return;
    // Resources parked during the walk stay before the kept ones.
    mLock.Enter();
    ScopedLock guard(&mLock);
    mLists[QXGFXResource::eList_Pending].AppendList(kept);
}

void GFXResourceManager::DeleteAllPending()
{
    for (;;)
    {
        List detached;
        DetachPending(detached);
        if (detached.IsEmpty())
            return;
        while (QXGFXResource* resource = detached.GetHead())
        {
            detached.Remove(resource);
            delete resource;
        }
    }
}

void GFXResourceManager::AbandonAll()
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    for (List& list : mLists)
    {
        while (QXGFXResource* resource = list.GetHead())
        {
            list.Remove(resource);
            resource->mListIndex = QXGFXResource::eList_None;
        }
    }
}

int32_t GFXResourceManager::GetLiveCount()
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    return mLists[QXGFXResource::eList_Live].GetCount();
}

int32_t GFXResourceManager::GetPendingCount()
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    return mLists[QXGFXResource::eList_Pending].GetCount();
}

bool CreateGFXResourceManager()
{
    if (gGFXResourceManager == nullptr)
        gGFXResourceManager = new (std::nothrow) GFXResourceManager();
    if (gGFXResourceManager == nullptr)
        return false;
    return CreateGFXTransientPools() && DynamicDrawData::Create();
}

void DestroyGFXResourceManager()
{
    // Pooled dynamic geometry and transient resources drop their references first, so that the
    // pending deletion below takes them.
    DynamicDrawData::Destroy();
    DestroyGFXTransientPools();
    if (gGFXResourceManager == nullptr)
        return;
    gGFXResourceManager->DeleteAllPending();
    // Live resources outlive the manager: once unlinked, their last release deletes them at once.
    gGFXResourceManager->AbandonAll();
    delete gGFXResourceManager;
    gGFXResourceManager = nullptr;
}
