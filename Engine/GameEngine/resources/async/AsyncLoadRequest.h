#pragma once

// One pending asynchronous load of a record, owned by the queue. The record points back at it
// while it lives. A waiter (WaitForHandles) is a request without a record.

#include "containers/Set.h"
#include "core/jobs/JobHandleBase.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "streams/DataStream.h"
#include "streams/MetaStream.h"

#include <atomic>
#include <cstdint>

class HandleObjectInfo;

class AsyncLoadRequest
{
public:
    enum Result : int32_t
    {
        eResult_Failed = 0,
        eResult_Read = 1,
        eResult_OutOfMemory = 3,
    };

    HandleObjectInfo* mpHandleObjectInfo = nullptr;
    JobHandleBase mJob;
    Ptr<DataStream> mpStream;
    MetaStream mMetaStream;
    int32_t mPriority = 0;
    float mTime = 0.0f;
    void* mpObject = nullptr;
    // The resource's name text as its location keeps it, given to the object before it is read.
    String mNameText;
    // Requests that wait for this one (parents and waiters); null until the first.
    Set<AsyncLoadRequest*>* mpDependents = nullptr;
    // 1 for the own job plus 1 per child or awaited request; ready at 0.
    std::atomic<int32_t> mWaitCount{1};
    int32_t mResult = eResult_Failed;
    // The reading job's sort key, kept for raising.
    uint64_t mOrderingKey = 0;
    // Creation order; a waiter has 0.
    uint64_t mSequence = 0;
};
