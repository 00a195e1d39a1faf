// Queueing: a new request per record (merged into the pending one on later requests), the reading
// job that creates the object and runs the first serialisation pass, and the record bookkeeping.

#include "resources/AsyncLoadQueue.h"

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "core/jobs/JobScheduler.h"
#include "core/math/SaturatingConvert.h"
#include "core/thread/FrameTimer.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleBase.h"
#include "resources/HandleObjectInfo.h"
#include "resources/async/AsyncLoadQueueState.h"
#include "resources/async/AsyncLoadRequest.h"
#include "streams/DataStreamInfo.h"
#include "streams/MetaStreamSerializeDefault.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace
{
// The request the calling thread is reading, with its meta stream and queue: a record queued from
// inside that read (QueueStream on the same stream, or a handle read from it) becomes its child.
struct ReadingRequest
{
    MetaStream* mpStream = nullptr;
    AsyncLoadRequest* mpRequest = nullptr;
    AsyncLoadQueue* mpQueue = nullptr;
};
thread_local ReadingRequest tReading;

struct ReadingScope
{
    ReadingScope(MetaStream* pStream, AsyncLoadRequest* pRequest, AsyncLoadQueue* pQueue) : mSaved(tReading)
    {
        tReading = ReadingRequest{pStream, pRequest, pQueue};
    }
    ~ReadingScope() { tReading = mSaved; }
    ReadingRequest mSaved;
};

struct ReadJobData
{
    AsyncLoadQueue* mpQueue;
    AsyncLoadRequest* mpRequest;
};

int32_t ReadObject(AsyncLoadQueue* queue, AsyncLoadRequest& request)
{
    if (!request.mpStream)
        return AsyncLoadRequest::eResult_Failed;
    ReadingScope scope(&request.mMetaStream, &request, queue);
    const bool attached = request.mMetaStream.Attach(request.mpStream, eMetaStreamMode_Read, MetaStreamParams());
    request.mpStream = nullptr;
    if (!attached)
        return AsyncLoadRequest::eResult_Failed;
    MetaClassDescription* type = request.mpHandleObjectInfo->GetType();
    request.mpObject = type->New();
    if (request.mpObject == nullptr)
        return AsyncLoadRequest::eResult_OutOfMemory;
    NameNewResourceObject(request.mpObject, type, request.mNameText);
    const int32_t result = PerformMetaOperation(request.mpObject, type, nullptr, eMetaOpId_Serialize,
                                                &MetaOperation_SerializeDefault, &request.mMetaStream);
    if (result == eMetaOp_Succeed)
        return AsyncLoadRequest::eResult_Read;
    return result == AsyncLoadRequest::eResult_OutOfMemory ? AsyncLoadRequest::eResult_OutOfMemory
                                                           : AsyncLoadRequest::eResult_Failed;
}

void RunRead(AsyncLoadQueue* queue, AsyncLoadRequest* request)
{
    request->mResult = ReadObject(queue, *request);
    AsyncLoadReleaseDependent(*queue->mpState, request, true);
}

void ReadJob(void* data)
{
    auto* job = static_cast<ReadJobData*>(data);
    AsyncLoadQueue* queue = job->mpQueue;
    AsyncLoadRequest* request = job->mpRequest;
    delete job;
    RunRead(queue, request);
}

int32_t PriorityClassOf(int32_t priority)
{
    return std::clamp(priority, -1, 1) + 1;
}

bool IsNaN(float value)
{
    return std::isnan(value);
}
} // namespace

void HandleObjectInfo::NoteRequest(int32_t batchCount, float time, float deadline, int32_t requestIndex)
{
    const int32_t batch =
        SaturatingFloatToInt32(static_cast<double>(smCurrentPreloadBatch.load(std::memory_order_relaxed)) + batchCount);
    mPreloadBatch = std::max(mPreloadBatch, batch);
    if (time != 0.0f && !IsNaN(time))
    {
        if (mRequestedLoadTime == 0.0f || IsNaN(mRequestedLoadTime) || !(mRequestedLoadTime < time))
            mRequestedLoadTime = time;
    }
    mLoadDeadline = deadline;
    mRequestIndex = requestIndex;
}

bool AsyncLoadQueue::CanQueue(const HandleObjectInfo* pRecord)
{
    if (pRecord == nullptr || pRecord == HandleObjectInfo::GetSharedEmptyRecord())
        return false;
    if (pRecord->GetObject() != nullptr || pRecord->GetName().IsEmpty())
        return false;
    return (pRecord->mFlags & (HandleObjectInfo::eFlag_LoadFailed | HandleObjectInfo::eFlag_CacheRecord)) == 0;
}

bool QueueAsyncLoad(AsyncLoadQueue* pQueue, AsyncLoadRequest* pParent, HandleObjectInfo* pRecord, int32_t priority,
                    float time, float deadline, int32_t batchCount, int32_t requestIndex)
{
    if (pQueue == nullptr || !AsyncLoadQueue::CanQueue(pRecord) || pRecord->GetType() == nullptr)
        return false;
    // A record without a location of its own is looked up by name; without any, the request
    // still runs and leaves the record load-failed.
    Ptr<ResourceConcreteLocation> location = pRecord->GetLocation();
    if (!location)
        location = ResourceFindLocation(pRecord->GetName());
    if (location)
        location->Enable();

    AsyncLoadQueueState& state = *pQueue->mpState;
    AsyncLoadRequest* created = nullptr;
    {
        AsyncLoadQueueLock lock(state);
        if (pParent != nullptr)
            time = std::min(time, pParent->mTime - 0.001f);
        if (deadline == -1.0f)
            deadline = 0.0f;
        AsyncLoadRequest* request = pRecord->mpAsyncRequest;
        if (request != nullptr)
        {
            pRecord->NoteRequest(batchCount, time, deadline, requestIndex);
            if (time < request->mTime || priority > request->mPriority)
            {
                request->mTime = std::min(request->mTime, time);
                request->mPriority = std::max(request->mPriority, priority);
                if (JobScheduler* scheduler = JobScheduler::Get(); scheduler != nullptr && !request->mJob.IsEmpty())
                    scheduler->RaisePriority(request->mJob, request->mPriority, request->mTime);
            }
        }
        else
        {
            request = new (std::nothrow) AsyncLoadRequest();
            if (request == nullptr)
                return false;
            request->mpHandleObjectInfo = pRecord;
            request->mPriority = priority;
            request->mTime = time;
            request->mSequence = ++state.mSequence;
            pRecord->mpAsyncRequest = request;
            pRecord->ModifyRefCount(1);
            pRecord->NoteRequest(batchCount, time, deadline, requestIndex);
            state.mLive.insert(request);
            created = request;
        }
        // A parent waits only for requests made after its own: waits then always point from older
        // to newer requests and can never form a cycle (two resources that refer to each other).
        if (pParent != nullptr && request->mSequence > pParent->mSequence)
            AsyncLoadAddDependent(request, pParent);
        if (created != nullptr)
        {
            ++state.mPendingCount;
            if (location)
            {
                created->mpStream =
                    location->Open(pRecord->GetName(), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
                created->mNameText = LoadedResourceNameText(location.Get(), pRecord->GetName());
            }
            if (created->mpStream)
            {
                DataStreamInfo info;
                created->mpStream->GetInfo(info, 2);
                created->mOrderingKey = info.mBasePosition;
            }
            JobScheduler* scheduler = JobScheduler::Get();
            auto* data = scheduler != nullptr ? new (std::nothrow) ReadJobData{pQueue, created} : nullptr;
            if (data != nullptr)
            {
                const JobKey key{priority, time, created->mOrderingKey};
                created->mJob = scheduler->EnqueueFunction(&ReadJob, data, PriorityClassOf(priority), key, 0);
                if (!created->mJob.IsEmpty())
                    created = nullptr;
                else
                    delete data;
            }
        }
    }
    // Without workers (or when the job could not be made) the read runs here, outside the lock.
    if (created != nullptr)
        RunRead(pQueue, created);
    return true;
}

bool AsyncLoadQueue::QueueHandle(HandleObjectInfo* pRecord, int32_t priority, float timeOffset, float deadlineOffset,
                                 int32_t batchCount)
{
    MetaClassDescription* type = pRecord != nullptr ? pRecord->GetType() : nullptr;
    if (type == nullptr || (type->mFlags & MetaClassDescription::eFlag_NoAsyncPreload) != 0)
        return false;
    const float now = FrameTimer::GetGameClock();
    const float time = now + timeOffset;
    const float deadline = deadlineOffset == -1.0f ? 0.0f : now + deadlineOffset;
    if (QueueAsyncLoad(this, nullptr, pRecord, priority, time, deadline, batchCount, 0))
        return true;
    if (pRecord->GetObject() != nullptr)
    {
        pRecord->TouchFrame();
        pRecord->NoteRequest(batchCount, time, deadline, 0);
    }
    return false;
}

bool AsyncLoadQueue::QueueHandleCopy(const HandleBase& handle, int32_t priority, float timeOffset, float deadlineOffset,
                                     int32_t batchCount)
{
    return QueueHandle(handle.GetHandleObjectInfo(), priority, timeOffset, deadlineOffset, batchCount);
}

bool AsyncLoadQueue::QueueStream(MetaStream* pStream, HandleObjectInfo* pRecord)
{
    AsyncLoadRequest* parent = pStream != nullptr && tReading.mpStream == pStream ? tReading.mpRequest : nullptr;
    const float never = std::numeric_limits<float>::infinity();
    return QueueAsyncLoad(this, parent, pRecord, -1, never, never, -1, 0);
}

bool AsyncLoadQueue::QueueReadReference(MetaStream* pStream, HandleObjectInfo* pRecord)
{
    const ReadingRequest reading = tReading;
    if (pStream == nullptr || pRecord == nullptr || reading.mpStream != pStream || reading.mpQueue == nullptr)
        return false;
    MetaClassDescription* type = pRecord->GetType();
    if (type == nullptr || (type->mFlags & MetaClassDescription::eFlag_NoAsyncPreload) != 0)
        return false;
    return reading.mpQueue->QueueStream(pStream, pRecord);
}
