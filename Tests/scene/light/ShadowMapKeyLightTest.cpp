// Key-light cascades: slices that cannot be had draw nothing and give every slot back; fitted
// cascades draw their casters into whole cache slices with the split distances of the shadow
// quality and the CPU path's far limit; GPU cascades add the compute pass, the side-by-side map,
// the caster view and, in EVSM mode, one conversion per cascade slot.

#include "ShadowMapFixture.h"
#include "scene/light/EnvLightShadowCache.h"
#include "scene/light/LightEnvironmentBlock.h"
#include "scene/light/ShadowMapKeyLight.h"
#include "scene/light/ShadowMaps.h"

namespace
{
using shadowtest::ShadowMapTest;

class ShadowMapKeyLightTest : public ShadowMapTest
{
protected:
    void SetUp() override
    {
        ShadowMapTest::SetUp();
        mpContext->mMode = 1;
        mpContext->mpKeyLights = new (mHeap.Alloc(sizeof(KeyLightShadowRecord), 16)) KeyLightShadowRecord();
        mpContext->mKeyLightCount = 1;
        KeyLightShadowRecord& light = Light();
        light.mpCascadeCache = &mCache;
        light.mDirection = Vector3(0.0f, -1.0f, 0.0f);
        light.mGroupMask = 1;
        light.mLight.mType = eLightEnvType_DirectionalKey;
        light.mLight.mShadowQuality = 0;
    }
    KeyLightShadowRecord& Light() { return mpContext->mpKeyLights[0]; }

    int32_t CountViewsNamed(const char* prefix) const
    {
        int32_t count = 0;
        for (const std::string& name : ViewNames())
            count += name.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    EnvLightCascadeShadowCache mCache;
};

TEST_F(ShadowMapKeyLightTest, SlicesThatCannotBeHadRenderNoCascades)
{
    AddCaster(Vector3(0.0f, 0.0f, -5.0f), 0.5f);
    // No cache at all: the process's cache without settings has no slice to give.
    EnvLightShadowCache::Get().ResetSlots(EnvLightShadowCacheSettings{});
    SetShadowSlotSource(nullptr);
    RenderKeyLightCascades(*mpContext, mArgs, *mpView, 0);
    EXPECT_EQ(Light().mCascadeCount, 0);
    // The second slice is held by a light of this frame: the first one is given back too.
    SetShadowSlotSource(&mSlots);
    mSlots.mRefusedSlices = {1};
    RenderKeyLightCascades(*mpContext, mArgs, *mpView, 0);
    EXPECT_EQ(Light().mCascadeCount, 0);
    EXPECT_EQ(mSlots.mAllocated, 1);
    EXPECT_EQ(mSlots.mFreed, 1);
    for (const ShadowCacheSlot& slot : mCache.mCascadeSlots)
        EXPECT_TRUE(slot.IsFree());
    EXPECT_EQ(CountViewsNamed("EnvLight Shadow View"), 0);
    EXPECT_EQ(ChainCount(0), 0);
    EXPECT_EQ(mpContext->mStats.mShadowMapsRendered, 0);
}

TEST_F(ShadowMapKeyLightTest, FittedCascadesEndAtTheSplitAndAtForty)
{
    mCamera.mFarClip = 100.0f;
    AddCaster(Vector3(0.0f, 0.0f, -5.0f), 0.5f);     // in cascade 0 only
    AddCaster(Vector3(0.0f, 0.0f, -30.0f), 0.5f);    // in cascade 1 only
    AddCaster(Vector3(0.0f, 0.0f, -5.0f), 0.5f, 2u); // not one of the light's groups
    RenderKeyLightCascades(*mpContext, mArgs, *mpView, 0);
    ASSERT_EQ(Light().mCascadeCount, 2);
    EXPECT_NEAR(Light().mCascadeEnds[0], 7.222597f, 1e-5f);
    EXPECT_FLOAT_EQ(Light().mCascadeEnds[1], 40.0f);
    // The cascades the quality does not use keep -(view far).
    EXPECT_FLOAT_EQ(Light().mCascadeEnds[2], -100.0f);
    EXPECT_EQ(CountViewsNamed("EnvLight Shadow View KeyLight 0"), 2);
    EXPECT_EQ(ChainCount(0), 1);
    EXPECT_EQ(ChainCount(1), 1);
    EXPECT_EQ(ChainCount(2), 0);
    EXPECT_EQ(mpContext->mStats.mShadowMapsRendered, 2);
    EXPECT_EQ(mpContext->mStats.mTexelsRendered, 2 * 1024 * 1024);
    EXPECT_EQ(Light().mShadowTarget, mpContext->mShadowCacheTarget);

    // Each cascade draws into its own slice of the cache, as depth.
    const RenderView* first = nullptr;
    mEntries[0].mViews.ForEach([&](RenderView& view) { first = &view; });
    ASSERT_NE(first, nullptr);
    const RenderPass* pass = first->GetPass(12);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->mParams.mTargets.mDepth.mID, mpContext->mShadowCacheTarget);
    EXPECT_EQ(pass->mParams.mTargets.mDepth.mSlice, 0);
    const RenderView* second = nullptr;
    mEntries[1].mViews.ForEach([&](RenderView& view) { second = &view; });
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPass(12)->mParams.mTargets.mDepth.mSlice, 1);
    EXPECT_EQ(first->mParams.mViewKind, 1);
    EXPECT_EQ(first->mParams.mValueB, 1u);
}

TEST_F(ShadowMapKeyLightTest, QualityWithoutCascadesGivesBackItsSlots)
{
    AddCaster(Vector3(0.0f, 0.0f, -5.0f), 0.5f);
    Light().mLight.mShadowQuality = 2;
    RenderKeyLightCascades(*mpContext, mArgs, *mpView, 0);
    EXPECT_EQ(Light().mCascadeCount, 4);
    EXPECT_EQ(mSlots.mAllocated, 4);
    Light().mLight.mShadowQuality = 0;
    RenderKeyLightCascades(*mpContext, mArgs, *mpView, 0);
    EXPECT_EQ(Light().mCascadeCount, 2);
    EXPECT_TRUE(mCache.mCascadeSlots[2].IsFree());
    EXPECT_TRUE(mCache.mCascadeSlots[3].IsFree());
    Light().mLight.mShadowQuality = 3;
    RenderKeyLightCascades(*mpContext, mArgs, *mpView, 0);
    EXPECT_EQ(Light().mCascadeCount, 0);
    for (const ShadowCacheSlot& slot : mCache.mCascadeSlots)
        EXPECT_TRUE(slot.IsFree());
}

TEST_F(ShadowMapKeyLightTest, GpuCascadesComputeDrawAndConvertPerSlot)
{
    mpContext->mMode = 0;
    AddCaster(Vector3(0.0f, 0.0f, -5.0f), 0.5f);
    AddCaster(Vector3(0.0f, 0.0f, -5.0f), 0.5f, 2u);
    Light().mLight.mShadowSoftness = 2.0f;
    RenderKeyLightGpuCascades(*mpContext, mArgs, *mpView, 0);
    ASSERT_EQ(Light().mCascadeCount, 2);
    EXPECT_EQ(CountViewsNamed("Cascade ShadowMap Compute"), 1);
    ASSERT_NE(Light().mpShadowView, nullptr);
    EXPECT_STREQ(Light().mpShadowView->mpName, "Cascade ShadowMap KeyLight");
    EXPECT_EQ(PassNames(*Light().mpShadowView), (std::vector<std::string>{"Cascade ShadowMap Pass"}));
    EXPECT_EQ(Light().mpShadowView->mParams.mViewKind, 2);
    // The cascades side by side at the slot size of their class.
    const int32_t edge = mSlots.SlotEdge(GetGpuCascadeSizeClass(0));
    const RenderPass* pass = Light().mpShadowView->GetPass(12);
    ASSERT_NE(pass, nullptr);
    const RenderFrameTargets::Node* map = mTargets.FindTarget(pass->mParams.mTargets.mDepth.mID);
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->mpName, "Dynamic ShadowMap KeyLight");
    EXPECT_EQ(map->mDesc.mWidth, 2 * edge);
    EXPECT_EQ(map->mDesc.mHeight, edge);
    // Only the caster of the light's groups draws in it.
    EXPECT_EQ(ChainCount(0), 1);
    EXPECT_EQ(ChainCount(1), 0);
    // Softness: cascade 0 blurs with radius 1, cascade 1 with radius 2.
    RenderView* convert = nullptr;
    for (RenderView* view : SubViews(*mpView))
        if (std::string(view->mpName) == "Convert EVSM KeyLight")
            convert = view;
    ASSERT_NE(convert, nullptr);
    EXPECT_EQ(PassNames(*convert),
              (std::vector<std::string>{"EVSM Pass 0", "EVSM Pass 1", "EVSM Pass 0", "EVSM Pass 1"}));
    EXPECT_EQ(mpContext->mStats.mShadowMapsRendered, 3);

    // No softness: one conversion per slot, without a blur.
    Light().mLight.mShadowSoftness = 0.0f;
    mpContext->mStats = ShadowFrameStats{};
    RenderKeyLightGpuCascades(*mpContext, mArgs, *mpView, 0);
    RenderView* plain = nullptr;
    for (RenderView* view : SubViews(*mpView))
        if (std::string(view->mpName) == "Convert EVSM KeyLight")
            plain = view;
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(PassNames(*plain), (std::vector<std::string>{"EVSM Pass 1", "EVSM Pass 1"}));

    // Slots that cannot be had: nothing.
    mSlots.mbRefuseSlots = true;
    for (ShadowCacheSlot& slot : mCache.mCascadeSlots)
        slot = ShadowCacheSlot{};
    const int32_t views = static_cast<int32_t>(ViewNames().size());
    RenderKeyLightGpuCascades(*mpContext, mArgs, *mpView, 0);
    EXPECT_EQ(Light().mCascadeCount, 0);
    EXPECT_EQ(static_cast<int32_t>(ViewNames().size()), views);
}

// The GPU cascades' casters draw with the projection the cascade programs give every cascade (the
// scene box fitted in the shadow camera's view), and every cascade's lookup matrix is that same
// projection into shadow-texture space, so a point the casters draw lands where the lit programs
// look it up; the groups' lit programs get each cascade's matrix, end and place in the cache.
TEST_F(ShadowMapKeyLightTest, GpuCascadesDrawAndLookUpWithTheSceneBoxFit)
{
    mpContext->mMode = 0;
    AddCaster(Vector3(0.0f, 0.0f, -5.0f), 0.5f);
    AddCaster(Vector3(2.0f, -1.0f, -8.0f), 1.0f);
    Light().mDirection = Vector3(0.6f, -0.8f, 0.0f);
    RenderKeyLightGpuCascades(*mpContext, mArgs, *mpView, 0);
    ASSERT_EQ(Light().mCascadeCount, 2);
    ASSERT_NE(Light().mpShadowView, nullptr);
    const CameraViewValues* camera = Light().mpShadowView->mParams.mpCamera;
    ASSERT_NE(camera, nullptr);
    const Matrix4 worldToClip = camera->mView * camera->mProjection;

    // The scene box's corners fill the clip rectangle and depth range exactly.
    const BoundingBox& scene = mpContext->mSceneBounds;
    float lo[3] = {1e30f, 1e30f, 1e30f};
    float hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int32_t k = 0; k < 8; ++k)
    {
        const Vector3 corner((k & 1) ? scene.mMax.x : scene.mMin.x, (k & 2) ? scene.mMax.y : scene.mMin.y,
                             (k & 4) ? scene.mMax.z : scene.mMin.z);
        const Vector3 clip = corner * worldToClip;
        const float values[3] = {clip.x, clip.y, clip.z};
        for (int32_t a = 0; a < 3; ++a)
        {
            lo[a] = std::min(lo[a], values[a]);
            hi[a] = std::max(hi[a], values[a]);
        }
    }
    EXPECT_NEAR(lo[0], -1.0f, 1e-4f);
    EXPECT_NEAR(hi[0], 1.0f, 1e-4f);
    EXPECT_NEAR(lo[1], -1.0f, 1e-4f);
    EXPECT_NEAR(hi[1], 1.0f, 1e-4f);
    EXPECT_NEAR(lo[2], 0.0f, 1e-4f);
    EXPECT_NEAR(hi[2], 1.0f, 1e-4f);

    // Each cascade looks a point up where the casters drew it: u = (x + 1) / 2, v = (1 - y) / 2.
    const Vector3 points[] = {Vector3(0.0f, 0.0f, -5.0f), Vector3(2.5f, -1.5f, -8.5f), Vector3(-0.4f, 0.3f, -4.6f)};
    for (int32_t c = 0; c < 2; ++c)
        for (const Vector3& point : points)
        {
            const Vector3 clip = point * worldToClip;
            const Vector3 texel = point * Light().mCascadeMatrices[c];
            EXPECT_NEAR(texel.x, (clip.x + 1.0f) * 0.5f, 1e-4f) << c;
            EXPECT_NEAR(texel.y, (1.0f - clip.y) * 0.5f, 1e-4f) << c;
            EXPECT_NEAR(texel.z, clip.z, 1e-4f) << c;
        }
    // The casters draw once, into the first cascade's strip of the side-by-side map.
    EXPECT_FLOAT_EQ(Light().mpShadowView->mParams.mViewport.mWidth, 0.5f);

    // The cascades the groups' lit programs get: drawn ones with an end beyond the start and the
    // rectangle and slice of their cache slot; none past the count.
    LightKeyShadowCascade cascades[4];
    ASSERT_EQ(FillKeyLightCascades(cascades, Light()), 2u);
    for (int32_t c = 0; c < 2; ++c)
    {
        const ShadowCacheSlot& slot = mCache.mCascadeSlots[c];
        EXPECT_GT(cascades[c].mEndDistance, 0.0f) << c;
        EXPECT_FLOAT_EQ(cascades[c].mViewportSize, slot.mSize) << c;
        EXPECT_FLOAT_EQ(cascades[c].mViewportX, slot.mU) << c;
        EXPECT_FLOAT_EQ(cascades[c].mViewportY, slot.mV) << c;
        EXPECT_EQ(cascades[c].mArrayIndex, slot.mSliceIndex) << c;
        const Vector3 texel = points[0] * cascades[c].mMatrix;
        const Vector3 expected = points[0] * Light().mCascadeMatrices[c];
        EXPECT_FLOAT_EQ(texel.x, expected.x) << c;
    }
    EXPECT_LT(cascades[0].mEndDistance, cascades[1].mEndDistance);
    EXPECT_EQ(cascades[2].mEndDistance, 0.0f);
    EXPECT_EQ(cascades[3].mViewportSize, 0.0f);
}
} // namespace
