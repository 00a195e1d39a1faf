#pragma once

// A main-thread action's wait for a load: true once the handle's record has no pending
// asynchronous request (an empty handle has none).

#include "core/jobs/MTQACondition.h"
#include "resources/HandleBase.h"

class AsyncLoadingOfHandleComplete : public MTQACondition
{
public:
    explicit AsyncLoadingOfHandleComplete(const HandleBase& handle) : mHandle(handle) {}
    bool Test() override;

private:
    HandleBase mHandle;
};

// Null when out of memory.
Ptr<MTQACondition> MakeAsyncLoadingOfHandleCompleteCondition(const HandleBase& handle);
