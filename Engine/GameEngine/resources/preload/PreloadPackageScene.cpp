// Scene packages: every key whose type is known is queued on the object cache's clock; small
// packages (or waiting callers) on the calling thread, larger ones in a job that keeps the package
// locked until it has run.

#include "resources/preload/PreloadPackage.h"

#include "address/ResourceAddress.h"
#include "core/jobs/JobScheduler.h"
#include "meta/MetaClassDescription.h"
#include "resources/AsyncLoadQueue.h"
#include "resources/HandleBase.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/preload/PreloadPackageClock.h"

#include <atomic>
#include <new>

namespace
{
std::atomic<bool> gSkipRenderResources{false};

struct ScenePass
{
    const PreloadPackage::RuntimeDataScene* mpPackage;
    float mTimeOffset;
    int32_t mBatchCount;
    bool mbWait;
    bool mbSkipRender;
    PreloadClock mClock;
    // The package's record, locked while a job holds the pass.
    HandleObjectInfo* mpLockedRecord = nullptr;
};

void RunScenePass(const ScenePass& pass)
{
    AsyncLoadQueue* queue = AsyncLoadQueue::Get();
    if (queue == nullptr)
        return;
    AsyncPreloadList list;
    list.mClockId = pass.mClock.mClockId;
    list.mTimeBase = pass.mClock.mTime;
    const bool skipRender = pass.mbSkipRender && PreloadPackage::GetSkipRenderResources();
    const int32_t priority = pass.mbWait ? 0 : -1;
    const DCArray<PreloadPackage::ResourceKey>& keys = pass.mpPackage->mResources;
    for (int32_t i = 0; i < keys.GetSize(); ++i)
    {
        const PreloadPackage::ResourceKey& key = keys[i];
        MetaClassDescription* type = FindMetaClassDescription(key.mMetaClassDescriptionCrc);
        if (skipRender)
        {
            // Unknown types are handed on here; the queue ignores them.
            if (type != nullptr && (type->mFlags & MetaClassDescription::eFlag_RenderResource) != 0)
                continue;
        }
        else if (type == nullptr)
        {
            continue;
        }
        queue->QueuePreloadResource(list, ResourceAddress(key.mResourceName), type, priority, pass.mTimeOffset, -1.0f,
                                    pass.mBatchCount, pass.mbWait, false);
    }
    queue->Kick();
    if (pass.mbWait)
        queue->WaitForHandles(list.mHandles);
}

void SceneJob(void* data)
{
    auto* pass = static_cast<ScenePass*>(data);
    RunScenePass(*pass);
    if (pass->mpLockedRecord != nullptr)
    {
        pass->mpLockedRecord->ModifyLockCount(-1);
        pass->mpLockedRecord->ModifyRefCount(-1);
    }
    delete pass;
}
} // namespace

void PreloadPackage::SetSkipRenderResources(bool skip)
{
    gSkipRenderResources.store(skip, std::memory_order_relaxed);
}

bool PreloadPackage::GetSkipRenderResources()
{
    return gSkipRenderResources.load(std::memory_order_relaxed);
}

// The third flag is passed by callers but steers nothing here: the effect packages named like the
// scene package are never asked for from this call.
void PreloadPackage::RuntimeDataScene::Preload(float timeOffset, int32_t batchCount, bool, bool wait, bool skipRender)
{
    ScenePass pass{this, timeOffset, batchCount, wait, skipRender, CacheClock()};
    JobScheduler* scheduler = JobScheduler::Get();
    if (mResources.GetSize() <= kInlineSceneKeys || wait || scheduler == nullptr)
    {
        RunScenePass(pass);
        return;
    }
    auto* job = new (std::nothrow) ScenePass(pass);
    if (job == nullptr)
    {
        RunScenePass(pass);
        return;
    }
    job->mbWait = false;
    if (mpHandleObjectInfo != nullptr)
    {
        mpHandleObjectInfo->ModifyRefCount(1);
        mpHandleObjectInfo->ModifyLockCount(1);
        job->mpLockedRecord = mpHandleObjectInfo;
    }
    JobHandleBase handle = scheduler->EnqueueFunction(&SceneJob, job, 1, JobKey{}, 0);
    if (handle.IsEmpty())
        SceneJob(job);
}
