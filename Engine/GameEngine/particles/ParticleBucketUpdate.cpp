#include "particles/ParticleBucketUpdate.h"

#include "particles/ParticleBucket.h"
#include "particles/ParticleManager.h"

namespace
{

bool UpdateParticleBucketWithoutFrames(ParticleBucket* pBucket, const ParticleRenderViews*, RenderFrame*, int32_t,
                                       ParticleJobFunction, ParticleJobFunction)
{
    return pBucket->mpManager == nullptr || pBucket->mpManager->GetLODLevel() == pBucket->mKey.miLODLevel;
}

UpdateParticleBucketFunction gUpdateParticleBucket = &UpdateParticleBucketWithoutFrames;

} // namespace

void SetUpdateParticleBucket(UpdateParticleBucketFunction driver)
{
    gUpdateParticleBucket = driver != nullptr ? driver : &UpdateParticleBucketWithoutFrames;
}

bool UpdateParticleBucket(ParticleBucket* pBucket, const ParticleRenderViews* pViews, RenderFrame* pFrame,
                          int32_t particleCount, ParticleJobFunction simulate, ParticleJobFunction buildGeometry)
{
    return gUpdateParticleBucket(pBucket, pViews, pFrame, particleCount, simulate, buildGeometry);
}
