#pragma once

// The concrete particle bucket of feature mask N (0 to 31): its entries in the layout of N, its
// vertex declaration, and the per-frame operation. One class per mask keeps every per-particle loop
// free of feature tests. The bodies live in ParticleBucketImpl.inl, compiled once for all 32 masks
// by the ParticleBucketInstantiations units; everything else sees only these declarations.

#include "particles/ParticleBucket.h"
#include "particles/ParticleEntry.h"
#include "particles/ParticleEntryStore.h"

template <int N>
class ParticleBucketImpl final : public ParticleBucket
{
    static_assert(N >= 0 && N < 32, "a feature mask has five bits");

public:
    using ParticleEntry = typename ParticleEntryLayoutOf<N>::Type;
    static constexpr int32_t kMask = N;

    // Appends the declaration of N and the point flag and hashes it.
    ParticleBucketImpl(Scene* pScene, bool pointFlag);
    // Releases every entry's state reference (ascending), frees the entries, then the base.
    ~ParticleBucketImpl() override;

    // Empty: adds the frame time to the idle time. Otherwise asks UpdateParticleBucket and drops
    // every particle when it answers false.
    void Render(const ParticleRenderViews* pViews, void* pUnused, RenderFrame* pFrame) override;
    void Update(const ParticleRenderViews* pViews, void* pUnused, RenderFrame* pFrame)
    {
        Render(pViews, pUnused, pFrame);
    }

    bool GetNearestParticle(float t, Vector3& position, Vector3& direction) override;
    bool GetInterpolatedParticle(float t, Vector3& position, Vector3& direction) override;

    int32_t GetFeatureMask() const override { return N; }
    int32_t GetParticleCount() const override { return mEntries.GetSize(); }
    void RemoveAllParticles() override { mEntries.Truncate(0); }

    ParticleEntryStore<ParticleEntry> mEntries;
};

#define PARTICLE_BUCKET_MASKS(X)                                                                                     \
    X(0)                                                                                                             \
    X(1)                                                                                                             \
    X(2)                                                                                                             \
    X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18) X(19) X(20) X(21) X(22) \
        X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31)
#define PARTICLE_BUCKET_EXTERN(N) extern template class ParticleBucketImpl<N>;
PARTICLE_BUCKET_MASKS(PARTICLE_BUCKET_EXTERN)
#undef PARTICLE_BUCKET_EXTERN
