// The skeleton hand-off of the frame: the mesh render object starts its skeleton update before
// culling (a partial pose when it was not drawn in a main view last frame) and, after culling,
// the full pose only when some view needs it. The jobs it starts join the frame's list, which the
// frame waits for before culling and before rendering.

#include "core/jobs/Job.h"
#include "core/jobs/JobHandleBase.h"
#include "core/jobs/JobScheduler.h"
#include "mesh/MeshViewContext.h"
#include "mesh/RenderObject_Mesh.h"
#include "render/D3DMesh.h"
#include "scene/agent/Agent.h"
#include "scene/render/RenderJobBatch.h"
#include "skeleton/SkeletonInstance.h"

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

void RenderObject_Mesh::ChooseSkeletonLODs(SkeletonInstance& skeleton, const MeshLODProjection& projection)
{
    // A skeleton borrowed from another agent keeps this agent's requests apart, under the name of
    // the agent's runtime properties.
    const Symbol request =
        skeleton.GetSourceInstance() != nullptr && mpAgent ? mpAgent->mhRuntimeProps.GetObjectName() : Symbol();
    const int32_t count = mMeshInstanceList.GetSize();
    skeleton.SetJointRequestRowCount(request, count);
    const float lodScale = mLODScale * GetGlobalLODScale();
    static const DCArray<Symbol> kNoBones;
    for (int32_t i = 0; i < count; ++i)
    {
        D3DMesh* mesh = mMeshInstanceList[i].mhD3DMesh.GetObject();
        if (mesh == nullptr)
            continue;
        const QXMeshData& data = mesh->mMeshData;
        const int32_t lod = ChooseSkeletonMeshLOD(data, projection, lodScale, mLODBias);
        // Too small to be drawn: no bone list of a level, so every joint stays as it is.
        if (lod < 0)
            skeleton.SetJointRequestRow(request, i, -1, kNoBones);
        else
            skeleton.SetJointRequestRow(request, i, lod, data.mLODs[lod].mBones);
    }
    skeleton.ActivatePendingJoints();
}
