#pragma once

// The one manager of QXRenderResource objects: a live list and two waiting lists (released, waiting
// for the GPU; released on a thread that may not use the device, waiting for the next flush), each
// with its own lock. A resource moves by being unlinked under its source list's lock and linked
// under its target list's lock; no code holds two of the locks at once, and no destructor or device
// release runs under one (except a resource's own destructor, which unlinks itself).

#include "core/object/ListNode.h"
#include "os/CriticalSection.h"

#include <cstdint>

class QXRenderResource;

class RenderResourceManager
{
public:
    static constexpr int32_t kListCount = 3;

    // The manager made by CreateRenderResourceManager, or null.
    static RenderResourceManager* Get();

    // Releases the device objects of the resources waiting for the device, then hands the tracked
    // ones to the GPU wait list and deletes the untracked ones. Game thread.
    void Flush();
    // Deletes the resources of the GPU wait list whose fence <= completedFence and whose last-used
    // frame <= frameLimit (unsigned comparisons); the others stay, after anything released
    // meanwhile. Render thread; the game thread without threaded rendering and at shutdown.
    void ReleaseDeferred(uint32_t frameLimit, uint32_t completedFence);

    int32_t GetCount(int32_t list);

    // Moves a resource from its list (if any) to the tail of `list`: unlinked under the source
    // list's lock, linked under the target's.
    void Move(QXRenderResource* resource, int32_t list);

private:
    friend class QXRenderResource;
    friend bool CreateRenderResourceManager();
    friend void DestroyRenderResourceManager();

    using List = LinkedList<QXRenderResource, 0>;

    RenderResourceManager() = default;
    ~RenderResourceManager() = default;

    // Links an unlisted resource at the tail of a list, under that list's lock.
    void Link(QXRenderResource* resource, int32_t list);
    // Unlinks a resource from the list it is in (nothing when in none), under that list's lock.
    void Unlink(QXRenderResource* resource);
    // Takes a whole list into `detached` (list indices -1).
    void Detach(int32_t list, List& detached);
    // Appends a detached list at the tail of a list, setting its indices.
    void Append(int32_t list, List& detached);
    // Enters and leaves every lock, so no other thread is inside one.
    void Drain();

    CriticalSection mLocks[kListCount];
    List mLists[kListCount];
};

// Makes the manager once. False only when it could not be made.
bool CreateRenderResourceManager();
// Destroys the manager after making sure no thread is inside its locks. Listed resources are left
// alone; deleting one later no longer touches a list.
void DestroyRenderResourceManager();
