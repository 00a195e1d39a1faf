// The bodies of ParticleBucketImpl<N>, included only by the instantiation units
// (ParticleBucketInstantiations*.cpp), each of which instantiates four masks.

#include "particles/ParticleBucketImpl.h"

#include "core/thread/FrameTimer.h"
#include "particles/ParticleBucketGeometry.inl"
#include "particles/ParticleBucketUpdate.h"
#include "particles/ParticleBucketSpawn.inl"
#include "particles/ParticleSimulation.inl"
#include "particles/ParticleEntryArray.inl"
#include "particles/ParticleEntryQueries.h"

template <int N>
ParticleBucketImpl<N>::ParticleBucketImpl(Scene* pScene, bool pointFlag) : ParticleBucket(pScene)
{
    mbPointFlag = pointFlag;
    mVertexDeclaration.Build(N, pointFlag);
}

template <int N>
ParticleBucketImpl<N>::~ParticleBucketImpl()
{
    mEntries.Truncate(0);
}

template <int N>
void ParticleBucketImpl<N>::Render(const ParticleRenderViews* pViews, void*, RenderFrame* pFrame)
{
    // Entries without a state (none the spawn step makes) are never stepped or drawn.
    DropStatelessParticleEntries<N>(mEntries);
    const int32_t count = mEntries.GetSize();
    if (count == 0)
    {
        mIdleTime += FrameTimer::GetFrameDelta();
        return;
    }
    if (!UpdateParticleBucket(this, pViews, pFrame, count, &ParticleBucketImpl<N>::SimulateJob,
                              &ParticleBucketImpl<N>::BuildParticleGeometry))
        mEntries.Truncate(0);
}

template <int N>
bool ParticleBucketImpl<N>::GetNearestParticle(float t, Vector3& position, Vector3& direction)
{
    const ParticleEntryCommon* first = mEntries.GetSize() > 0 ? &mEntries[0] : nullptr;
    return ParticleEntryQueries<sizeof(ParticleEntry)>::Nearest(first, mEntries.GetSize(), t, position, direction);
}

template <int N>
bool ParticleBucketImpl<N>::GetInterpolatedParticle(float t, Vector3& position, Vector3& direction)
{
    const ParticleEntryCommon* first = mEntries.GetSize() > 0 ? &mEntries[0] : nullptr;
    return ParticleEntryQueries<sizeof(ParticleEntry)>::Interpolated(first, mEntries.GetSize(), t, position,
                                                                     direction);
}
