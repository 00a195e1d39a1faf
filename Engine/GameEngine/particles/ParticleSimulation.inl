// The simulation step of ParticleBucketImpl<N> (SimulateParticles and ApplyConstraint), included
// by particles/ParticleBucketImpl.inl. One body serves every mask: bit 2 picks how the rotation
// advances; the stages of ParticleSimStages.h touch only what every layout has.

#include "particles/ParticleBucketImpl.h"

#include <atomic>
#include <cstring>

#include "core/jobs/JobCounter.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/ThreadTempAlloc.h"
#include "core/thread/FrameTimer.h"
#include "particles/ParticleAffectorGroup.h"
#include "particles/ParticleAffectorSpace.h"
#include "particles/ParticleConstraint.h"
#include "particles/ParticleGeometryJobParams.h"
#include "particles/ParticleSimStages.h"
#include "particles/ParticleSimulationJob.h"

template <int N>
bool ParticleBucketImpl<N>::ApplyConstraint(float dt)
{
    return ApplyParticleConstraint(mEntries.mSize > 0 ? mEntries.mpStorage : nullptr, mEntries.mSize,
                                   sizeof(ParticleEntry), dt);
}

template <int N>
void ParticleBucketImpl<N>::SimulateParticles(float dt)
{
    using namespace ParticleSim;
    constexpr bool kOriented = (N & eParticleFeature_Rotation3D) != 0;

    FrameTempScope scratch;
    ParticleAffectorArrays arrays;
    uint32_t* counters = nullptr;
    ParticleEmitterState* const pLocalSpace = mKey.mpLocalSpaceState.Get();
    if (mpAffectorGroup != nullptr)
    {
        mpAffectorGroup->GetSimulationParams(arrays);
        // Without room for the working counters each kill plane recounts its counter's earlier hits.
        if (arrays.miKillCounterCount != 0)
            counters = static_cast<uint32_t*>(
                scratch.Allocate(sizeof(uint32_t) * static_cast<size_t>(arrays.miKillCounterCount), 4));
        if (pLocalSpace != nullptr)
            TransformAffectorsToEmitterSpace(arrays, *pLocalSpace);
    }
    const size_t counterBytes = sizeof(uint32_t) * static_cast<size_t>(arrays.miKillCounterCount);
    const bool worldSpace = pLocalSpace == nullptr;

    // The bounds start empty, or at the point the bucket's emitter lerps toward its target.
    Bounds bounds;
    if (const ParticleEmitterState* pOwn = mKey.mpEmitterState.Get())
    {
        Vector3 emitterPoint;
        if (pOwn->mpEmitter != nullptr)
            emitterPoint = worldSpace ? pOwn->mWorldPosition : pOwn->mLocalPosition;
        const Vector3 target = pOwn->mbHasTargetPosition ? pOwn->mTargetPosition : emitterPoint;
        const float lerp = pOwn->mTargetRenderLerp;
        if (lerp > 0.0f)
            bounds.IncludePoint(Vector3((target.x - emitterPoint.x) * lerp + emitterPoint.x,
                                        (target.y - emitterPoint.y) * lerp + emitterPoint.y,
                                        (target.z - emitterPoint.z) * lerp + emitterPoint.z));
    }

    const ParticleEmitterState* pSettingsOf = nullptr;
    EmitterSettings state;
    for (int32_t i = 0; i < mEntries.mSize;)
    {
        ParticleEntry& entry = mEntries.mpStorage[i];
        ParticleEmitterState* const pState = entry.mpEmitterState.Get();
        bool alive = pState != nullptr; // a stateless entry cannot be stepped: it goes
        if (alive)
        {
            if (pState != pSettingsOf)
            {
                state.Read(*pState);
                pSettingsOf = pState;
            }
            if (state.mbKillAll)
                entry.mAge = entry.mLife;
            Turn turn{&state, state.mTimeScale * dt, 0.0f, state.mLifeUpdate > 0.0f};
            entry.mAge = (turn.mbMortal ? state.mLifeUpdate * turn.mW : turn.mW) + entry.mAge;
            if (!(entry.mLife > entry.mAge) && (turn.mbMortal || state.mbKillAll))
                alive = false;
            else
            {
                if (counters != nullptr)
                    std::memcpy(counters, arrays.mpKillCounters, counterBytes);
                Vector3 acceleration = arrays.mForce * state.mGlobalForce;
                // Each stage is entered only when its array is not empty: most buckets have no
                // affectors, and the stages are too large to be inlined into the loop.
                alive = (arrays.miKillPlaneCount == 0 || KillPlanes(arrays, counters, entry, turn)) &&
                        (arrays.miCollisionPlaneCount == 0 || CollisionPlanes(arrays, entry, turn)) &&
                        (arrays.miCollisionBoxCount == 0 || CollisionBoxes(arrays, entry, turn)) &&
                        (arrays.miCollisionSphereCount == 0 || CollisionSpheres(arrays, entry, turn)) &&
                        (arrays.miCollisionEllipsoidCount == 0 || CollisionEllipsoids(arrays, entry, turn)) &&
                        (arrays.miCollisionCylinderCount == 0 || CollisionCylinders(arrays, entry, turn)) &&
                        (arrays.miAttractorCount == 0 || Attractors(arrays, entry, turn, acceleration));
                if (alive)
                {
                    Move(entry, turn, acceleration, worldSpace);
                    if constexpr (kOriented)
                        entry.IntegrateRotation(turn.mW);
                    else
                        entry.mRotation = turn.mW * entry.mRotationSpeed + entry.mRotation;
                    Twist(entry);
                    bounds.IncludeParticle(entry, state);
                }
            }
            if (!alive)
                std::atomic_ref<int32_t>(pState->miLiveCount).fetch_sub(1, std::memory_order_relaxed);
        }
        if (alive)
        {
            ++i;
            continue;
        }
        // The last entry takes the place (itself when it is the one going), its old slot gives its
        // reference back, and the moved particle is stepped next.
        entry = mEntries.mpStorage[mEntries.mSize - 1];
        mEntries.RemoveLast();
    }

    ApplyConstraint(dt);
    mBounds.mMin = Vector3(bounds.mMin[0], bounds.mMin[1], bounds.mMin[2]);
    mBounds.mMax = Vector3(bounds.mMax[0], bounds.mMax[1], bounds.mMax[2]);
}

template <int N>
void ParticleBucketImpl<N>::SimulateJob(void* pParams)
{
    const auto& params = *static_cast<const ParticleSimulationJobParams*>(pParams);
    auto& bucket = *static_cast<ParticleBucketImpl*>(params.mpBucket);
    // Not positive (NaN included): the particles stay as they are but are still drawn.
    if (params.mTimeStep > 0.0f)
        bucket.SimulateParticles(params.mTimeStep);
    if (params.miGeometryJobCount > 0 && bucket.mEntries.mSize > 0 && params.mpGeometryJob != nullptr)
    {
        JobScheduler* pScheduler = JobScheduler::Get();
        for (int32_t k = 0; k < params.miGeometryJobCount; ++k)
        {
            ParticleGeometryJobParams* pRecord = params.mpGeometryJobs[k];
            if (pRecord == nullptr)
                continue;
            if (pRecord->mpJobCounter != nullptr)
                pRecord->mpJobCounter->Begin();
            const JobKey key{0, FrameTimer::GetGameClock(), 0};
            JobHandleBase handle;
            if (pScheduler != nullptr)
                handle = pScheduler->EnqueueFunction(params.mpGeometryJob, pRecord, 1, key, 0);
            // A job the scheduler could not take is run here, so that its count still ends.
            if (handle.IsEmpty())
                params.mpGeometryJob(pRecord);
            handle.Release();
        }
    }
    if (params.mpJobCounter != nullptr)
        params.mpJobCounter->End(true);
}
