#include "resources/async/AsyncLoadingOfHandleComplete.h"

#include "resources/HandleObjectInfo.h"

#include <new>

bool AsyncLoadingOfHandleComplete::Test()
{
    const HandleObjectInfo* record = mHandle.GetHandleObjectInfo();
    return record == nullptr || !record->HasAsyncRequest();
}

Ptr<MTQACondition> MakeAsyncLoadingOfHandleCompleteCondition(const HandleBase& handle)
{
    return Ptr<MTQACondition>(new (std::nothrow) AsyncLoadingOfHandleComplete(handle));
}
