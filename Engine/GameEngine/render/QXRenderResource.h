#pragma once

// The base of render objects that own device objects and may be released from any thread
// (textures, font pages). Releasing one never frees a device object that a frame in flight or the
// GPU still uses, and never touches the device from a thread that may not use it: a released
// resource passes through the render resource manager's waiting lists until the render thread (or,
// without one, the releasing thread) deletes it.

#include "core/object/ListNode.h"

#include <atomic>
#include <cstdint>

class QXRenderResource : public ListNode<QXRenderResource, 0>
{
public:
    // Which manager list holds the resource; -1 while it is in none (or in a detached local list).
    enum ListIndex : int32_t
    {
        eList_None = -1,
        eList_Live = 0,
        eList_WaitingForGPU = 1,
        eList_WaitingForDevice = 2,
    };

    enum Flags : uint32_t
    {
        eFlag_DeviceObjectsReleased = 1u << 0,
        // Never used by the GPU (system-memory textures): no fence wait is ever needed.
        eFlag_NotGPUTracked = 1u << 1,
    };

    // Appended at the tail of the live list. Made while no manager exists, it is in no list.
    QXRenderResource();
    // Unlinks the resource from its list under that list's lock.
    virtual ~QXRenderResource();

    QXRenderResource(const QXRenderResource&) = delete;
    QXRenderResource& operator=(const QXRenderResource&) = delete;

    // Releases the device objects. Called once, on a thread that may use the device.
    virtual void OnReleaseDeviceObjects();
    // Called by the deferred release for each resource it is about to delete, before any goes.
    virtual void OnDeferredDelete();

    // What a release does, by the releasing thread's index, whether a render thread (and a manager
    // to park in) exists, and the resource's flags.
    enum ReleaseAction : int32_t
    {
        eRelease_WaitAndDelete,           // render thread, or no render thread: wait for the GPU, delete
        eRelease_ParkForDevice,           // worker: device objects stay until the next flush
        eRelease_FreeDeviceAndParkForGPU, // main thread: device objects go now, the object later
        eRelease_FreeDeviceAndDelete,     // main thread, untracked: device objects and object go now
    };
    static ReleaseAction ChooseReleaseAction(int32_t threadIndex, bool renderThreadExists, uint32_t flags);

    // The one way to get rid of a render resource (null is ignored): deleted at once on the render
    // thread or without a render thread (after the GPU has passed its fence), parked until the next
    // flush on a worker thread, device objects released and parked for the GPU on the main thread.
    static void Release(QXRenderResource* resource);
    // Sets flag bit 0 and releases the device objects.
    void ReleaseDeviceObjects();

    // Raises the last-used frame (null is ignored; unsigned maximum, any thread).
    static void SetLastUsedFrame(QXRenderResource* resource, uint32_t frame);
    // The device fence of the last frame recorded with the resource (null is ignored).
    static void SetGPUFence(QXRenderResource* resource, uint32_t fence);

    // False for a resource the GPU never uses; else true while the GPU has not passed its fence
    // (asked without flushing).
    bool IsGPUBusy() const;

    uint32_t GetLastUsedFrame() const { return mLastUsedFrame.load(std::memory_order_acquire); }
    uint32_t GetGPUFence() const { return mGPUFence; }
    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags |= flags; }
    void ClearFlags(uint32_t flags) { mFlags &= ~flags; }
    int32_t GetListIndex() const { return mListIndex; }
    // A number no other resource of the process has, rising in the order resources are made: what
    // orders resources repeatably where their addresses would not (draw batches by texture).
    uint64_t GetStableId() const { return mStableId; }

private:
    friend class RenderResourceManager;

    // Waits for the GPU unless untracked, then deletes.
    void WaitAndDelete();

    const uint64_t mStableId;
    std::atomic<uint32_t> mLastUsedFrame{0};
    int32_t mListIndex = eList_None;
    uint32_t mFlags = 0;
    uint32_t mGPUFence = 0;
};
