#pragma once

// The base of every reference-counted GPU object that the game thread makes and the render thread
// uses. When its last reference goes, the object is not deleted at once: it is parked on the GFX
// resource manager's pending list, and the render thread deletes it once no frame still being built
// or drawn has used it and the GPU has passed the last fence that used it
// (GFXResourceManager::ProcessPendingDeletes).

#include "core/object/ListNode.h"

#include <atomic>
#include <cstdint>

class QXGFXResource : public ListNode<QXGFXResource, 0>
{
public:
    // Which manager list holds the resource.
    enum ListIndex : int32_t
    {
        eList_None = -1,
        eList_Live = 0,
        eList_Pending = 1,
    };

    // Appended at the tail of the manager's live list. Made while no manager exists, the resource
    // is in no list, and its last release deletes it at once.
    QXGFXResource();
    // Does not touch the manager: the manager unlinks a resource before deleting it.
    virtual ~QXGFXResource();

    QXGFXResource(const QXGFXResource&) = delete;
    QXGFXResource& operator=(const QXGFXResource&) = delete;

    // Called once, on the thread that dropped the last reference, before the resource is parked.
    virtual void OnLastReference();

    // Adds delta to the reference count and answers the new count. At 0 the resource is parked on
    // the pending list (once), or deleted at once when no manager exists; it must not be referenced
    // again after that.
    int32_t ModifyRefCount(int32_t delta);

    // Raises the last-used frame to `frame` (any thread; a smaller or equal value changes nothing).
    void SetLastUsedFrame(uint32_t frame);
    // Raises the last GPU fence to `fence`; only the thread that records GPU work calls it.
    void SetLastGPUFence(uint32_t fence);

    uint32_t GetLastUsedFrame() const { return mLastUsedFrame.load(std::memory_order_acquire); }
    uint32_t GetLastGPUFence() const { return mLastGPUFence; }
    int32_t GetListIndex() const { return mListIndex; }
    int32_t GetRefCount() const { return mRefCount.load(std::memory_order_acquire); }

private:
    friend class GFXResourceManager;

    std::atomic<uint32_t> mLastUsedFrame{0};
    uint32_t mLastGPUFence = 0;
    int32_t mListIndex = eList_Live; // guarded by the manager's lock while in a list
    std::atomic<int32_t> mRefCount{0};
};

// Holders of GPU resources count references on them.
inline void PtrModifyRefCount(QXGFXResource* pResource, int delta)
{
    pResource->ModifyRefCount(delta);
}
