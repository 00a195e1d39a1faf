// Finishing on the main thread: the second serialisation pass and attaching within the per-frame
// budget, waiting for requests, and discarding them at shutdown.

#include "resources/AsyncLoadQueue.h"

#include "core/jobs/JobScheduler.h"
#include "core/thread/FrameTimer.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "os/Sleep.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleBase.h"
#include "resources/HandleObjectInfo.h"
#include "resources/MemoryReclaim.h"
#include "resources/async/AsyncLoadHooks.h"
#include "resources/async/AsyncLoadQueueState.h"
#include "resources/async/AsyncLoadRequest.h"
#include "streams/MetaStreamSerializeDefault.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr uint32_t kHeldFlags = HandleObjectInfo::eFlag_Loaded | HandleObjectInfo::eFlag_Loading;

void PumpWindowMessages()
{
    if (auto pump = GetAsyncLoadHooks().shell.mPumpWindowMessages)
        pump();
}

// The main thread's back-off while it waits: processor pauses, then yields, then zero sleeps,
// then sleeps that grow to maxSleepMs.
void BackOff(int32_t round, bool growing)
{
    if (round < 1000)
        os::CpuPause();
    else if (round < 1010)
        os::YieldThread();
    else if (round < 1020)
        os::SleepMilliseconds(0);
    else if (!growing)
        os::SleepMilliseconds(1);
    else
        os::SleepMilliseconds(std::min<uint32_t>(16, 1u << std::min((round - 1020) / 4, 10)));
}

// Finishes one popped request: attaches what was read or marks the record.
void Finish(AsyncLoadRequest& request)
{
    HandleObjectInfo* record = request.mpHandleObjectInfo;
    MetaClassDescription* type = record->GetType();
    void* object = request.mpObject;
    request.mpObject = nullptr;
    // The record got its object some other way (or is being loaded right now): it keeps that.
    if ((record->mFlags & kHeldFlags) != 0)
    {
        if (object != nullptr)
            RunDeleteObject(object, type);
        return;
    }
    bool attached = false;
    if (request.mResult == AsyncLoadRequest::eResult_Read)
    {
        record->AddFlags(HandleObjectInfo::eFlag_Loading);
        const int32_t result = PerformMetaOperation(object, type, nullptr, eMetaOpId_SerializeComplete,
                                                    &MetaOperation_SerializeCompleteDefault, &request.mMetaStream);
        // Only this request set the loading flag, so only it clears it.
        record->mFlags &= ~static_cast<uint32_t>(HandleObjectInfo::eFlag_Loading);
        if (result == eMetaOp_Succeed)
        {
            record->CompleteAsyncLoad(object, 0);
            attached = true;
        }
    }
    if (attached)
        return;
    if (object != nullptr)
        RunDeleteObject(object, type);
    if (request.mResult == AsyncLoadRequest::eResult_OutOfMemory)
    {
        // The record stays to be loaded on its next access; memory is reclaimed at once.
        HandleLowMemory(0);
        return;
    }
    record->mFlags &= ~static_cast<uint32_t>(HandleObjectInfo::eFlag_LoadOnAccess);
    record->SetLoadFailed();
}
} // namespace

bool AsyncLoadQueue::IsWithinBudget(const AsyncLoadRequest* pRequest, int32_t finished) const
{
    if (finished < 1)
        return true;
    const double slack = static_cast<double>(pRequest->mTime) - static_cast<double>(FrameTimer::GetGameClock());
    if (slack < 1.0)
        return true;
    const double ready = static_cast<double>(mpState->mReadyCount.load(std::memory_order_acquire));
    return static_cast<double>(finished) < ready / (slack * 20.0);
}

void AsyncLoadQueue::UpdateAsyncLoads()
{
    AsyncLoadQueueState& state = *mpState;
    // The ready count (the held request and the heap, changed under the lock) tells an idle frame
    // there is nothing to finish without the lock; a request made ready while this looks is
    // finished by the next update.
    if (state.mReadyCount.load(std::memory_order_acquire) == 0)
        return;
    int32_t finished = 0;
    for (;;)
    {
        AsyncLoadRequest* request = nullptr;
        {
            AsyncLoadQueueLock lock(state);
            request = state.mpNextReady;
            if (request == nullptr || !IsWithinBudget(request, finished))
                return;
            AsyncLoadPopReady(state);
        }
        ++finished;
        if (request->mpHandleObjectInfo != nullptr)
            Finish(*request);
        AsyncLoadQueueLock lock(state);
        AsyncLoadReleaseDependents(state, request);
        AsyncLoadFreeRequest(state, request);
    }
}

void UpdateAsyncLoads(AsyncLoadQueue* pQueue)
{
    if (pQueue != nullptr)
        pQueue->UpdateAsyncLoads();
}

void AsyncLoadQueue::FinishNow(HandleObjectInfo& record)
{
    if (record.mpAsyncRequest == nullptr)
        return;
    {
        AsyncLoadQueueLock lock(*mpState);
        AsyncLoadRequest* request = record.mpAsyncRequest;
        if (request == nullptr)
            return;
        request->mTime = std::min(request->mTime, FrameTimer::GetGameClock());
        request->mPriority = std::max(request->mPriority, 1);
        if (JobScheduler* scheduler = JobScheduler::Get(); scheduler != nullptr && !request->mJob.IsEmpty())
            scheduler->RaisePriority(request->mJob, request->mPriority, request->mTime);
    }
    UpdateAsyncLoads();
    for (int32_t round = 0; record.mpAsyncRequest != nullptr; ++round)
    {
        PumpWindowMessages();
        BackOff(round, false);
        UpdateAsyncLoads();
    }
}

void AsyncLoadQueue::WaitForHandles(const std::vector<HandleBase>& handles)
{
    std::unique_ptr<AsyncLoadRequest> waiter(new (std::nothrow) AsyncLoadRequest());
    if (waiter == nullptr)
        return;
    for (const HandleBase& handle : handles)
    {
        HandleObjectInfo* record = handle.GetHandleObjectInfo();
        if (record == nullptr)
            continue;
        AsyncLoadQueueLock lock(*mpState);
        if (record->mpAsyncRequest != nullptr)
            AsyncLoadAddDependent(record->mpAsyncRequest, waiter.get());
    }
    for (int32_t round = 0; waiter->mWaitCount.load(std::memory_order_acquire) != 1; ++round)
    {
        UpdateAsyncLoads();
        PumpWindowMessages();
        BackOff(round, true);
    }
    // What was waited for is about to be used: textures among it stay resident from this frame on.
    if (auto requestResident = GetAsyncLoadHooks().render.mRequestResident)
        for (const HandleBase& handle : handles)
            requestResident(handle);
    if (auto wait = GetAsyncLoadHooks().sound.mWaitForSoundPreloads)
        wait();
    UpdateAsyncLoads();
}

void AsyncLoadQueue::DiscardAll()
{
    AsyncLoadQueueState& state = *mpState;
    auto discardReady = [&state]() {
        while (AsyncLoadRequest* request = state.mpNextReady)
        {
            AsyncLoadPopReady(state);
            if (request->mpObject != nullptr && request->mpHandleObjectInfo != nullptr)
                RunDeleteObject(request->mpObject, request->mpHandleObjectInfo->GetType());
            AsyncLoadReleaseDependents(state, request);
            AsyncLoadFreeRequest(state, request);
        }
    };
    for (;;)
    {
        {
            AsyncLoadQueueLock lock(state);
            discardReady();
            // Without workers no job can finish any more: the rest is freed below.
            if (state.mPendingCount == 0 || JobScheduler::Get() == nullptr)
                break;
        }
        os::SleepMilliseconds(50);
    }
    AsyncLoadQueueLock lock(state);
    while (!state.mLive.empty())
    {
        AsyncLoadRequest* request = *state.mLive.begin();
        if (request->mpObject != nullptr)
            RunDeleteObject(request->mpObject, request->mpHandleObjectInfo->GetType());
        AsyncLoadFreeRequest(state, request);
    }
    state.mPendingCount = 0;
    state.mReadyHeap.clear();
    state.mpNextReady = nullptr;
    state.mReadyCount.store(0, std::memory_order_release);
}
