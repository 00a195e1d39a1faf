#include "particles/ParticleBucketUpdate.h"

#include <cmath>

#include "core/jobs/JobScheduler.h"
#include "core/memory/LinearHeap.h"
#include "core/thread/FrameTimer.h"
#include "particles/ParticleBucket.h"
#include "particles/ParticleDrawSubmit.h"
#include "particles/ParticleGeometryJobParams.h"
#include "particles/ParticleManager.h"
#include "particles/ParticleRenderViews.h"
#include "particles/ParticleSimulationJob.h"
#include "scene/Scene.h"
#include "scene/light/QXLightEnvGroupInstance.h"
#include "scene/render/RenderJobBatch.h"

namespace
{

UpdateParticleBucketFunction gUpdateParticleBucket = &UpdateParticleBucketForFrame;

// The simulation job runs here when no scheduler takes it, so that its count still ends.
void QueueSimulationJob(ParticleJobFunction simulate, ParticleSimulationJobParams* pParams)
{
    pParams->mpJobCounter->Begin();
    JobHandleBase handle;
    if (JobScheduler* scheduler = JobScheduler::Get())
        handle = scheduler->EnqueueFunction(simulate, pParams, 1, JobKey{0, FrameTimer::GetGameClock(), 0}, 0);
    if (handle.IsEmpty())
        simulate(pParams);
    handle.Release();
}

// A lit bucket's assignment chooses its environment lights around the sphere of its bounds; bounds
// that are not finite leave the last choice as it was.
void AssignBucketLights(ParticleBucket& bucket, const ParticleRenderViews& views)
{
    QXLightEnvGroupInstance* assignment = bucket.mpLightEnvAssignment.get();
    if (assignment == nullptr || views.mpLightFrameData == nullptr || views.mpUpdates == nullptr)
        return;
    const ParticleEmitterState* local = bucket.mKey.mpLocalSpaceState;
    LightEnvObjectQuery query;
    query.mSphere = ParticleBoundsSphere(bucket.mBounds, local != nullptr ? &local->mWorldMatrix : nullptr);
    const Vector3& c = query.mSphere.mCenter;
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(query.mSphere.mRadius))
        return;
    assignment->Update(*views.mpLightFrameData, *views.mpUpdates, query);
}

} // namespace

Sphere ParticleBoundsSphere(const BoundingBox& bounds, const Matrix4* pLocalToWorld)
{
    Vector3 center = (bounds.mMin + bounds.mMax) * 0.5f;
    const Vector3 diagonal = bounds.mMax - bounds.mMin;
    if (pLocalToWorld != nullptr)
        center = center * *pLocalToWorld;
    return Sphere(center, 0.5f * diagonal.Length());
}

void SetUpdateParticleBucket(UpdateParticleBucketFunction driver)
{
    gUpdateParticleBucket = driver != nullptr ? driver : &UpdateParticleBucketForFrame;
}

bool UpdateParticleBucket(ParticleBucket* pBucket, const ParticleRenderViews* pViews, RenderFrame* pFrame,
                          int32_t particleCount, ParticleJobFunction simulate, ParticleJobFunction buildGeometry)
{
    return gUpdateParticleBucket(pBucket, pViews, pFrame, particleCount, simulate, buildGeometry);
}

bool UpdateParticleBucketForFrame(ParticleBucket* pBucket, const ParticleRenderViews* pViews, RenderFrame*,
                                  int32_t particleCount, ParticleJobFunction simulate,
                                  ParticleJobFunction buildGeometry)
{
    if (pBucket == nullptr)
        return false;
    if (pBucket->mpManager != nullptr && pBucket->mpManager->GetLODLevel() != pBucket->mKey.miLODLevel)
        return false;
    // Without a frame to draw into there is nothing to schedule; the particles stay.
    if (pViews == nullptr || pViews->mpJobBatch == nullptr || pViews->mpHeap == nullptr || simulate == nullptr)
        return true;

    LinearHeap& heap = *pViews->mpHeap;
    ParticleDrawPlan plan;
    if (!PlanParticleDraws(*pBucket, *pViews, particleCount, plan))
        return false;
    AssignBucketLights(*pBucket, *pViews);

    auto* pParams = heap.New<ParticleSimulationJobParams>(8);
    if (pParams == nullptr)
        return true;
    RenderJobBatch& batch = *pViews->mpJobBatch;
    const Scene* scene = pBucket->mpScene;
    pParams->mpBucket = pBucket;
    pParams->mpJobCounter = &batch.GetJobs();
    pParams->mTimeStep =
        ParticleSimulationTimeStep(scene == nullptr || scene->IsActive(),
                                   scene != nullptr ? scene->GetTimeScale() : 1.0f, FrameTimer::GetFrameDelta());
    pParams->mpGeometryJob = buildGeometry;
    pParams->miGeometryJobCount = plan.mCount;
    pParams->mpGeometryJobs = plan.mpJobs;
    for (int32_t k = 0; k < plan.mCount; ++k)
        if (plan.mpJobs[k] != nullptr)
            plan.mpJobs[k]->mpJobCounter = &batch.GetJobs();
    QueueSimulationJob(simulate, pParams);
    return true;
}
