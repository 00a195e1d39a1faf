// Dialog packages: a dialog (or the start-node chain it starts with) queues the resources it needs
// inside a window after its start time, each at the time it is first needed. A dialog accepted
// among the last five is not queued again.

#include "resources/preload/PreloadPackage.h"

#include "address/ResourceAddress.h"
#include "core/jobs/JobScheduler.h"
#include "meta/MetaClassDescription.h"
#include "resources/AsyncLoadQueue.h"
#include "resources/HandleBase.h"
#include "resources/HandleObjectInfo.h"
#include "resources/preload/PreloadPackageClock.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <new>

namespace
{
using Dialog = PreloadPackage::RuntimeDataDialog;

// Newest first, at most PreloadPackage::kRecentDialogs.
std::mutex gRecentLock;
std::deque<DlgObjID> gRecentDialogs;

struct DialogRequest
{
    DlgObjID mLookUp;
    DlgObjID mRemembered;
    float mTimeOffset = 0.0f;
    float mWindow = 0.0f;
    float mStartTime = 0.0f;
    int32_t mBatchCount = 0;
    bool mbFromStart = false;
    bool mbWait = false;
    bool mbSceneClock = false;
};

struct DialogPass
{
    const Dialog* mpPackage;
    DialogRequest mRequest;
    int32_t mVectorIndex;
    PreloadClock mClock;
    HandleObjectInfo* mpLockedRecord = nullptr;
};

bool IsRecent(const DlgObjID& id)
{
    std::lock_guard<std::mutex> lock(gRecentLock);
    return std::find(gRecentDialogs.begin(), gRecentDialogs.end(), id) != gRecentDialogs.end();
}

void Remember(const DlgObjID& id)
{
    std::lock_guard<std::mutex> lock(gRecentLock);
    gRecentDialogs.push_front(id);
    if (gRecentDialogs.size() > PreloadPackage::kRecentDialogs)
        gRecentDialogs.pop_back();
}

void RunDialogPass(const DialogPass& pass)
{
    AsyncLoadQueue* queue = AsyncLoadQueue::Get();
    if (queue == nullptr)
        return;
    const DialogRequest& request = pass.mRequest;
    const DCArray<Dialog::DialogResourceInfo>& entries =
        pass.mpPackage->mDialogResourceVectors[pass.mVectorIndex].mVector;
    AsyncPreloadList list;
    list.mClockId = pass.mClock.mClockId;
    list.mTimeBase = pass.mClock.mTime;
    // A chain request that does not wait starts at the first resource needed at or after the start
    // time (the entries are sorted by their earliest time).
    int32_t first = 0;
    if (!request.mbFromStart && !request.mbWait)
    {
        int32_t low = 0;
        int32_t high = entries.GetSize();
        while (low < high)
        {
            const int32_t middle = low + (high - low) / 2;
            if (entries[middle].mResourceSeenTimes.mfEarliest < request.mStartTime)
                low = middle + 1;
            else
                high = middle;
        }
        first = low;
    }
    const int32_t priority = request.mbSceneClock || request.mbWait ? 0 : -1;
    for (int32_t i = first; i < entries.GetSize(); ++i)
    {
        const Dialog::DialogResourceInfo& entry = entries[i];
        MetaClassDescription* type = FindMetaClassDescription(entry.mResourceKey.mMetaClassDescriptionCrc);
        if (type == nullptr)
            continue;
        const PreloadPackage::ResourceSeenTimes& seen = entry.mResourceSeenTimes;
        // Times that are no numbers name no moment to load at: the entry counts as no resource.
        if (!std::isfinite(seen.mfEarliest) || !std::isfinite(seen.mfLatest))
            continue;
        if (request.mWindow > 0.0f && seen.mfEarliest > request.mStartTime + request.mWindow)
            break;
        if (request.mStartTime > seen.mfLatest)
            continue;
        const float timeOffset = std::max(0.0f, seen.mfEarliest - request.mStartTime + request.mTimeOffset);
        const float deadlineOffset =
            request.mbSceneClock ? std::max(0.0f, seen.mfLatest - request.mStartTime + request.mTimeOffset) : -1.0f;
        queue->QueuePreloadResource(list, ResourceAddress(entry.mResourceKey.mResourceName), type, priority, timeOffset,
                                    deadlineOffset, request.mBatchCount, false, request.mbWait);
    }
    queue->Kick();
    if (request.mbWait)
        queue->WaitForHandles(list.mHandles);
}

void DialogJob(void* data)
{
    auto* pass = static_cast<DialogPass*>(data);
    RunDialogPass(*pass);
    if (pass->mpLockedRecord != nullptr)
    {
        pass->mpLockedRecord->ModifyLockCount(-1);
        pass->mpLockedRecord->ModifyRefCount(-1);
    }
    delete pass;
}

// True when the request was accepted (queued, or its dialog was preloaded recently).
bool QueueDialogRequest(const Dialog& package, const DialogRequest& request)
{
    if (IsRecent(request.mRemembered))
        return true;
    int32_t index = -1;
    for (int32_t i = 0; i < package.mDialogResourceVectors.GetSize(); ++i)
        if (package.mDialogResourceVectors[i].mID == request.mLookUp)
        {
            index = i;
            break;
        }
    if (index < 0)
        return false;
    DialogPass pass{&package, request, index, request.mbSceneClock ? SceneOrCacheClock() : CacheClock()};
    JobScheduler* scheduler = JobScheduler::Get();
    // A job reads the package after this returns, so only a package whose record it can lock (one
    // held by a loaded dialog) is passed to one; any other is read here.
    const bool lockable = package.mpHandleObjectInfo != nullptr;
    DialogPass* job =
        request.mbWait || scheduler == nullptr || !lockable ? nullptr : new (std::nothrow) DialogPass(pass);
    if (job == nullptr)
    {
        RunDialogPass(pass);
    }
    else
    {
        package.mpHandleObjectInfo->ModifyRefCount(1);
        package.mpHandleObjectInfo->ModifyLockCount(1);
        job->mpLockedRecord = package.mpHandleObjectInfo;
        JobHandleBase handle = scheduler->EnqueueFunction(&DialogJob, job, 1, JobKey{}, 0);
        if (handle.IsEmpty())
            DialogJob(job);
    }
    Remember(request.mRemembered);
    return true;
}
} // namespace

void PreloadPackage::ClearRecentDialogs()
{
    std::lock_guard<std::mutex> lock(gRecentLock);
    gRecentDialogs.clear();
}

// The fifth flag is copied by callers but read by no step.
void PreloadPackage::RuntimeDataDialog::PreloadDialog(const DlgObjID& id, float timeOffset, float window,
                                                      int32_t batchCount, bool, bool wait, bool sceneClock)
{
    const DlgObjIdAndStartNodeOffset* start = nullptr;
    for (int32_t i = 0; i < mStartNodeOffsets.GetSize(); ++i)
        if (mStartNodeOffsets[i].mID == id)
        {
            start = &mStartNodeOffsets[i];
            break;
        }
    if (start != nullptr)
        window += start->mOffset.mfMinDurationToPreload;
    DialogRequest request;
    request.mLookUp = id;
    request.mRemembered = id;
    request.mTimeOffset = timeOffset;
    request.mWindow = window;
    request.mBatchCount = batchCount;
    request.mbFromStart = true;
    request.mbWait = wait;
    request.mbSceneClock = sceneClock;
    if (QueueDialogRequest(*this, request) || start == nullptr)
        return;
    request.mLookUp = start->mOffset.mStartNodeChain;
    request.mStartTime = start->mOffset.fStartTimeSeconds;
    request.mbFromStart = false;
    QueueDialogRequest(*this, request);
}
