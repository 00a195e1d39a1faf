#pragma once

// A main-thread action that reloads a handle's record: what another thread queues when a resource
// must be reverted to its stored data (RevertHandleObjectInfo).

#include "core/jobs/MTQueuedAction.h"
#include "resources/HandleBase.h"

class EnsureHandleObjectInfoReverted : public MTQueuedAction
{
public:
    explicit EnsureHandleObjectInfoReverted(const HandleBase& handle) : mHandle(handle) {}
    void Execute() override { mHandle.Reload(); }

    HandleBase mHandle;
};

// On the main thread reloads the handle's record now; elsewhere queues an
// EnsureHandleObjectInfoReverted and waits until the main thread has run it.
void RevertHandleObjectInfo(const HandleBase& handle);
