#include "resources/HandleFreeCondition.h"

#include "core/jobs/MTQueuedActionQueue.h"
#include "resources/QueuedHandleSet.h"

#include <new>

HandleFreeCondition::HandleFreeCondition(const HandleBase& handle, MTQueuedActionQueue* pQueue)
    : mHandle(handle), mpQueue(pQueue)
{
}

bool HandleFreeCondition::Test()
{
    return !QueuedHandleSet::Has(mpQueue, mHandle);
}

Ptr<MTQACondition> MakeHandleFreeCondition(const HandleBase& handle)
{
    return Ptr<MTQACondition>(new (std::nothrow) HandleFreeCondition(handle, MTQueuedActionQueue::GetSecondary()));
}
