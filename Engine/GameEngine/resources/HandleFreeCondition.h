#pragma once

// A wait condition of a main-thread action: true once the handle is no longer in use by the
// actions of its queue (the secondary queue when none is given).

#include "core/jobs/MTQACondition.h"
#include "core/object/Ptr.h"
#include "resources/HandleBase.h"

class MTQueuedActionQueue;

class HandleFreeCondition : public MTQACondition
{
public:
    HandleFreeCondition(const HandleBase& handle, MTQueuedActionQueue* pQueue);
    bool Test() override;

    HandleBase mHandle;
    MTQueuedActionQueue* mpQueue;
};

Ptr<MTQACondition> MakeHandleFreeCondition(const HandleBase& handle);
