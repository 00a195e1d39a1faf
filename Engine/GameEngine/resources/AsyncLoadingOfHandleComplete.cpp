#include "resources/AsyncLoadingOfHandleComplete.h"

#include <new>

#include "resources/HandleObjectInfo.h"

AsyncLoadingOfHandleComplete::AsyncLoadingOfHandleComplete(const HandleBase& handle) : mHandle(handle)
{
}

bool AsyncLoadingOfHandleComplete::Test()
{
    HandleObjectInfo* record = mHandle.GetHandleObjectInfo();
    return record == nullptr || !record->HasAsyncRequest();
}

Ptr<MTQACondition> MakeAsyncLoadingOfHandleCompleteCondition(const HandleBase& handle)
{
    return Ptr<MTQACondition>(new (std::nothrow) AsyncLoadingOfHandleComplete(handle));
}
