#pragma once

// A wait condition of a main-thread action: true once the handle's record has no asynchronous load
// request pending. The scene and dialog preloads post their actions behind two of these. A handle
// without a record has nothing pending.

#include "core/jobs/MTQACondition.h"
#include "core/object/Ptr.h"
#include "resources/HandleBase.h"

class AsyncLoadingOfHandleComplete : public MTQACondition
{
public:
    explicit AsyncLoadingOfHandleComplete(const HandleBase& handle);
    bool Test() override;

    HandleBase mHandle;
};

Ptr<MTQACondition> MakeAsyncLoadingOfHandleCompleteCondition(const HandleBase& handle);
