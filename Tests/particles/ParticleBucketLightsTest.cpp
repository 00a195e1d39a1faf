// A lit bucket's frame: the sphere around its bounds (in the world, also for a bucket kept in its
// emitter's space) chooses the environment lights of its light-environment assignment.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleBucketUpdate.h"
#include "particles/ParticleRenderViews.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterTypes.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightManager.h"
#include "scene/light/QXLightEnvGroupInstance.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/render/RenderJobBatch.h"

namespace
{

constexpr int32_t kLightGroup = 1;

TEST(ParticleBoundsSphereTest, TheSphereIsTheBoxCentreAndHalfItsDiagonal)
{
    struct Case
    {
        BoundingBox box;
        bool local;
        Vector3 center;
        float radius;
    };
    Matrix4 moved;
    moved.m[3][0] = 10.0f;
    moved.m[3][1] = -4.0f;
    const Case cases[] = {
        {BoundingBox(Vector3(0, 0, 0), Vector3(2, 2, 2)), false, Vector3(1, 1, 1), std::sqrt(3.0f)},
        {BoundingBox(Vector3(-1, 3, 0), Vector3(3, 3, 3)), false, Vector3(1, 3, 1.5f), 2.5f}, // flat box
        {BoundingBox(Vector3(5, 5, 5), Vector3(5, 5, 5)), false, Vector3(5, 5, 5), 0.0f},     // one point
        // In its emitter's space: the centre goes into the world, the radius stays.
        {BoundingBox(Vector3(0, 0, 0), Vector3(2, 2, 2)), true, Vector3(11, -3, 1), std::sqrt(3.0f)},
    };
    for (const Case& c : cases)
    {
        const Sphere sphere = ParticleBoundsSphere(c.box, c.local ? &moved : nullptr);
        EXPECT_FLOAT_EQ(sphere.mCenter.x, c.center.x) << c.box.mMin.x << " " << c.local;
        EXPECT_FLOAT_EQ(sphere.mCenter.y, c.center.y) << c.box.mMin.x << " " << c.local;
        EXPECT_FLOAT_EQ(sphere.mCenter.z, c.center.z) << c.box.mMin.x << " " << c.local;
        EXPECT_FLOAT_EQ(sphere.mRadius, c.radius) << c.box.mMin.x << " " << c.local;
    }
}

// A frame with one moveable point light of the bucket's group at (2, 0, 0), range 8.
class ParticleBucketLightsTest : public ::testing::Test
{
protected:
    ParticleBucketLightsTest()
    {
        BuildEffectParameterTables();
        FrameLightRecord record;
        record.mpEnvLight = mpLight;
        EnvLightData& light = record.mLight;
        light.mType = eLightEnvType_Point;
        light.mMobility = eLightEnvMobility_Moveable;
        light.mGroupMask = 1u << kLightGroup;
        light.mRadius = 8.0f;
        light.mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
        light.mIntensity = 1.0f;
        light.mDimmer = 1.0f;
        light.mOpacity = 1.0f;
        light.mPosition = Vector3(2.0f, 0.0f, 0.0f);
        mRecords.push_back(record);
        mFrame.mQualityLevel = 3;
        mFrame.mpLights = mRecords.data();
        mFrame.mLightCapacity = 1;
        mFrame.mVisibleCount = 1;
        mFrame.mpTiles = mTiles;
        mManager.LinkGroupLights(mFrame);

        mBucket.mpLightEnvAssignment = std::make_unique<QXLightEnvGroupInstance>();
        mBucket.mpLightEnvAssignment->mGroup = kLightGroup;
        mBucket.mpLightEnvAssignment->mState = QXLightEnvGroupInstance::kStateDirty;
    }
    ~ParticleBucketLightsTest() override { mManager.Shutdown(); }

    // One frame of the bucket with no view drawing it; true when the driver kept the particles.
    bool RunFrame()
    {
        RenderJobBatch batch(mHeap);
        batch.Reset();
        RenderFrameUpdateList updates(&mHeap, nullptr, 1, 0);
        ParticleRenderViews views;
        views.mpJobBatch = &batch;
        views.mpHeap = &mHeap;
        views.mpUpdates = &updates;
        views.mpLightFrameData = &mFrame;
        const bool kept =
            UpdateParticleBucketForFrame(&mBucket, &views, nullptr, 1, &ParticleBucketImpl<0>::SimulateJob,
                                         &ParticleBucketImpl<0>::BuildParticleGeometry);
        batch.Finish();
        return kept;
    }

    LinearHeap mHeap{0x40000, -1, eMiscAlloc};
    LightManager mManager{nullptr};
    // The assignment only tells its lights apart by address.
    alignas(16) unsigned char mLightStorage[16] = {};
    EnvironmentLight* const mpLight = reinterpret_cast<EnvironmentLight*>(mLightStorage);
    std::vector<FrameLightRecord> mRecords;
    EnvironmentTile* mTiles[2] = {};
    SceneLightFrameData mFrame;
    ParticleBucketImpl<0> mBucket{nullptr, false};
};

TEST_F(ParticleBucketLightsTest, TheBoundsChooseTheLightsTheirSphereTouches)
{
    struct Case
    {
        BoundingBox bounds;
        Vector3 localOffset; // the emitter space's place in the world; zero: a world-space bucket
        uint32_t chosen;
    };
    const Case cases[] = {
        {BoundingBox(Vector3(0, 0, 0), Vector3(2, 2, 2)), Vector3(), 1},
        {BoundingBox(Vector3(100, 100, 100), Vector3(102, 102, 102)), Vector3(), 0},
        // Far from the light in its own space, beside it in the world.
        {BoundingBox(Vector3(100, 100, 100), Vector3(102, 102, 102)), Vector3(-100, -100, -100), 1},
        // Near the origin in its own space, far from the light in the world.
        {BoundingBox(Vector3(0, 0, 0), Vector3(2, 2, 2)), Vector3(0, 50, 0), 0},
    };
    for (const Case& c : cases)
    {
        mBucket.mBounds = c.bounds;
        Ptr<ParticleEmitterState> local;
        if (c.localOffset.LengthSquared() > 0.0f)
        {
            local = Ptr<ParticleEmitterState>(ParticleEmitterState::Create());
            ASSERT_NE(local.Get(), nullptr);
            local->mWorldMatrix.m[3][0] = c.localOffset.x;
            local->mWorldMatrix.m[3][1] = c.localOffset.y;
            local->mWorldMatrix.m[3][2] = c.localOffset.z;
        }
        mBucket.mKey.mpLocalSpaceState = local;
        EXPECT_TRUE(RunFrame());
        const QXLightEnvGroupInstance& assignment = *mBucket.mpLightEnvAssignment;
        EXPECT_EQ(assignment.mCount, c.chosen) << c.bounds.mMin.x << " " << c.localOffset.y;
        EXPECT_EQ(assignment.mSlots[0].mpLight, c.chosen > 0 ? mpLight : nullptr) << c.bounds.mMin.x;
        EXPECT_EQ((assignment.mFlags & QXLightEnvGroupInstance::kFlagHasLights) != 0, c.chosen > 0);
        mBucket.mKey.mpLocalSpaceState = Ptr<ParticleEmitterState>();
    }
}

TEST_F(ParticleBucketLightsTest, BoundsThatAreNotFiniteKeepTheLastChoice)
{
    mBucket.mBounds = BoundingBox(Vector3(0, 0, 0), Vector3(2, 2, 2));
    ASSERT_TRUE(RunFrame());
    ASSERT_EQ(mBucket.mpLightEnvAssignment->mCount, 1u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const BoundingBox& bad :
         {BoundingBox(Vector3(nan, 0, 0), Vector3(2, 2, 2)), BoundingBox(Vector3(-inf, 0, 0), Vector3(2, 2, 2))})
    {
        mBucket.mBounds = bad;
        EXPECT_TRUE(RunFrame());
        EXPECT_EQ(mBucket.mpLightEnvAssignment->mCount, 1u);
        EXPECT_EQ(mBucket.mpLightEnvAssignment->mSlots[0].mpLight, mpLight);
    }
}

TEST_F(ParticleBucketLightsTest, AFrameWithoutLightDataLeavesTheAssignmentAlone)
{
    mBucket.mBounds = BoundingBox(Vector3(0, 0, 0), Vector3(2, 2, 2));
    RenderJobBatch batch(mHeap);
    batch.Reset();
    RenderFrameUpdateList updates(&mHeap, nullptr, 1, 0);
    ParticleRenderViews views;
    views.mpJobBatch = &batch;
    views.mpHeap = &mHeap;
    views.mpUpdates = &updates;
    EXPECT_TRUE(UpdateParticleBucketForFrame(&mBucket, &views, nullptr, 1, &ParticleBucketImpl<0>::SimulateJob,
                                             &ParticleBucketImpl<0>::BuildParticleGeometry));
    batch.Finish();
    EXPECT_EQ(mBucket.mpLightEnvAssignment->mCount, 0u);
    EXPECT_NE(mBucket.mpLightEnvAssignment->mState & QXLightEnvGroupInstance::kStateDirty, 0u);
}

} // namespace
