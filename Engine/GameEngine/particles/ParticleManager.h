#pragma once

// A scene's particle manager: owns the scene's particle buckets in a doubly linked list (links in
// the buckets), finds or makes the bucket for an emitter's key, knows the particle level of detail
// and deletes buckets once they are finished. Made for a scene on its first request (the scene
// reaches it through scene/render/SceneParticleHooks.h). Main thread only.

#include <cstdint>

class ParticleBucket;
class Scene;
struct ParticleBucketKey;

class ParticleManager
{
public:
    explicit ParticleManager(Scene* pScene) : mpScene(pScene) {}
    // Deletes every bucket still in the list.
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
    // Once per frame: deletes every finished bucket (no emitter and empty for more than 5 s).
    void Update(float step);

    ParticleBucket* GetFirstBucket() const { return mpHead; }
    ParticleBucket* GetLastBucket() const { return mpTail; }
    static ParticleBucket* NextBucket(ParticleBucket* pBucket);
    int32_t GetBucketCount() const { return mCount; }

    Scene* mpScene;
    int32_t miFixedLODLevel = -1;

private:
    int32_t mCount = 0;
    ParticleBucket* mpHead = nullptr;
    ParticleBucket* mpTail = nullptr;
};
