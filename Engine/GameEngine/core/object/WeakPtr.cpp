#include "core/object/WeakPtr.h"

#include "core/memory/ObjectPool.h"
#include "core/thread/ThreadContext.h"

static_assert(ObjectFitsNamedPool<WeakPointerSlot>(NamedPool::WeakPointerSlot),
              "WeakPointerSlot outgrew the blocks of its pool");

WeakPointerSlot* WeakPointerSlot::Allocate()
{
    return static_cast<WeakPointerSlot*>(
        ObjectPool::GetNamedPool(NamedPool::WeakPointerSlot)->Allocate(sizeof(WeakPointerSlot), "WeakPointerSlot"));
}

void WeakPointerSlot::Free(WeakPointerSlot* pSlot)
{
    if (pSlot)
        ObjectPool::GetNamedPool(NamedPool::WeakPointerSlot)->Free(pSlot);
}

bool WeakPointerSlot::IsCountThread() noexcept
{
    return IsMainThread();
}

void WeakPointerSlot::Release(WeakPointerSlot* pSlot)
{
    if (!pSlot)
        return;
    ENGINE_ASSERT(IsCountThread());
    if (--pSlot->mWeakCount <= 0 && !pSlot->mpObj)
        Free(pSlot);
}

WeakPointerSlot* WeakPointerID::AcquireSlot()
{
    if (mpWeakPointerSlot)
    {
        WeakPointerSlot::AddRef(mpWeakPointerSlot);
        return mpWeakPointerSlot;
    }
    ENGINE_ASSERT(WeakPointerSlot::IsCountThread());
    WeakPointerSlot* slot = WeakPointerSlot::Allocate();
    if (!slot)
        return nullptr;
    slot->mpObj = this;
    slot->mWeakCount = 1;
    mpWeakPointerSlot = slot;
    return slot;
}

WeakPointerID::~WeakPointerID()
{
    WeakPointerSlot* slot = mpWeakPointerSlot;
    mpWeakPointerSlot = nullptr;
    if (!slot)
        return;
    if (slot->mWeakCount <= 0)
        WeakPointerSlot::Free(slot);
    else
        slot->mpObj = nullptr;
}
