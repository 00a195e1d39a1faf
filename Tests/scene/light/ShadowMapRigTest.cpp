// The rigs' shadows (drawn only nearer than the rig's shadow distance, boxed round the rig's own
// casters) and the local lights' pass over the cache slices.

#include <cmath>

#include "ShadowMapFixture.h"
#include "scene/light/CinematicLight.h"
#include "scene/light/CinematicLightRig.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/ShadowMaps.h"

namespace
{
using shadowtest::ShadowMapTest;

class ShadowMapRigTest : public ShadowMapTest
{
protected:
    void SetUp() override
    {
        ShadowMapTest::SetUp();
        // The lit view in the context's view table: at the origin looking down -z.
        LightFrameView view;
        view.mpView = mpView;
        view.mView = mCamera.mView;
        view.mProjection = mCamera.mProjection;
        view.mViewProjection = mCamera.mView * mCamera.mProjection;
        ComputeFrustumPlanesOf(view.mViewProjection, view.mFrustumPlanes);
        ASSERT_TRUE(mpContext->AddView(mHeap, view));
        mLight.mDirection = Vector3(0.0f, -1.0f, 0.0f);
        mRig.mShadowMaxDistance = 20.0f;
        mRig.mShadowSoftness = 1.0f;
        mpContext->mpRigShadows = new (mHeap.Alloc(sizeof(RigShadowRecord), 16)) RigShadowRecord();
        mpContext->mRigShadowCount = 1;
    }
    RigShadowRecord& Record() { return mpContext->mpRigShadows[0]; }

    // The rig's meshes: two casters chained, round the centre.
    void AddRigCasters(const Vector3& centre)
    {
        ShadowCasterItem& a = AddCaster(centre, 0.5f);
        ShadowCasterItem& b = AddCaster(centre + Vector3(1.0f, 0.0f, 0.0f), 0.5f);
        a.mNextInRig = 1;
        Record().mpRig = &mRig;
        Record().mpShadowLight = &mLight;
        Record().mFirstCaster = 0;
        Record().mCasterCount = 2;
        Record().mBounds = BoundingBox(a.mBounds.mMin, b.mBounds.mMax);
        AddCaster(centre, 0.5f); // not the rig's
    }

    CinematicLightRig mRig;
    CinematicLight mLight;
    EnvLightLocalShadowCache mStates[2];
};

TEST_F(ShadowMapRigTest, NearRigDrawsItsOwnCastersIntoItsMap)
{
    AddRigCasters(Vector3(0.0f, 0.0f, -10.0f));
    RenderRigShadow(*mpContext, mArgs, 0);
    ASSERT_GE(Record().mShadowTarget, 0);
    const RenderFrameTargets::Node* map = mTargets.FindTarget(Record().mShadowTarget);
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->mpName, "ShadowMap Rig");
    EXPECT_EQ(map->mDesc.mWidth, 504);
    // Distance: the centre's depth less the half diagonal of the bounds.
    EXPECT_NEAR(Record().mDistance, 10.0f - 0.5f * std::sqrt(4.0f + 1.0f + 1.0f), 1e-4f);
    EXPECT_EQ(ChainCount(0), 1);
    EXPECT_EQ(ChainCount(1), 1);
    EXPECT_EQ(ChainCount(2), 0);
    EXPECT_FALSE(Record().mShadowMatrix.IsIdentity(1e-6f));
}

TEST_F(ShadowMapRigTest, FarOrUnseenRigGetsNothing)
{
    AddRigCasters(Vector3(0.0f, 0.0f, -30.0f)); // beyond the shadow distance of 20
    RenderRigShadow(*mpContext, mArgs, 0);
    EXPECT_EQ(Record().mShadowTarget, -1);
    Record().mBounds = BoundingBox(Vector3(-1.0f, -1.0f, 9.0f), Vector3(1.0f, 1.0f, 11.0f)); // behind the view
    RenderRigShadow(*mpContext, mArgs, 0);
    EXPECT_EQ(Record().mShadowTarget, -1);
    EXPECT_EQ(ChainCount(0), 0);
    // A record index out of the table changes nothing.
    RenderRigShadow(*mpContext, mArgs, 5);
    RenderRigShadow(*mpContext, mArgs, -1);
}

TEST_F(ShadowMapRigTest, LocalLightsDrawSliceBySlice)
{
    mpContext->mMode = 1;
    auto* lights = static_cast<FrameLightRecord*>(mHeap.Alloc(sizeof(FrameLightRecord) * 2, 16));
    EnvLightLocalShadowCache* states = mStates;
    for (int32_t i = 0; i < 2; ++i)
    {
        FrameLightRecord& light = *new (&lights[i]) FrameLightRecord();
        light.mLight.mType = eLightEnvType_Point;
        light.mLight.mPosition = Vector3(0.0f, 3.0f, -5.0f);
        light.mLight.mRadius = 10.0f;
        light.mLight.mGroupMask = 1;
        light.mpShadowCache = &states[i];
        states[i].mSlot.mSliceIndex = static_cast<uint8_t>(i + 1);
        states[i].mSlot.mSize = 0.25f;
        states[i].mSlot.mU = 0.5f;
        mSlots.Hold(states[i].mSlot);
    }
    // Light 1 has no slot: it is skipped.
    states[1].mSlot = ShadowCacheSlot{};
    mpContext->mpLights = lights;
    mpContext->mLightCapacity = 2;
    mpContext->mVisibleCount = 2;
    mpContext->mSliceFirstLight[1] = 0;
    mpContext->mSliceLightCount[1] = 1;
    mpContext->mSliceFirstLight[2] = 1;
    mpContext->mSliceLightCount[2] = 1;
    AddCaster(Vector3(0.0f, 0.0f, -5.0f), 0.5f);
    RenderLocalLightShadows(*mpContext, mArgs);
    EXPECT_EQ(mpContext->mStats.mShadowMapsRendered, 1);
    EXPECT_EQ(mpContext->mStats.mTexelsRendered, 256 * 256);
    EXPECT_GE(ChainCount(0), 1);
    const RenderView* face = nullptr;
    mEntries[0].mViews.ForEach([&](RenderView& view) { face = &view; });
    ASSERT_NE(face, nullptr);
    const RenderPass* pass = face->GetPass(12);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->mParams.mTargets.mDepth.mID, mpContext->mShadowCacheTarget);
    EXPECT_EQ(pass->mParams.mTargets.mDepth.mSlice, 1);
    // Its faces sit in the light's rectangle of the slice.
    EXPECT_GE(face->mParams.mViewport.mX, 0.5f);
    EXPECT_LE(face->mParams.mViewport.mX + face->mParams.mViewport.mWidth, 0.75f + 1e-6f);
    // A chain that loops back on itself ends.
    lights[0].mNextInCacheSlice = 0;
    RenderLocalLightShadows(*mpContext, mArgs);
}
} // namespace
