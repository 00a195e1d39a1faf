#include "render/QXRenderResource.h"

#include "core/thread/ThreadContext.h"
#include "render/GFXPlatform.h"
#include "render/RenderResourceManager.h"
#include "render/RenderThread.h"

namespace
{
std::atomic<uint64_t> gNextStableId{1};
} // namespace

QXRenderResource::QXRenderResource() : mStableId(gNextStableId.fetch_add(1, std::memory_order_relaxed))
{
    if (RenderResourceManager* manager = RenderResourceManager::Get())
        manager->Link(this, eList_Live);
}

QXRenderResource::~QXRenderResource()
{
    if (mListIndex == eList_None)
        return;
    if (RenderResourceManager* manager = RenderResourceManager::Get())
        manager->Unlink(this);
}

void QXRenderResource::OnReleaseDeviceObjects() {}

void QXRenderResource::OnDeferredDelete() {}

void QXRenderResource::ReleaseDeviceObjects()
{
    mFlags |= eFlag_DeviceObjectsReleased;
    OnReleaseDeviceObjects();
}

void QXRenderResource::WaitAndDelete()
{
    if ((mFlags & eFlag_NotGPUTracked) == 0)
        WaitForGPUFence(mGPUFence);
    delete this;
}

QXRenderResource::ReleaseAction QXRenderResource::ChooseReleaseAction(int32_t threadIndex, bool renderThreadExists,
                                                                      uint32_t flags)
{
    // On the render thread, or while no render thread exists, this thread may free device objects
    // and no other thread holds frames.
    if (threadIndex == eThreadIndex_Render || !renderThreadExists)
        return eRelease_WaitAndDelete;
    if (threadIndex != eThreadIndex_Main)
        return eRelease_ParkForDevice;
    return (flags & eFlag_NotGPUTracked) != 0 ? eRelease_FreeDeviceAndDelete : eRelease_FreeDeviceAndParkForGPU;
}

void QXRenderResource::Release(QXRenderResource* resource)
{
    if (resource == nullptr)
        return;
    RenderResourceManager* manager = RenderResourceManager::Get();
    // Without a manager there is no list to wait in either.
    const bool canPark = RenderThread::Exists() && manager != nullptr;
    switch (ChooseReleaseAction(GetThreadIndex(), canPark, resource->mFlags))
    {
    case eRelease_WaitAndDelete: resource->WaitAndDelete(); return;
    case eRelease_ParkForDevice: manager->Move(resource, eList_WaitingForDevice); return;
    case eRelease_FreeDeviceAndDelete:
        resource->ReleaseDeviceObjects();
        delete resource;
        return;
    case eRelease_FreeDeviceAndParkForGPU:
        resource->ReleaseDeviceObjects();
        manager->Move(resource, eList_WaitingForGPU);
        return;
    }
}

void QXRenderResource::SetLastUsedFrame(QXRenderResource* resource, uint32_t frame)
{
    if (resource == nullptr)
        return;
    uint32_t current = resource->mLastUsedFrame.load(std::memory_order_relaxed);
    while (frame > current &&
           !resource->mLastUsedFrame.compare_exchange_weak(current, frame, std::memory_order_acq_rel))
    {
    }
}

void QXRenderResource::SetGPUFence(QXRenderResource* resource, uint32_t fence)
{
    if (resource != nullptr)
        resource->mGPUFence = fence;
}

bool QXRenderResource::IsGPUBusy() const
{
    if ((mFlags & eFlag_NotGPUTracked) != 0)
        return false;
    return !IsGPUFenceComplete(mGPUFence, false);
}
