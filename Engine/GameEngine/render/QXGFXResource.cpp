#include "render/QXGFXResource.h"

#include "render/GFXResourceManager.h"

QXGFXResource::QXGFXResource()
{
    if (GFXResourceManager* manager = GFXResourceManager::Get())
        manager->AddLive(this);
    else
        mListIndex = eList_None;
}

QXGFXResource::~QXGFXResource() = default;

void QXGFXResource::OnLastReference() {}

int32_t QXGFXResource::ModifyRefCount(int32_t delta)
{
    const int32_t count = mRefCount.fetch_add(delta, std::memory_order_acq_rel) + delta;
    if (count != 0)
        return count;
    OnLastReference();
    if (GFXResourceManager* manager = GFXResourceManager::Get())
        manager->Park(this);
    else
        delete this;
    return 0;
}

void QXGFXResource::SetLastUsedFrame(uint32_t frame)
{
    uint32_t current = mLastUsedFrame.load(std::memory_order_relaxed);
    while (frame > current && !mLastUsedFrame.compare_exchange_weak(current, frame, std::memory_order_acq_rel))
    {
    }
}

void QXGFXResource::SetLastGPUFence(uint32_t fence)
{
    if (fence > mLastGPUFence)
        mLastGPUFence = fence;
}
