// A local light's cached shadow: the throttle of moving casters, the static and dynamic maps drawn
// again only for changes, the views they make and the casters' shadow-view lists, and the light
// cameras' guards.

#include <cmath>
#include <limits>

#include "ShadowMapFixture.h"
#include "render/QXTexture.h"
#include "scene/camera/Camera.h"
#include "scene/light/ShadowMapLocal.h"
#include "scene/light/ShadowMaps.h"

namespace
{
using shadowtest::kNaN;
using shadowtest::ShadowMapTest;

TEST(ShadowMapThrottleTest, PriorityGivesTheFramesBetweenRedraws)
{
    // Frames between redraws of a shadow whose only change is a moving caster.
    struct Row
    {
        float priority;
        int32_t period;
    } rows[] = {{0.7f, 1}, {0.5f, 2}, {0.35f, 3}, {0.25f, 4}, {0.1f, 5}, {0.0f, 5}, {kNaN, 5}, {0.6f, 2}};
    for (const Row& row : rows)
    {
        int32_t skipped = 0;
        std::vector<int32_t> drawn;
        for (int32_t frame = 1; frame <= 20; ++frame)
        {
            if (IsThrottledShadowDue(row.priority, skipped))
            {
                drawn.push_back(frame);
                skipped = 0;
            }
            else
                ++skipped;
        }
        ASSERT_FALSE(drawn.empty()) << row.priority;
        for (size_t i = 0; i < drawn.size(); ++i)
            EXPECT_EQ(drawn[i], static_cast<int32_t>(i + 1) * row.period) << row.priority;
    }
}

class ShadowMapLocalTest : public ShadowMapTest
{
protected:
    void SetUp() override
    {
        ShadowMapTest::SetUp();
        mpContext->mMode = 1; // depth maps straight into the cache
        mLight.mType = eLightEnvType_Spot;
        mLight.mPosition = Vector3(0.0f, 5.0f, 0.0f);
        // Looking down -y: the light's +z turned onto -y.
        mLight.mRotation = Quaternion(0.70710677f, 0.0f, 0.0f, 0.70710677f);
        mLight.mRadius = 20.0f;
        mLight.mSpotAngleOuter = 1.0f;
        mLight.mSpotAngleInner = 0.5f;
        mLight.mGroupMask = 1;
        mState.mSlot.mSliceIndex = 2;
        mState.mSlot.mSize = 0.25f;
        mSlots.Hold(mState.mSlot);
    }
    // The slot was placed by hand, not by a cache: no cache may take it back when the state goes.
    void TearDown() override
    {
        mState.mSlot = ShadowCacheSlot{};
        ShadowMapTest::TearDown();
    }

    // One frame of the light: its cameras, casters and maps; whether anything was drawn.
    bool Frame(float priority, EnvLightShadowResult& result)
    {
        Camera* cameras[4];
        Matrix4 matrices[4];
        const int32_t count = CreateLightShadowCameras(mHeap, cameras, matrices, mLight, 0.0f, 0);
        EXPECT_EQ(count, 1);
        ShadowCasterLists casters;
        GatherShadowCasters(casters, *mpContext, mArgs, eShadowGather_Local, mLight, 0, &mState, cameras, count, true);
        EnvLightShadowRequest request;
        request.mpName = "Spot";
        request.mpCameras = cameras;
        request.mCameraCount = count;
        request.mPriority = priority;
        request.mpState = &mState;
        request.mpCasters = &casters;
        request.mOutput.mTarget = mpContext->mShadowCacheTarget;
        request.mOutput.mSlice = 2;
        request.mOutput.mSize = 256;
        request.mOutput.mGroupMask = 1;
        return RenderEnvLightShadowMaps(*mpContext, mArgs, *mpView, request, result);
    }

    EnvLightData mLight;
    EnvLightLocalShadowCache mState;
};

TEST_F(ShadowMapLocalTest, ThrottledMovingCasterRedrawsEveryFifthFrame)
{
    AddCaster(Vector3(0.0f, 0.0f, 0.0f), 0.5f, 1u, ShadowCasterItem::kFlagMovingCaster);
    std::vector<int32_t> drawn;
    for (int32_t frame = 0; frame < 11; ++frame)
    {
        EnvLightShadowResult result;
        if (Frame(0.1f, result))
            drawn.push_back(frame);
    }
    // Frame 0 draws the new caster; with nothing else changing the shadow is due every fifth frame.
    EXPECT_EQ(drawn, (std::vector<int32_t>{0, 5, 10}));
    EXPECT_EQ(mpContext->mStats.mShadowMapsRendered, 3);
    EXPECT_EQ(mpContext->mStats.mTexelsRendered, 3 * 256 * 256);
    // Each drawing put the caster in that frame's view.
    EXPECT_EQ(ChainCount(0), 3);
}

TEST_F(ShadowMapLocalTest, StillCastersKeepTheShadowAndChangesRedrawIt)
{
    AddCaster(Vector3(0.0f, 0.0f, 0.0f), 0.5f);
    EnvLightShadowResult first;
    ASSERT_TRUE(Frame(0.0f, first));
    EXPECT_EQ(first.mDecision, eShadowDynamic_Render);
    ASSERT_NE(first.mpViews[0], nullptr);
    EXPECT_STREQ(first.mpViews[0]->mpName, "EnvLight Dynamic Shadow View Spot 0");
    EXPECT_EQ(PassNames(*first.mpViews[0]), (std::vector<std::string>{"EnvLight Dynamic Shadow View Spot 0"}));
    EXPECT_EQ(first.mpViews[0]->mParams.mValueB, 1u);
    ASSERT_EQ(mState.mDynamicKeys.size(), 1u);
    EXPECT_EQ(mState.mDynamicKeys[0] >> ShadowCasterEntry::kViewBitShift, 1u);

    for (int32_t frame = 0; frame < 6; ++frame)
    {
        EnvLightShadowResult again;
        EXPECT_FALSE(Frame(0.9f, again));
        EXPECT_EQ(again.mDecision, eShadowDynamic_Keep);
    }
    // A second caster comes: drawn again; the first one goes: drawn again.
    AddCaster(Vector3(1.0f, 0.0f, 0.0f), 0.5f);
    EnvLightShadowResult added;
    EXPECT_TRUE(Frame(0.0f, added));
    EXPECT_EQ(mState.mDynamicKeys.size(), 2u);
    mpContext->mpCasters[0].mGroupMask = 2; // no longer one of the light's groups
    EnvLightShadowResult removed;
    EXPECT_TRUE(Frame(0.0f, removed));
    EXPECT_EQ(mState.mDynamicKeys.size(), 1u);
}

TEST_F(ShadowMapLocalTest, EvsmModeDrawsStaticAndDynamicMapsAndConvertsThem)
{
    mpContext->mMode = 0;
    AddCaster(Vector3(0.0f, 0.0f, 0.0f), 0.5f, 1u, ShadowCasterItem::kFlagStaticCaster);
    AddCaster(Vector3(1.0f, 0.0f, 0.0f), 0.5f);
    EnvLightShadowResult result;
    ASSERT_TRUE(Frame(0.0f, result));
    EXPECT_TRUE(result.mbStaticRendered);
    EXPECT_TRUE(result.mbDynamicRendered);
    ASSERT_NE(result.mpConvertView, nullptr);
    EXPECT_STREQ(result.mpConvertView->mpName, "Convert EVSM Spot");
    EXPECT_EQ(PassNames(*result.mpConvertView), (std::vector<std::string>{"EVSM Pass 1"}));
    const RenderFrameTargets::Node* node = mTargets.FindTarget(result.mStaticMap);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->mpName, "Static ShadowMap Spot");
    node = mTargets.FindTarget(result.mDynamicMap);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->mpName, "Dynamic ShadowMap Spot");
    EXPECT_EQ(mState.mStaticKeys.size(), 1u);
    EXPECT_EQ(mState.mDynamicKeys.size(), 1u);
    // Each caster is listed in the view of its own map only.
    EXPECT_EQ(ChainCount(0), 1);
    EXPECT_EQ(ChainCount(1), 1);

    // Nothing changed: no map, no conversion.
    EnvLightShadowResult still;
    EXPECT_FALSE(Frame(0.0f, still));
    EXPECT_EQ(still.mpConvertView, nullptr);
}

TEST_F(ShadowMapLocalTest, KeptStaticMapStandsUntilItsCastersChange)
{
    mpContext->mMode = 0;
    AddCaster(Vector3(0.0f, 0.0f, 0.0f), 0.5f, 1u, ShadowCasterItem::kFlagStaticCaster);
    for (const bool keeps : {false, true})
    {
        mState.Reset(true);
        mState.mbKeepsStaticMap = keeps;
        EnvLightShadowResult first;
        ASSERT_TRUE(Frame(0.0f, first));
        ASSERT_TRUE(first.mbStaticRendered);
        // The test's device makes no texture: the first map was a frame target. A texture made
        // for the light stands in for the one a device would have made.
        EXPECT_EQ(mState.mpShadowTexture, nullptr);
        QXTexture* texture = new QXTexture();
        mState.mpShadowTexture = texture;

        // A dynamic caster comes: the dynamic map is drawn; the static one again only when it
        // is not kept.
        mpContext->mCasterCount = 1;
        AddCaster(Vector3(1.0f, 0.0f, 0.0f), 0.5f);
        EnvLightShadowResult second;
        ASSERT_TRUE(Frame(0.0f, second));
        EXPECT_TRUE(second.mbDynamicRendered);
        EXPECT_EQ(second.mbStaticRendered, !keeps) << keeps;
        bool read = false;
        for (const RenderFrameTargets::Node* node = mTargets.GetFirstTarget(); node != nullptr; node = node->mpNext)
            read = read || node->mpTexture == texture;
        EXPECT_EQ(read, keeps) << "the conversion reads the kept map";
        ASSERT_NE(second.mpConvertView, nullptr);
        EXPECT_FALSE(PassNames(*second.mpConvertView).empty());
    }
}

TEST_F(ShadowMapLocalTest, LightCamerasKeepNearAndAnglesSafe)
{
    struct Row
    {
        float nearClip, angle, radius, expectedNear;
    } rows[] = {{0.05f, 1.0f, 20.0f, 0.2f}, {0.5f, 1.0f, 20.0f, 0.5f},        {kNaN, 1.0f, 20.0f, 0.2f},
                {-3.0f, 0.0f, 20.0f, 0.2f}, {0.05f, 3.1415927f, 20.0f, 0.2f}, {0.05f, kNaN, kNaN, 0.2f},
                {5.0f, 1.0f, 5.0f, 5.0f}};
    for (const Row& row : rows)
    {
        mLight.mShadowNearClip = row.nearClip;
        mLight.mSpotAngleOuter = row.angle;
        mLight.mRadius = row.radius;
        Camera* cameras[4];
        Matrix4 matrices[4];
        ASSERT_EQ(CreateLightShadowCameras(mHeap, cameras, matrices, mLight, kNaN, 0), 1);
        EXPECT_FLOAT_EQ(cameras[0]->GetNearClip(), row.expectedNear) << row.nearClip;
        EXPECT_GT(cameras[0]->GetFarClip(), cameras[0]->GetNearClip());
        const Matrix4& projection = cameras[0]->GetProjectionMatrix();
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 4; ++c)
            {
                EXPECT_TRUE(std::isfinite(projection.m[r][c])) << row.angle;
                EXPECT_TRUE(std::isfinite(matrices[0].m[r][c])) << row.angle;
            }
    }
    mLight.mType = eLightEnvType_Point;
    mLight.mShadowNearClip = 0.05f;
    Camera* cameras[4];
    Matrix4 matrices[4];
    ASSERT_EQ(CreateLightShadowCameras(mHeap, cameras, matrices, mLight, 0.0f, 0), 4);
    for (Camera* camera : cameras)
        EXPECT_FLOAT_EQ(camera->GetNearClip(), 0.2f);
    mLight.mType = eLightEnvType_DirectionalKey;
    EXPECT_EQ(CreateLightShadowCameras(mHeap, cameras, matrices, mLight, 0.0f, 0), 0);
}

TEST_F(ShadowMapLocalTest, GatherSortsCastersByKindViewAndGroup)
{
    mpContext->mMode = 0;
    mLight.mType = eLightEnvType_Point;
    AddCaster(Vector3(0.0f, 0.0f, 0.0f), 0.5f, 1u, ShadowCasterItem::kFlagStaticCaster); // static
    AddCaster(Vector3(1.0f, 0.0f, 0.0f), 0.5f);                                          // dynamic
    AddCaster(Vector3(0.0f, 0.0f, 1.0f), 0.5f, 2u);                                      // other group
    AddCaster(Vector3(0.0f, 100.0f, 0.0f), 0.5f);                                        // out of range
    Camera* cameras[4];
    Matrix4 matrices[4];
    ASSERT_EQ(CreateLightShadowCameras(mHeap, cameras, matrices, mLight, 0.0f, 0), 4);
    ShadowCasterLists lists;
    ASSERT_TRUE(
        GatherShadowCasters(lists, *mpContext, mArgs, eShadowGather_Local, mLight, 0, &mState, cameras, 4, true));
    EXPECT_EQ(lists.mCounts[ShadowCasterLists::eStatic], 1);
    EXPECT_EQ(lists.mCounts[ShadowCasterLists::eDynamic], 1);
    EXPECT_EQ(lists.mCounts[ShadowCasterLists::eStaticCached] + lists.mCounts[ShadowCasterLists::eDynamicCached], 0);
    const ShadowCasterEntry& entry = lists.mpEntries[ShadowCasterLists::eDynamic][0];
    EXPECT_EQ(entry.mObjectIndex, 1);
    EXPECT_EQ(entry.mKey & ~ShadowCasterEntry::kViewBits, 0x201u);
    // Below the light, the caster is seen by some faces but not all four.
    const uint64_t faces = entry.mKey >> ShadowCasterEntry::kViewBitShift;
    EXPECT_NE(faces, 0u);
    EXPECT_NE(faces, 0xFu);

    // Static items only when allowed; mode 0 lists nothing dynamic; a cached key is told apart.
    ShadowCasterLists noStatic;
    GatherShadowCasters(noStatic, *mpContext, mArgs, eShadowGather_Local, mLight, 0, &mState, cameras, 4, false);
    EXPECT_EQ(noStatic.mCounts[ShadowCasterLists::eStatic], 0);
    ShadowCasterLists staticOnly;
    GatherShadowCasters(staticOnly, *mpContext, mArgs, eShadowGather_StaticOnly, mLight, 0, &mState, cameras, 4, true);
    EXPECT_EQ(staticOnly.mCounts[ShadowCasterLists::eDynamic], 0);
    mState.mDynamicKeys.push_back(entry.mKey);
    ShadowCasterLists cached;
    GatherShadowCasters(cached, *mpContext, mArgs, eShadowGather_Local, mLight, 0, &mState, cameras, 4, true);
    EXPECT_EQ(cached.mCounts[ShadowCasterLists::eDynamicCached], 1);
    EXPECT_EQ(cached.mCounts[ShadowCasterLists::eDynamic], 0);

    // Outside EVSM mode every caster draws in the one map.
    mpContext->mMode = 2;
    ShadowCasterLists depth;
    GatherShadowCasters(depth, *mpContext, mArgs, eShadowGather_Local, mLight, 0, nullptr, cameras, 4, true);
    EXPECT_EQ(depth.mCounts[ShadowCasterLists::eStatic], 0);
    EXPECT_EQ(depth.mCounts[ShadowCasterLists::eDynamic], 2);
}

TEST_F(ShadowMapLocalTest, PointLightViewsSitUnderAMaster)
{
    mLight.mType = eLightEnvType_Point;
    AddCaster(Vector3(0.0f, 0.0f, 0.0f), 0.5f);
    Camera* cameras[4];
    Matrix4 matrices[4];
    ASSERT_EQ(CreateLightShadowCameras(mHeap, cameras, matrices, mLight, 0.0f, 0), 4);
    ShadowCasterLists lists;
    ASSERT_TRUE(
        GatherShadowCasters(lists, *mpContext, mArgs, eShadowGather_Local, mLight, 0, nullptr, cameras, 4, true));
    const int32_t target = RenderLightShadowMap(*mpContext, mArgs, *mpView, "Lamp", cameras, 4, lists, 1024);
    ASSERT_GE(target, 0);
    EXPECT_STREQ(mTargets.FindTarget(target)->mpName, "ShadowMap Lamp");
    const std::vector<RenderView*> masters = SubViews(*mpView);
    ASSERT_EQ(masters.size(), 1u);
    EXPECT_STREQ(masters[0]->mpName, "Master EnvLight Shadow View Lamp");
    const std::vector<RenderView*> faces = SubViews(*masters[0]);
    ASSERT_EQ(faces.size(), 4u);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(std::string(faces[i]->mpName), "EnvLight Shadow View Lamp " + std::to_string(i));
        const RenderPass* pass = faces[i]->GetPass(12);
        ASSERT_NE(pass, nullptr);
        // Only the first face clears the map.
        EXPECT_EQ(pass->mParams.mbClearDepth, i == 0 ? 1 : 0);
        EXPECT_EQ(pass->mParams.mTargets.mDepth.mID, target);
        // Each face draws into its own part of the map.
        EXPECT_LT(faces[i]->mParams.mViewport.mWidth * faces[i]->mParams.mViewport.mHeight, 1.0f);
    }
    // The caster is listed in exactly the faces that see it.
    const uint64_t bits = lists.mpEntries[ShadowCasterLists::eDynamic][0].mKey >> ShadowCasterEntry::kViewBitShift;
    int32_t expected = 0;
    for (int32_t i = 0; i < 4; ++i)
        expected += (bits >> i & 1u) != 0 ? 1 : 0;
    EXPECT_EQ(ChainCount(0), expected);
    // No casters: no map.
    EXPECT_EQ(RenderLightShadowMap(*mpContext, mArgs, *mpView, "None", cameras, 4, ShadowCasterLists{}, 1024), -1);
}
} // namespace

namespace
{
TEST_F(ShadowMapLocalTest, KeptAndConvertedPlainMaps)
{
    AddCaster(Vector3(0.0f, 0.0f, 0.0f), 0.5f);
    Camera* cameras[4];
    Matrix4 matrices[4];
    ASSERT_EQ(CreateLightShadowCameras(mHeap, cameras, matrices, mLight, 0.0f, 0), 1);
    ShadowCasterLists lists;
    ASSERT_TRUE(
        GatherShadowCasters(lists, *mpContext, mArgs, eShadowGather_Local, mLight, 0, nullptr, cameras, 1, true));

    // A texture the device cannot make: nothing drawn, nothing kept.
    QXTexture* texture = nullptr;
    EXPECT_EQ(RenderLightShadowMapToTexture(*mpContext, mArgs, *mpView, "Lamp", cameras, 1, lists, 256, &texture), -1);
    EXPECT_EQ(texture, nullptr);
    // The caller's texture of the right size is drawn into.
    texture = new QXTexture();
    texture->mWidth = texture->mHeight = 256;
    const int32_t kept =
        RenderLightShadowMapToTexture(*mpContext, mArgs, *mpView, "Lamp", cameras, 1, lists, 256, &texture);
    ASSERT_GE(kept, 0);
    EXPECT_EQ(mTargets.FindTarget(kept)->mpTexture, texture);
    EXPECT_STREQ(mTargets.FindTarget(kept)->mpName, "ShadowMap Lamp");
    QXRenderResource::Release(texture);

    const int32_t evsm = RenderLightShadowMapEVSM(*mpContext, mArgs, *mpView, "Lamp", cameras, 1, lists, 256, 0.0f);
    ASSERT_GE(evsm, 0);
    EXPECT_STREQ(mTargets.FindTarget(evsm)->mpName, "EVSM ShadowMap Lamp");
    RenderView* convert = nullptr;
    for (RenderView* view : SubViews(*mpView))
        if (std::string(view->mpName) == "Convert EVSM Lamp")
            convert = view;
    ASSERT_NE(convert, nullptr);
    EXPECT_EQ(PassNames(*convert), (std::vector<std::string>{"EVSM Pass 1"}));
    EXPECT_EQ(RenderLightShadowMapEVSM(*mpContext, mArgs, *mpView, "None", cameras, 1, ShadowCasterLists{}, 256, 0.0f),
              -1);
}
} // namespace
