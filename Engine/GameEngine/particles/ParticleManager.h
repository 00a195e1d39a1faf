#pragma once

// A scene's particle manager: owns the scene's particle buckets in a doubly linked list (links in
// the buckets), finds or makes the bucket for an emitter's key, knows the particle level of detail
// and deletes buckets once they are finished. It is also the scene's registry of particle
// emitters, which it advances once a frame, and the owner of the random generator they all draw
// from. Made for a scene on its first request (the scene reaches it through
// scene/render/SceneParticleHooks.h). Main thread only.

#include <cstdint>
#include <vector>

#include "core/math/RandomGenerator.h"

class ParticleBucket;
class ParticleEmitter;
class Scene;
struct ParticleBucketKey;

class ParticleManager
{
public:
    // The random generator starts from its fixed start words, so a scene's particles repeat from run
    // to run.
    explicit ParticleManager(Scene* pScene) : mpScene(pScene) {}
    // Lets go of every registered emitter (each keeps its kill-on-disable setting in its state),
    // then deletes every bucket still in the list.
    ~ParticleManager();

    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    // The first bucket of the list whose key is equal, unless the key's unique byte is set; else a
    // new bucket, linked at the end. Null only when memory runs out.
    ParticleBucket* GetBucket(const ParticleBucketKey& key);
    // Unlinks the bucket; false, changing nothing, when it is not in the list.
    bool RemoveBucket(ParticleBucket* pBucket);
    // The fixed level when it is 0 or above, else the level the render quality gives (quality 1
    // and 2 give 1, 3 gives 2, any other 0).
    int32_t GetLODLevel() const;
    // Once per frame with the scene's scaled frame time: advances affectors, affector groups,
    // emitters and effect groups in that order, then deletes every finished bucket (no emitter and
    // empty for more than 5 s).
    void Update(float step);

    // The emitter registry, in the order emitters joined. Adding one twice adds it once; removing
    // one that is absent changes nothing.
    void AddEmitter(ParticleEmitter* pEmitter);
    void RemoveEmitter(ParticleEmitter* pEmitter);
    const std::vector<ParticleEmitter*>& GetEmitters() const { return mEmitters; }
    RandomGenerator& GetRandom() { return mRandom; }

    ParticleBucket* GetFirstBucket() const { return mpHead; }
    ParticleBucket* GetLastBucket() const { return mpTail; }
    static ParticleBucket* NextBucket(ParticleBucket* pBucket);
    int32_t GetBucketCount() const { return mCount; }

    Scene* mpScene;
    int32_t miFixedLODLevel = -1;

private:
    void UpdateEmitters(float step);
    void DeleteFinishedBuckets();

    std::vector<ParticleEmitter*> mEmitters;
    RandomGenerator mRandom;
    int32_t mCount = 0;
    ParticleBucket* mpHead = nullptr;
    ParticleBucket* mpTail = nullptr;
};
