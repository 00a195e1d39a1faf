#pragma once

// The record of one bucket's simulation job for one frame, built by the frame code in memory that
// outlives the frame's wait, and the time step it carries. The job (ParticleBucketImpl<N>::
// SimulateJob) steps the bucket when the step is positive, queues one geometry job per filled view
// slot while the bucket still holds particles (each counted on the slot's counter before it is
// queued), and ends its own count on the frame's counter last, so the counter cannot reach 0 while
// the step runs or a follow-up is queued or running.

#include <cstdint>

#include "particles/ParticleBucketUpdate.h"

class JobCounter;
class ParticleBucket;
struct ParticleGeometryJobParams;

struct ParticleSimulationJobParams
{
    ParticleBucket* mpBucket = nullptr; // a ParticleBucketImpl of the job's own mask
    JobCounter* mpJobCounter = nullptr; // the frame's counter, this job already counted on it
    float mTimeStep = 0.0f;
    ParticleJobFunction mpGeometryJob = nullptr;
    int32_t miGeometryJobCount = 0;
    // One per view that draws the bucket; null where reserving the view's vertices failed.
    ParticleGeometryJobParams* const* mpGeometryJobs = nullptr;
};

// A frame's step: the scene's time scale (0 for a scene that is not active) times the frame time
// step, limited to 1 second first.
inline float ParticleSimulationTimeStep(bool sceneActive, float sceneTimeScale, float frameStep)
{
    const float limited = frameStep - 1.0f >= 0.0f ? 1.0f : frameStep;
    return (sceneActive ? sceneTimeScale : 0.0f) * limited;
}
