// The skeleton hand-off of the frame: the mesh render object starts its skeleton update before
// culling (a partial pose when it was not drawn in a main view last frame) and, after culling,
// the full pose only when some view needs it. The jobs it starts join the frame's list, which the
// frame waits for before culling and before rendering.

#include "core/jobs/Job.h"
#include "core/jobs/JobHandleBase.h"
#include "core/jobs/JobScheduler.h"
#include "mesh/RenderObject_Mesh.h"
#include "scene/render/RenderJobBatch.h"

namespace
{
bool RunsSkeletonJobsAsync()
{
    JobScheduler* scheduler = JobScheduler::Get();
    return scheduler != nullptr && scheduler->GetGroupCount() > 1;
}

void AddSkeletonJob(void* pJob, RenderJobHandleList& jobs, LinearHeap& heap)
{
    if (pJob == nullptr)
        return;
    const JobHandleBase handle(static_cast<Job*>(pJob));
    if (jobs.Add(heap, handle))
        return;
    // No room to keep the handle: the frame could not wait for it, so wait here.
    if (JobScheduler* scheduler = JobScheduler::Get())
        scheduler->Wait(handle);
}
} // namespace

void RenderObject_Mesh::UpdateSkeleton(RenderJobHandleList& jobs, LinearHeap& heap, bool secondPass, bool hasViews)
{
    if (!secondPass)
    {
        _UpdateSkeletonAnimation(!mbDrawnInMainView, RunsSkeletonJobsAsync(), heap);
        AddSkeletonJob(mpSkeletonJob, jobs, heap);
        return;
    }
    if (mbDrawnInMainView || !hasViews)
        return;
    _UpdateSkeletonAnimation(false, RunsSkeletonJobsAsync(), heap);
    AddSkeletonJob(mpSkeletonJob, jobs, heap);
}
