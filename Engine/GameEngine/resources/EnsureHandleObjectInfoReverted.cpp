#include "resources/EnsureHandleObjectInfoReverted.h"

#include "core/jobs/MTQueuedActionQueue.h"
#include "core/thread/ThreadContext.h"

#include <new>

void RevertHandleObjectInfo(const HandleBase& handle)
{
    if (IsMainThread())
    {
        HandleBase(handle).Reload();
        return;
    }
    Ptr<EnsureHandleObjectInfoReverted> action(new (std::nothrow) EnsureHandleObjectInfoReverted(handle));
    if (action)
        QueueMainThreadAction(action.Get());
}
