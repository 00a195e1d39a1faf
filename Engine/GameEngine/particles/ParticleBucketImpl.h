#pragma once

// The concrete particle bucket of feature mask N (0 to 31): its entries in the layout of N, its
// vertex declaration, and the per-frame operation. One class per mask keeps every per-particle loop
// free of feature tests. The bodies live in ParticleBucketImpl.inl, compiled once for all 32 masks
// by the ParticleBucketInstantiations units; everything else sees only these declarations.

#include "particles/ParticleBucket.h"
#include "particles/ParticleDrawOrder.h"
#include "particles/ParticleEntry.h"
#include "particles/ParticleEntryArray.h"
#include "particles/ParticleVertex.h"

class ParticleProperties;
class ParticleSprite;
struct ParticleGeometryJobParams;

template <int N>
class ParticleBucketImpl final : public ParticleBucket
{
    static_assert(N >= 0 && N < 32, "a feature mask has five bits");

public:
    using ParticleEntry = ParticleEntryOf<N>;
    static constexpr int32_t kMask = N;

    // Appends the declaration of N and the point flag and hashes it.
    ParticleBucketImpl(Scene* pScene, bool pointFlag);
    // Releases every entry's state reference (ascending), frees the entries, then the base.
    ~ParticleBucketImpl() override;

    using ParticleBucket::Render;
    // Empty: adds the frame time to the idle time. Otherwise asks UpdateParticleBucket and drops
    // every particle when it answers false.
    void Render(const ParticleRenderViews* pViews, void* pUnused, RenderFrame* pFrame) override;
    void Update(const ParticleRenderViews* pViews, void* pUnused, RenderFrame* pFrame)
    {
        Render(pViews, pUnused, pFrame);
    }

    // Appends an entry per record (one growth at most, to the reserve count or the new size) and
    // ages each by its record's initial age; a record without an emitter state makes none.
    void SpawnParticles(const ParticleSpawnRecord* pRecords, int32_t count) override;
    // Drops the entries of one state (every entry for null) by swapping the last entry in, lowering
    // the reserve count and the state's live count once per particle.
    void RemoveEmitterParticles(ParticleEmitterState* pState) override;

    bool GetNearestParticle(float t, Vector3& position, Vector3& direction) override;
    bool GetInterpolatedParticle(float t, Vector3& position, Vector3& direction) override;

    int32_t GetFeatureMask() const override { return N; }
    int32_t GetParticleCount() const override { return mEntries.GetSize(); }
    void RemoveAllParticles() override { mEntries.Truncate(0); }

    // --- Simulation (ParticleSimulation.inl) --------------------------------------------------
    // One step of dt seconds (positive): ages every particle and removes the dead (the last entry
    // takes a dead one's place and is stepped next), runs the affector group's kill planes,
    // colliders and attractors, moves, drags, turns and twists the living, hands the chain to the
    // constraint and leaves the bounds of the living. Worker thread, with the bucket to itself.
    void SimulateParticles(float dt);
    // The emitter's chain constraint over the entries in index order (see ParticleConstraint.h).
    bool ApplyConstraint(float dt);
    // The simulation job of one frame (pParams: a ParticleSimulationJobParams naming this bucket;
    // see ParticleSimulationJob.h).
    static void SimulateJob(void* pParams);

    // --- Geometry of one view (ParticleBucketGeometry.inl) ------------------------------------
    // The writers draw their turbulence only from the generators they are handed: every view's
    // job seeds copies of its own, so views drawn at the same time never share a sequence.
    using Vertex = ParticleVertex<N>;
    using CornerVertex = ParticleCornerVertex<N>;

    // The draw order of this layout (see ParticleDrawOrder.h).
    static uint32_t BuildDrawOrder(const ParticleGeometryJobParams& params, const ParticleBucketImpl& bucket,
                                   ParticleDrawRecord* pOut, uint32_t count);
    // Fills one vertex record of a particle: sprite frames, colour turbulence (from colorRandom),
    // the angle, the layout's writer and the groups of N.
    static void FillVertices(Vertex& record, const ParticleEntry& entry, const ParticleProperties* pProperties,
                             const ParticleSprite* pSprite, float viewDepth, float animationTime, float stripCoord,
                             RandomGenerator& colorRandom);
    // One ribbon through the listed particles: two vertices per record (corners (0, -1), (0, 1)).
    // Writes nothing with fewer than two records or without the bucket's emitter state.
    static void BuildStripGeometry(const ParticleGeometryJobParams& params, const ParticleBucketImpl& bucket,
                                   CornerVertex* pVertices, const ParticleDrawRecord* pRecords, uint32_t count,
                                   const Vector3& emitterPosition, const Vector3& emitterDirection,
                                   const Vector3& targetPosition, bool stripEndClamp, RandomGenerator& geometryRandom,
                                   RandomGenerator& colorRandom);
    // One ribbon through the listed particles as a Catmull-Rom spline sampled segments + 1 times
    // between neighbours and once on the last: 2((count - 1)(segments + 1) + 1) vertices. Writes
    // nothing with fewer than two records, no emitter state or no segments; more than
    // kMaxParticleStripSegments draw that many.
    static void BuildSegmentedStripGeometry(const ParticleGeometryJobParams& params, const ParticleBucketImpl& bucket,
                                            CornerVertex* pVertices, const ParticleDrawRecord* pRecords, uint32_t count,
                                            const Vector3& emitterPosition, const Vector3& emitterDirection,
                                            const Vector3& targetPosition, bool stripEndClamp, uint32_t segments,
                                            RandomGenerator& geometryRandom, RandomGenerator& colorRandom);
    // The geometry job of one view (pParams: a ParticleGeometryJobParams naming this bucket). It
    // stores its count and then ends the job counter the record names, whatever it drew.
    static void BuildParticleGeometry(void* pParams);
    // The body of the job: the vertices of the view and the count to store.
    static int32_t WriteParticleGeometry(ParticleGeometryJobParams& params);

    DCArray<ParticleEntry> mEntries;
};

// Compiled once, four masks per unit (ParticleBucketInstantiations*.cpp).
extern template class ParticleBucketImpl<0>;
extern template class ParticleBucketImpl<1>;
extern template class ParticleBucketImpl<2>;
extern template class ParticleBucketImpl<3>;
extern template class ParticleBucketImpl<4>;
extern template class ParticleBucketImpl<5>;
extern template class ParticleBucketImpl<6>;
extern template class ParticleBucketImpl<7>;
extern template class ParticleBucketImpl<8>;
extern template class ParticleBucketImpl<9>;
extern template class ParticleBucketImpl<10>;
extern template class ParticleBucketImpl<11>;
extern template class ParticleBucketImpl<12>;
extern template class ParticleBucketImpl<13>;
extern template class ParticleBucketImpl<14>;
extern template class ParticleBucketImpl<15>;
extern template class ParticleBucketImpl<16>;
extern template class ParticleBucketImpl<17>;
extern template class ParticleBucketImpl<18>;
extern template class ParticleBucketImpl<19>;
extern template class ParticleBucketImpl<20>;
extern template class ParticleBucketImpl<21>;
extern template class ParticleBucketImpl<22>;
extern template class ParticleBucketImpl<23>;
extern template class ParticleBucketImpl<24>;
extern template class ParticleBucketImpl<25>;
extern template class ParticleBucketImpl<26>;
extern template class ParticleBucketImpl<27>;
extern template class ParticleBucketImpl<28>;
extern template class ParticleBucketImpl<29>;
extern template class ParticleBucketImpl<30>;
extern template class ParticleBucketImpl<31>;
