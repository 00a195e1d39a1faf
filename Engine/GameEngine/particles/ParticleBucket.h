#pragma once

// The abstract particle bucket: a render object that holds the particles of every emitter whose
// bucket key is equal, linked into its scene's ParticleManager list. The concrete class is one of
// the 32 ParticleBucketImpl<N> (particles/ParticleBucketImpl.h), chosen by the feature mask N that
// CreateParticleBucket computes (particles/ParticleBucketFactory.h).
//
// Main thread: construction, destruction, Render, spawning and removal. The bucket's jobs read and
// step its entries only inside the frame window, in which none of those runs.

#include <cstdint>
#include <memory>

#include "core/geometry/BoundingBox.h"
#include "core/math/RandomGenerator.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/object/ListNode.h"
#include "particles/ParticleBucketKey.h"
#include "particles/ParticleVertexDeclaration.h"
#include "scene/render/SceneRenderRecords.h"

class ParticleAffectorGroup;
struct QXLightEnvGroupInstance;
class ParticleManager;
class RenderFrame;
class Scene;
struct ParticleRenderViews;
struct ParticleSpawnRecord;

// The feature bits of a mask N.
enum ParticleFeatureBit : int32_t
{
    eParticleFeature_CpuSampling = 1,
    eParticleFeature_Facing = 2,
    eParticleFeature_Rotation3D = 4,
    eParticleFeature_Strip = 8,
    eParticleFeature_Lit = 16,
};

// Words of the vertex record the writers fill for mask N: 13, plus 4 for facing, 4 for 3D rotation,
// 1 for strips and 1 for lighting.
constexpr int32_t ParticleVertexRecordWords(int32_t mask)
{
    return 13 + ((mask & eParticleFeature_Facing) ? 4 : 0) + ((mask & eParticleFeature_Rotation3D) ? 4 : 0) +
           ((mask & eParticleFeature_Strip) ? 1 : 0) + ((mask & eParticleFeature_Lit) ? 1 : 0);
}

class ParticleBucket : public RenderObjectInterface, public ListNode<ParticleBucket, 0>
{
public:
    using ManagerLink = ListNode<ParticleBucket, 0>;

    // Scenes are not counted: the interface keeps a plain pointer to the bucket's scene.
    explicit ParticleBucket(Scene* pScene);
    ~ParticleBucket() override;

    ParticleBucket(const ParticleBucket&) = delete;
    ParticleBucket& operator=(const ParticleBucket&) = delete;

    // The frame's render call: the views that have a camera and an alpha pass, with the frame's job
    // batch and heap, handed to the per-frame operation below.
    void Render(const RenderViewChain& views, uint64_t* pVisibility, const RenderContext& context) override;
    // The per-frame operation of a bucket: takes the frame's views, an argument it does not read
    // and the frame under construction (unused: the views carry what the frame offers). The base
    // does nothing.
    virtual void Render(const ParticleRenderViews* pViews, void* pUnused, RenderFrame* pFrame);
    // Appends particles from spawn records; removes one emitter's particles. The base does nothing.
    virtual void SpawnParticles(const ParticleSpawnRecord* pRecords, int32_t count);
    virtual void RemoveEmitterParticles(ParticleEmitterState* pState);
    // The particle nearest to the fraction t along the entries, and the blend of the two around it;
    // false (outputs unwritten) when there is none. The base has no particles.
    virtual bool GetNearestParticle(float t, Vector3& position, Vector3& direction);
    virtual bool GetInterpolatedParticle(float t, Vector3& position, Vector3& direction);

    // The mask N of the concrete class (-1 for the base).
    virtual int32_t GetFeatureMask() const { return -1; }
    virtual int32_t GetParticleCount() const { return 0; }
    // Drops every particle, releasing each entry's state reference in ascending order; the entry
    // storage stays.
    virtual void RemoveAllParticles() {}

    // A bucket with no emitter that has stood empty for more than 5 seconds is finished: its
    // manager deletes it.
    bool IsFinished() const { return mEmitterCount == 0 && mIdleTime > 5.0f; }
    ManagerLink& GetManagerLink() { return *this; }

    ParticleManager* mpManager = nullptr;
    ParticleBucketKey mKey;
    // Affector groups belong to the manager: the bucket's reference counts nothing.
    ParticleAffectorGroup* mpAffectorGroup = nullptr;
    float mIdleTime = 0.0f;    // seconds without particles
    int32_t mEmitterCount = 0; // emitters attached
    int32_t mReserveCount = 0; // sum of the attached emitters' particle budgets
    BoundingBox mBounds{Vector3(), Vector3()};
    Vector2 mSpriteSize; // of the key's sprite
    RandomGenerator mGeometryRandom;
    RandomGenerator mColorRandom;
    ParticleVertexDeclaration mVertexDeclaration;
    bool mbPointFlag = false; // one vertex record per particle, drawn as an instance

    // The bucket's light-environment assignment under its key's environment light group (0 to 5),
    // registered with the scene's light manager when the factory makes the bucket; none for other
    // groups. The bucket's draw updates it with the bucket's bounds (no tile filter).
    void RegisterLightEnvAssignment();
    std::unique_ptr<QXLightEnvGroupInstance> mpLightEnvAssignment;
};
