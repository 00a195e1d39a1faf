// The particle manager: buckets shared by equal keys, unique keys, the bucket list, the level of
// detail, and the deletion of finished buckets; a bucket's per-frame operation.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ParticleTestSupport.h"
#include "core/thread/FrameTimer.h"
#include "particles/ParticleBucketFactory.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleBucketUpdate.h"
#include "particles/ParticleManager.h"
#include "particles/ParticleSceneHooks.h"
#include "scene/Scene.h"
#include "scene/light/LightManager.h"
#include "scene/light/QXLightEnvGroupInstance.h"

using particletest::kDirect3DLikeDevice;
using particletest::MakeEmitterState;
using particletest::ScopedDeviceTraits;

namespace
{

std::vector<ParticleBucket*> BucketsOf(const ParticleManager& manager)
{
    std::vector<ParticleBucket*> buckets;
    for (ParticleBucket* bucket = manager.GetFirstBucket(); bucket; bucket = ParticleManager::NextBucket(bucket))
        buckets.push_back(bucket);
    return buckets;
}

ParticleBucketKey LayerKey(int32_t layer)
{
    ParticleBucketKey key;
    key.miRenderLayer = layer;
    return key;
}

TEST(ParticleManagerTest, EqualKeysShareABucketAndUniqueKeysNever)
{
    ScopedDeviceTraits device(kDirect3DLikeDevice);
    ParticleManager manager(nullptr);
    ParticleBucket* first = manager.GetBucket(LayerKey(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mpManager, &manager);
    EXPECT_EQ(manager.GetBucket(LayerKey(1)), first);
    ParticleBucket* second = manager.GetBucket(LayerKey(2));
    EXPECT_NE(second, first);
    ParticleBucketKey unique = LayerKey(1);
    unique.mbUnique = true;
    ParticleBucket* own = manager.GetBucket(unique);
    ParticleBucket* ownToo = manager.GetBucket(unique);
    EXPECT_NE(own, first);
    EXPECT_NE(ownToo, own);
    // A shared key still finds the first equal bucket, not a unique one.
    EXPECT_EQ(manager.GetBucket(LayerKey(1)), first);
    EXPECT_EQ(BucketsOf(manager), (std::vector<ParticleBucket*>{first, second, own, ownToo}));
    EXPECT_EQ(manager.GetBucketCount(), 4);
}

TEST(ParticleManagerTest, RemovingABucketUnlinksItOnlyWhenItIsInTheList)
{
    ScopedDeviceTraits device(kDirect3DLikeDevice);
    ParticleManager manager(nullptr);
    ParticleBucket* a = manager.GetBucket(LayerKey(1));
    ParticleBucket* b = manager.GetBucket(LayerKey(2));
    ParticleBucket* c = manager.GetBucket(LayerKey(3));
    ParticleBucket* d = manager.GetBucket(LayerKey(4));

    EXPECT_TRUE(manager.RemoveBucket(b)); // middle
    EXPECT_EQ(BucketsOf(manager), (std::vector<ParticleBucket*>{a, c, d}));
    EXPECT_EQ(b->GetManagerLink().mpPrev, nullptr);
    EXPECT_EQ(b->GetManagerLink().mpNext, nullptr);
    EXPECT_FALSE(manager.RemoveBucket(b)); // no longer linked: nothing changes
    EXPECT_EQ(manager.GetBucketCount(), 3);
    EXPECT_TRUE(manager.RemoveBucket(d)); // tail
    EXPECT_EQ(manager.GetLastBucket(), c);
    EXPECT_EQ(c->GetManagerLink().mpNext, nullptr);
    EXPECT_TRUE(manager.RemoveBucket(a)); // head
    EXPECT_EQ(manager.GetFirstBucket(), c);
    EXPECT_EQ(c->GetManagerLink().mpPrev, nullptr);
    EXPECT_TRUE(manager.RemoveBucket(c)); // the only one
    EXPECT_EQ(manager.GetFirstBucket(), nullptr);
    EXPECT_EQ(manager.GetLastBucket(), nullptr);
    EXPECT_EQ(manager.GetBucketCount(), 0);
    for (ParticleBucket* bucket : {a, b, c, d})
        delete bucket;
}

TEST(ParticleManagerTest, TheLevelOfDetailIsFixedOrFollowsTheRenderQuality)
{
    struct Case
    {
        int32_t fixed;
        int32_t quality;
        int32_t expected;
    };
    const Case cases[] = {{-1, 0, 0}, {-1, 1, 1},  {-1, 2, 1}, {-1, 3, 2},
                          {-1, 4, 0}, {-1, -1, 0}, {2, 0, 2},  {0, 3, 0}};
    for (const Case& c : cases)
    {
        ScopedDeviceTraits device({1u << 13, true, c.quality});
        ParticleManager manager(nullptr);
        manager.miFixedLODLevel = c.fixed;
        EXPECT_EQ(manager.GetLODLevel(), c.expected) << c.fixed << " " << c.quality;
    }
}

class ParticleBucketFrameTest : public ::testing::Test
{
protected:
    void SetUp() override { FrameTimer::ResetForTest(); }
    void TearDown() override
    {
        SetUpdateParticleBucket(nullptr);
        FrameTimer::ResetForTest();
    }

    // A frame of delta seconds: every bucket renders, then the manager updates.
    static void RunFrame(ParticleManager& manager, float delta)
    {
        FrameTimer::Advance(delta);
        for (ParticleBucket* bucket = manager.GetFirstBucket(); bucket; bucket = ParticleManager::NextBucket(bucket))
            bucket->Render(nullptr, nullptr, nullptr);
        manager.Update(delta);
    }

    ScopedDeviceTraits mDevice{kDirect3DLikeDevice};
};

TEST_F(ParticleBucketFrameTest, AnIdleBucketIsKeptAtFiveSecondsAndDeletedAfterWithoutEmitters)
{
    ParticleManager manager(nullptr);
    ParticleBucket* idle = manager.GetBucket(LayerKey(1));
    ParticleBucket* attached = manager.GetBucket(LayerKey(2));
    attached->mEmitterCount = 1;
    for (int i = 0; i < 4; ++i)
        RunFrame(manager, 1.25f); // exactly 5.0 s
    EXPECT_EQ(idle->mIdleTime, 5.0f);
    EXPECT_EQ(manager.GetBucketCount(), 2);
    RunFrame(manager, 0.125f);
    EXPECT_EQ(BucketsOf(manager), (std::vector<ParticleBucket*>{attached}));
    EXPECT_FLOAT_EQ(attached->mIdleTime, 5.125f);
}

TEST_F(ParticleBucketFrameTest, ABucketWithParticlesAsksTheDriverAndKeepsThemWhileItAgrees)
{
    static int32_t sDriverCalls = 0;
    static int32_t sLastCount = 0;
    sDriverCalls = 0;
    SetUpdateParticleBucket([](ParticleBucket*, const ParticleRenderViews*, RenderFrame*, int32_t count,
                               ParticleJobFunction, ParticleJobFunction) {
        ++sDriverCalls;
        sLastCount = count;
        return true;
    });
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    ParticleManager manager(nullptr);
    auto* bucket = static_cast<ParticleBucketImpl<0>*>(manager.GetBucket(LayerKey(1)));
    ASSERT_EQ(bucket->GetFeatureMask(), 0);
    for (int i = 0; i < 2; ++i)
    {
        auto* entry = bucket->mEntries.AddDefault();
        ASSERT_NE(entry, nullptr);
        entry->mpEmitterState = state;
    }
    RunFrame(manager, 0.5f);
    EXPECT_EQ(sDriverCalls, 1);
    EXPECT_EQ(sLastCount, 2);
    EXPECT_EQ(bucket->mIdleTime, 0.0f); // a bucket with particles is not idle
    EXPECT_EQ(bucket->GetParticleCount(), 2);
}

TEST_F(ParticleBucketFrameTest, ALevelOfDetailChangeEmptiesTheBucketsOfTheOldLevel)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    ParticleManager manager(nullptr);
    manager.miFixedLODLevel = 0;
    auto* bucket = static_cast<ParticleBucketImpl<0>*>(manager.GetBucket(LayerKey(1)));
    bucket->mEmitterCount = 1;
    for (int i = 0; i < 3; ++i)
        bucket->mEntries.AddDefault()->mpEmitterState = state;
    EXPECT_EQ(state->GetRefCount(), 4);
    RunFrame(manager, 0.1f);
    EXPECT_EQ(bucket->GetParticleCount(), 3); // same level: kept
    const int32_t capacity = bucket->mEntries.mCapacity;

    manager.miFixedLODLevel = 1;
    RunFrame(manager, 0.1f);
    EXPECT_EQ(bucket->GetParticleCount(), 0);
    EXPECT_EQ(state->GetRefCount(), 1);              // every entry's reference released
    EXPECT_EQ(bucket->mEntries.mCapacity, capacity); // the storage stays
    EXPECT_EQ(manager.GetBucketCount(), 1);
}

TEST_F(ParticleBucketFrameTest, DeletingABucketReleasesItsParticlesStates)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    {
        ParticleManager manager(nullptr);
        auto* bucket = static_cast<ParticleBucketImpl<0>*>(manager.GetBucket(LayerKey(1)));
        bucket->mEntries.AddDefault()->mpEmitterState = state;
        ParticleBucketKey withState = LayerKey(2);
        withState.mpLocalSpaceState = state;
        auto* oriented = manager.GetBucket(withState);
        ASSERT_NE(oriented, nullptr);
        EXPECT_EQ(state->GetRefCount(), 4); // the test's, the entry's, and two keys'
        withState.mpLocalSpaceState = nullptr;
        EXPECT_EQ(state->GetRefCount(), 3);
    }
    EXPECT_EQ(state->GetRefCount(), 1);
}

TEST(ParticleBucketQueryTest, NearestAndInterpolatedParticlesFollowTheFraction)
{
    ParticleBucketImpl<4> bucket(nullptr, false);
    Vector3 position(9, 9, 9);
    Vector3 direction(9, 9, 9);
    EXPECT_FALSE(bucket.GetNearestParticle(0.5f, position, direction));
    EXPECT_FALSE(bucket.GetInterpolatedParticle(0.5f, position, direction));
    EXPECT_EQ(position, Vector3(9, 9, 9)); // left unwritten
    bucket.mEntries.AddDefault()->mPosition = Vector3(0, 0, 0);
    EXPECT_FALSE(bucket.GetInterpolatedParticle(0.0f, position, direction)); // one particle
    for (int i = 1; i < 5; ++i)
    {
        auto* entry = bucket.mEntries.AddDefault();
        entry->mPosition = Vector3(static_cast<float>(i), 0, 0);
        entry->mVelocity = Vector3(0, static_cast<float>(2 * i), 0);
    }
    struct NearestCase
    {
        float t;
        float expectedX;
    };
    for (const NearestCase& c : {NearestCase{0.0f, 0}, {0.5f, 2}, {0.37f, 1}, {0.375f, 2}, {1.0f, 4}})
    {
        ASSERT_TRUE(bucket.GetNearestParticle(c.t, position, direction)) << c.t;
        EXPECT_EQ(position.x, c.expectedX) << c.t;
    }
    ASSERT_TRUE(bucket.GetNearestParticle(0.0f, position, direction));
    EXPECT_EQ(direction, Vector3(0, 0, 0)); // a zero velocity gives a zero direction
    ASSERT_TRUE(bucket.GetNearestParticle(0.5f, position, direction));
    EXPECT_EQ(direction, Vector3(0, 1, 0));

    ASSERT_TRUE(bucket.GetInterpolatedParticle(0.5f, position, direction));
    EXPECT_EQ(position, Vector3(2, 0, 0));
    ASSERT_TRUE(bucket.GetInterpolatedParticle(0.6f, position, direction));
    EXPECT_FLOAT_EQ(position.x, 2.4f);
    EXPECT_FLOAT_EQ(direction.y, 1.0f);
    EXPECT_FALSE(bucket.GetInterpolatedParticle(1.0f, position, direction));
}

TEST(ParticleSceneHooksTest, AStartedParticleLayerGivesScenesARealManager)
{
    ScopedDeviceTraits device(kDirect3DLikeDevice);
    Scene scene;
    ParticleManager* manager = scene.GetParticleManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->mpScene, &scene);
    ParticleBucket* bucket = manager->GetBucket(LayerKey(1));
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(bucket->mpScene, &scene);
    bucket->mIdleTime = 6.0f;
    scene.mbActive = true;
    scene.UpdateParticles(0.1f);
    EXPECT_EQ(manager->GetBucketCount(), 0);
    scene.mbActive = false;
}

TEST(ParticleSceneHooksTest, ABucketOfAnEnvironmentLightGroupRegistersOneAssignment)
{
    ScopedDeviceTraits device(kDirect3DLikeDevice);
    Scene scene;
    ParticleManager* manager = scene.GetParticleManager();
    ASSERT_NE(manager, nullptr);
    LightManager* lights = scene.GetLightManager();
    ASSERT_NE(lights, nullptr);
    const struct
    {
        int32_t mGroup;
        bool mbRegistered;
    } cases[] = {{2, true}, {0, true}, {5, true}, {-2, false}, {-1, false}, {6, false}};
    for (const auto& c : cases)
    {
        ParticleBucketKey key = LayerKey(1);
        key.miEnvLightGroup = c.mGroup;
        std::unique_ptr<ParticleBucket> bucket(CreateParticleBucket(key, manager));
        ASSERT_NE(bucket, nullptr);
        ASSERT_EQ(bucket->mpLightEnvAssignment != nullptr, c.mbRegistered) << c.mGroup;
        if (!c.mbRegistered)
            continue;
        EXPECT_EQ(bucket->mpLightEnvAssignment->mGroup, c.mGroup);
        EXPECT_EQ(lights->GetAssignmentHead(c.mGroup), bucket->mpLightEnvAssignment.get()) << c.mGroup;
        bucket.reset();
        // The bucket's end takes its assignment out of the group's list.
        EXPECT_EQ(lights->GetAssignmentHead(c.mGroup), nullptr) << c.mGroup;
    }
}

TEST(ParticleSceneHooksTest, StoppingTheParticleLayerDestroysTheManagersOfListedScenes)
{
    ScopedDeviceTraits device(kDirect3DLikeDevice);
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    Scene open;
    open.InsertIntoOpenScenes();
    ParticleBucketKey key = LayerKey(1);
    key.mpLocalSpaceState = state;
    ASSERT_NE(open.GetParticleManager()->GetBucket(key), nullptr);
    key.mpLocalSpaceState = nullptr;
    EXPECT_EQ(state->GetRefCount(), 2);

    RemoveParticleSceneHooks();
    EXPECT_EQ(open.GetParticleManagerIfAny(), nullptr);
    EXPECT_EQ(state->GetRefCount(), 1); // the bucket went with its manager
    EXPECT_EQ(open.GetParticleManager(), nullptr);
    ASSERT_TRUE(InstallParticleSceneHooks());
    EXPECT_NE(open.GetParticleManager(), nullptr);
    open.RemoveFromOpenScenes();
}

} // namespace
