#pragma once

// The one manager of QXGFXResource objects: a live list of every resource made and not yet
// released, and a pending list of resources whose last reference went, waiting for the render
// thread to delete them. One lock guards both lists and the links and list index of every listed
// resource; it is held only to splice lists, never while a destructor runs.

#include "core/object/ListNode.h"
#include "os/CriticalSection.h"

#include <cstdint>

class QXGFXResource;

class GFXResourceManager
{
public:
    // The manager made by CreateGFXResourceManager, or null.
    static GFXResourceManager* Get();

    // The render thread's deferred deletion: deletes every pending resource whose last GPU fence
    // <= completedFence and whose last-used frame <= frameLimit (unsigned comparisons), oldest
    // first, outside the lock. Resources parked by those destructors are looked at in the same call;
    // what stays goes back after anything parked meanwhile.
    void ProcessPendingDeletes(uint32_t frameLimit, uint32_t completedFence);
    // Deletes every pending resource, oldest first, without looking at frames or fences.
    void DeleteAllPending();

    int32_t GetLiveCount();
    int32_t GetPendingCount();

private:
    friend class QXGFXResource;
    friend bool CreateGFXResourceManager();
    friend void DestroyGFXResourceManager();

    using List = LinkedList<QXGFXResource, 0>;

    GFXResourceManager() = default;
    ~GFXResourceManager() = default;

    void AddLive(QXGFXResource* resource);
    void Park(QXGFXResource* resource);
    // Takes the pending list into `detached` under the lock.
    void DetachPending(List& detached);
    // Unlinks every listed resource (list index -1) without deleting it.
    void AbandonAll();

    CriticalSection mLock;
    List mLists[2]; // live, pending
};

// Makes the manager once (a second call only repeats the next step), then the transient GPU
// resource pools. False only when the manager could not be made.
bool CreateGFXResourceManager();
// Destroys the transient pools; then, when a manager exists, deletes every pending resource,
// unlinks (without deleting) every resource still on a list, and destroys the manager.
void DestroyGFXResourceManager();
