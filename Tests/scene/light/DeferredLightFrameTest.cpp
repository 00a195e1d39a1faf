// A view's deferred light entries from hand-made caster records (as a mesh fills them), their
// passes and their draws: per-caster and cascaded entries, where their maps lie, the apply passes
// in occlusion mode, the cells an apply draw covers, the light-group marks, the "Clear occlusion"
// pass that runs only when no shadowed light drew, and the lights that make no entry.
//
// Without a job scheduler the shadow-grid jobs run as they are started, on this thread (the grid's
// own tests run them on workers).
//
// The camera sits at the origin looking along +z; the lights shine along +z too, so a caster in
// front of the camera shadows a receiver behind it.

#include "render/frame/FrameGraphFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "../SceneTestSupport.h"
#include "address/ResourceAddress.h"
#include "core/geometry/Sphere.h"
#include "core/thread/EventPool.h"
#include "render/DynamicDrawData.h"
#include "render/GFXPrimitiveCounts.h"
#include "render/QXTexture.h"
#include "render/RenderFrameUpdateList.h"
#include "render/StaticRenderResources.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectProgramProvider.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/DrawSortKeys.h"
#include "render/frame/PostEffectPassSupport.h"
#include "render/frame/RenderGraphRecords.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ObjCacheMgr.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "scene/light/DeferredLightBuild.h"
#include "scene/light/DeferredLightDraw.h"
#include "scene/light/DeferredLightEntry.h"
#include "scene/light/DeferredLightMath.h"
#include "scene/light/LightGroup.h"
#include "scene/light/LightInstance.h"
#include "scene/light/ShadowGrid.h"
#include "scene/render/DeferredLightFrame.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderJobBatch.h"

namespace
{
using RS = QXRenderStateBlock;

class DeferredLightFrameTest : public FrameGraphFixture
{
protected:
    void SetUp() override
    {
        FrameGraphFixture::SetUp();
        // Uniform blocks then live on the frame heap, where the test reads them back.
        mpContext->mCapabilityBits |= 1u << kEmulatedUniformBuffersCapability;
        ASSERT_TRUE(EventPool::Create());
        mFrame = std::make_unique<DeferredLightFrame>();
        // A cache of this test's own: the programs the draws ask for are made in it, not in one a
        // test before left behind.
        QXEffectCache::Destroy();
        ASSERT_TRUE(QXEffectCache::CreateEffectCache());
        BuildRenderTechniqueTables();
        EffectProgramProvider provider;
        for (const char* name :
             {"FX_Null", "DirectionalLightShadow", "ProjectedTextureShadow", "ProjectedTextureColor"})
            provider.mTypes[FindEffectTypeNamed(name)].mParameterMask.Set(0);
        SetEffectProgramProvider(&provider);
        ASSERT_TRUE(DynamicDrawData::Create());
        mpUpdates = std::make_unique<RenderFrameUpdateList>(&mDrawHeap, nullptr, kFrame, 0);
        mpDrawGraph = std::make_unique<RenderFrameGraph>(mDrawHeap, kFrame, mpUpdates.get());
        mScene = mScenes.Make("Lit");
        mCamera.SetFOV(120.0f);
        mCamera.SetAspectRatio(2.0f);
        mCamera.SetNearClip(1.0f);
        mCamera.SetFarClip(11.0f);
        mCamera.SetPositionAndTarget(Vector3(0, 0, 0), Vector3(0, 0, 1));
        // The record's scene is set by hand: a record made for a scene asks for the scene's shader
        // values, which this frame never fills.
        mpRecord = mpDrawGraph->AddEmptySceneRecord();
        ASSERT_NE(mpRecord, nullptr);
        mpRecord->mpScene = mScene;
        mpRecord->mQualityLevel = 1;
        mpMain = mpDrawGraph->AddView(*mpRecord, RenderViewParams{});
        ASSERT_NE(mpMain, nullptr);
        mpMain->SetName("Main");
        mLight.mLightType.mLightType = LightType::eDirectionalShadows;
    }
    void TearDown() override
    {
        mFrame.reset();
        mpDrawGraph.reset();
        mpUpdates.reset();
        mDrawHeap.Reset();
        DynamicDrawData::Destroy();
        SetEffectProgramProvider(nullptr);
        QXEffectCache::Destroy();
        mScenes = scenetest::SceneHolder();
        FrameGraphFixture::TearDown();
    }

    DeferredLightBuildContext Context(bool perLightMaps = false)
    {
        DeferredLightBuildContext context;
        context.mpFrame = mFrame.get();
        context.mpView = mpMain;
        context.mpTargets = &mTargets;
        context.mpCamera = &mCamera;
        context.mpHeap = &mDrawHeap;
        context.mbPerLightMaps = perLightMaps;
        return context;
    }
    // A receiver grid with one receiver sphere.
    ShadowGrid* Receivers(DeferredLightBuildContext& context, const Vector3& center, float radius)
    {
        ShadowGrid* grid = mDrawHeap.New<ShadowGrid>(16);
        EXPECT_TRUE(grid->Init(*context.mpFrame->mpGridView));
        grid->AddReceiver(Sphere{center, radius});
        grid->Finish();
        return grid;
    }
    // A caster record of a box, as the mesh fills it.
    DeferredCaster Caster(const Vector3& lo, const Vector3& hi)
    {
        ShadowCasterBounds* bounds = mDrawHeap.New<ShadowCasterBounds>(16);
        for (int i = 0; i < 8; ++i)
            bounds->mCorners[i] = Vector3((i & 4) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 1) ? hi.z : lo.z);
        bounds->mCenter = (lo + hi) * 0.5f;
        return DeferredCaster{bounds, -1};
    }
    // A loaded texture of the width, in the object cache.
    Handle<QXTexture> MakeTexture(const char* name, uint32_t width)
    {
        auto* texture = static_cast<QXTexture*>(GetMetaClassDescription<QXTexture>()->New());
        texture->mWidth = width;
        texture->mHeight = 4;
        texture->mNumMipLevels = 1;
        const std::string full =
            std::string(name) + "." + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".d3dtx";
        HandleBase record = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(full.c_str())), texture,
                                                          GetMetaClassDescription<QXTexture>());
        mCached.push_back(record);
        return Handle<QXTexture>(record.GetHandleObjectInfo());
    }
    int32_t CountDraws(const RenderPass* pass) const { return pass != nullptr ? pass->mRecords.mDrawCount : 0; }

    std::vector<HandleBase> mCached;
    LinearHeap mDrawHeap{0x40000, -1, eMiscAlloc};
    std::unique_ptr<RenderFrameUpdateList> mpUpdates;
    std::unique_ptr<RenderFrameGraph> mpDrawGraph;
    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    Camera mCamera;
    RenderSceneRecord* mpRecord = nullptr;
    RenderView* mpMain = nullptr;
    std::unique_ptr<LightInstance> mpLight = std::make_unique<LightInstance>();
    LightInstance& mLight = *mpLight;
    std::unique_ptr<DeferredLightFrame> mFrame; // made once the event pool is there
};

TEST_F(DeferredLightFrameTest, ACasterMakesOneEntryWithAnAtlasMapAndAShadowMapView)
{
    DeferredLightBuildContext context = Context();
    ASSERT_TRUE(BeginDeferredLightView(context));
    ShadowGrid* receivers = Receivers(context, Vector3(0, 0, 8), 1.0f);
    const DeferredCaster casters[2] = {Caster(Vector3(-0.5f, -0.5f, 4), Vector3(0.5f, 0.5f, 5)),
                                       Caster(Vector3(1, -0.5f, 4), Vector3(2, 0.5f, 5))};
    ASSERT_EQ(AddCasterEntries(context, mLight, *receivers, casters, 2), 2);
    mFrame->mJobs.Wait();

    const DeferredLightList& list = mFrame->mLists[0];
    ASSERT_EQ(list.mCount, 2);
    EXPECT_TRUE(mFrame->mLists[1].IsEmpty());
    const DeferredLightEntry* first = list.mpFirst;
    const DeferredLightEntry* second = first->mpNext;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mpPrev, first);
    EXPECT_EQ(first->mMapSize, 512);
    // Two 512-texel maps share one 1024-texel page, side by side.
    EXPECT_EQ(mFrame->mAtlas.GetPageCount(), 1);
    EXPECT_GE(first->mRegion.mTarget, 0);
    EXPECT_EQ(first->mRegion.mTarget, second->mRegion.mTarget);
    EXPECT_FLOAT_EQ(first->mRegion.mUScale, 0.5f);
    EXPECT_FLOAT_EQ(second->mRegion.mUOffset, 0.5f);
    ASSERT_NE(first->mpShadowView, nullptr);
    EXPECT_EQ(std::strncmp(first->mpShadowView->mpName, "ShadowMap", 9), 0);
    ASSERT_NE(first->mpShadowPass, nullptr);
    EXPECT_EQ(first->mpShadowPass->mParams.mPassType, 12);
    EXPECT_EQ(first->mpShadowPass->mParams.mTargets.mDepth.mID, first->mRegion.mTarget);
    EXPECT_EQ(first->mpShadowView->mParams.mViewportInset, 1);
    // The apply state, the view's depth range, the shared job counter done.
    EXPECT_EQ(RS::GetField(first->mState, eRSField_StencilFunc), 5u);
    EXPECT_FLOAT_EQ(first->mNear, 1.0f);
    EXPECT_FLOAT_EQ(first->mFar, 11.0f);
    EXPECT_EQ(mFrame->mJobs.GetCount(), 0);
    ASSERT_NE(first->mpGridResult, nullptr);
    EXPECT_GT(first->mpGridResult->CountShadowedTiles(first->mNear, first->mFar), 0u)
        << "the swept caster reaches the receiver behind it";
    EXPECT_EQ(casters[0].mpBounds->mpResult, first->mpGridResult);
}

TEST_F(DeferredLightFrameTest, AtQualityLevel0EachMapIsItsOwn1024TexelTarget)
{
    DeferredLightBuildContext context = Context(true);
    ASSERT_TRUE(BeginDeferredLightView(context));
    ShadowGrid* receivers = Receivers(context, Vector3(0, 0, 8), 1.0f);
    const DeferredCaster casters[2] = {Caster(Vector3(-0.5f, -0.5f, 4), Vector3(0.5f, 0.5f, 5)),
                                       Caster(Vector3(1, -0.5f, 4), Vector3(2, 0.5f, 5))};
    ASSERT_EQ(AddCasterEntries(context, mLight, *receivers, casters, 2), 2);
    const DeferredLightEntry* first = mFrame->mLists[0].mpFirst;
    EXPECT_EQ(first->mMapSize, 1024);
    EXPECT_GE(first->mRegion.mTarget, 0);
    EXPECT_NE(first->mRegion.mTarget, first->mpNext->mRegion.mTarget);
    EXPECT_FLOAT_EQ(first->mRegion.mUScale, 1.0f);
    EXPECT_FLOAT_EQ(first->mRegion.mUOffset, 0.0f);
    EXPECT_EQ(mFrame->mAtlas.GetPageCount(), 0);
}

// Occlusion mode: a "Clear occlusion" pass once, an apply pass per entry; an entry whose map drew
// nothing is switched off and the clear pass runs; once a map drew, the entry's apply draw covers
// only its shadowed cells and the clear pass is switched off (the apply passes clear themselves).
TEST_F(DeferredLightFrameTest, ClearOcclusionRunsOnlyWhenNoShadowedLightDrew)
{
    for (bool mapDraws : {false, true})
    {
        SCOPED_TRACE(mapDraws ? "the map drew" : "the map drew nothing");
        mFrame = std::make_unique<DeferredLightFrame>();
        DeferredLightBuildContext context = Context();
        ASSERT_TRUE(BeginDeferredLightView(context));
        ShadowGrid* receivers = Receivers(context, Vector3(0, 0, 8), 1.0f);
        const DeferredCaster casters[1] = {Caster(Vector3(-0.5f, -0.5f, 4), Vector3(0.5f, 0.5f, 5))};
        ASSERT_EQ(AddCasterEntries(context, mLight, *receivers, casters, 1), 1);
        mFrame->mpView = mpMain;
        mFrame->mbEntriesMade = true;

        CreateDeferredLightPasses(mTargets, *mFrame, 0, true);
        CreateDeferredLightPasses(mTargets, *mFrame, 1, true);
        ASSERT_NE(mFrame->mpClearOcclusion, nullptr);
        EXPECT_STREQ(mFrame->mpClearOcclusion->mpName, "Clear occlusion");
        EXPECT_EQ(mFrame->mpClearOcclusion->mParams.mbClearColor, 1);
        DeferredLightEntry* entry = mFrame->mLists[0].mpFirst;
        ASSERT_NE(entry->mpApplyPass, nullptr);
        EXPECT_EQ(std::strncmp(entry->mpApplyPass->mpName, "Apply Deferred Light ", 21), 0);
        EXPECT_EQ(entry->mpApplyPass->mParams.mTargets.mColor[0].mID, 12);
        EXPECT_EQ(entry->mpApplyPass->mParams.mbClearOnTargetChange, 1);
        if (mapDraws)
            entry->mpShadowPass->NewDraw();

        DrawDeferredLights(mTargets, *mFrame, true);
        EXPECT_FALSE(mFrame->IsUsed());
        EXPECT_EQ(mFrame->mDrawnCounts[0], mapDraws ? 1 : 0);
        EXPECT_EQ(CountDraws(entry->mpApplyPass), mapDraws ? 1 : 0);
        if (mapDraws)
        {
            // Two triangles per shadowed cell, over the frame's vertices, in the entry's state.
            const DrawCall* apply = entry->mpApplyPass->mRecords.mpDraws;
            const uint32_t cells = entry->mpGridResult->CountShadowedTiles(entry->mNear, entry->mFar);
            EXPECT_GT(cells, 0u);
            EXPECT_LT(cells, 200u);
            EXPECT_EQ(apply->mPrimitiveKind, ePrimitive_TriangleList);
            EXPECT_EQ(apply->mCount, 2 * cells);
            EXPECT_EQ(apply->mMaxVertex, 4 * cells - 1);
            EXPECT_EQ(apply->mRenderState, entry->mState);
            EXPECT_EQ(apply->mSortKey, 1u);
            // Its group: the shadow block, the entry's map and the scene's depth and G-buffers.
            const EffectParameterGroup* group = apply->mParameters.mpGroup;
            ASSERT_NE(group, nullptr);
            for (int32_t type : {10, 45, 57, 58, 61, 62})
                EXPECT_GE(group->FindIndex(type), 0) << type;
            EXPECT_LT(group->FindIndex(46), 0) << "no projected texture";
            const auto* block = reinterpret_cast<const int32_t*>(group->FindSlot(10));
            ASSERT_NE(block, nullptr);
        }
        EXPECT_EQ(entry->mpShadowView->mParams.mbEnabled, mapDraws ? 1 : 0);
        EXPECT_EQ(mFrame->mpClearOcclusion->mParams.mbEnabled, mapDraws ? 0 : 1);
        EXPECT_EQ(entry->mpApplyPass->mParams.mbOnceHook, 0) << "occlusion mode";
    }
}

// A grid result with no cell in the entry's range: the map is switched off and nothing is drawn,
// even though the map drew.
TEST_F(DeferredLightFrameTest, AnEntryWhoseShadowReachesNoReceiverIsSwitchedOff)
{
    DeferredLightBuildContext context = Context();
    ASSERT_TRUE(BeginDeferredLightView(context));
    ShadowGrid* receivers = Receivers(context, Vector3(30, 0, 8), 1.0f); // outside the view
    const DeferredCaster casters[1] = {Caster(Vector3(-0.5f, -0.5f, 4), Vector3(0.5f, 0.5f, 5))};
    ASSERT_EQ(AddCasterEntries(context, mLight, *receivers, casters, 1), 1);
    mFrame->mpView = mpMain;
    mFrame->mbEntriesMade = true;
    CreateDeferredLightPasses(mTargets, *mFrame, 0, false);
    DeferredLightEntry* entry = mFrame->mLists[0].mpFirst;
    EXPECT_EQ(mFrame->mpClearOcclusion, nullptr) << "direct mode has none";
    EXPECT_EQ(entry->mpApplyPass->mParams.mTargets.mColor[0].mID, 2);
    entry->mpShadowPass->NewDraw();
    DrawDeferredLights(mTargets, *mFrame, false);
    EXPECT_EQ(entry->mpShadowView->mParams.mbEnabled, 0);
    EXPECT_EQ(CountDraws(entry->mpApplyPass), 0);
}

// A light in two groups that both own a stencil bit: one mark draw for both, then one for the
// numbered group it is also in; a light in no group marks nothing.
TEST_F(DeferredLightFrameTest, ALightInTwoOneBitGroupsMarksBothWithOneDraw)
{
    LightGroup* a = mScene->FindLightGroup(Symbol("A"), true);
    LightGroup* b = mScene->FindLightGroup(Symbol("B"), true);
    LightGroup* c = mScene->FindLightGroup(Symbol("C"), true);
    LightGroup* d = mScene->FindLightGroup(Symbol("D"), true);
    ASSERT_TRUE(a && b && c && d);
    a->AddLight(&mLight);
    c->AddLight(&mLight);
    d->AddLight(&mLight);
    mScene->miShadowLayerSingleBits = 3;

    QXRenderStateBlock states[kMostLightGroupMarks];
    ASSERT_EQ(GetLightGroupMarkStates(*mScene, &mLight, false, states), 2);
    EXPECT_EQ(RS::GetField(states[0], eRSField_StencilFunc), 5u);
    EXPECT_EQ(RS::GetField(states[0], eRSField_StencilReadMask), 0x5u);
    EXPECT_EQ(RS::GetField(states[0], eRSField_StencilRef), 0x80u);
    EXPECT_EQ(RS::GetField(states[1], eRSField_StencilFunc), 2u);
    EXPECT_EQ(RS::GetField(states[1], eRSField_StencilRef), (1u << 3) | 0x80u);
    EXPECT_EQ(RS::GetField(states[1], eRSField_StencilReadMask), 0x38u);
    // Before the light's fade depth only: depth test greater-equal.
    ASSERT_EQ(GetLightGroupMarkStates(*mScene, &mLight, true, states), 2);
    EXPECT_EQ(RS::GetField(states[0], eRSField_DepthFunc), 6u);
    LightInstance alone;
    EXPECT_EQ(GetLightGroupMarkStates(*mScene, &alone, false, states), 0);

    // Their shared post values: the quad at the fade depth, or where the scene's depth puts it.
    const PostEffectViewValues faded = MakeLightGroupMarkPostValues(0.75f, 40.0f, 320, 240);
    EXPECT_FLOAT_EQ(faded.mScreenSpaceDepthScale, 0.0f);
    EXPECT_FLOAT_EQ(faded.mScreenSpaceDepthOffset, 0.75f);
    EXPECT_FLOAT_EQ(faded.mFarClip, 40.0f);
    EXPECT_EQ(faded.mTargetWidth, 320);
    EXPECT_EQ(faded.mTargetHeight, 240);
    const PostEffectViewValues plain = MakeLightGroupMarkPostValues(-1.0f, 40.0f, 320, 240);
    EXPECT_FLOAT_EQ(plain.mScreenSpaceDepthScale, PostEffectViewValues{}.mScreenSpaceDepthScale);
    EXPECT_FLOAT_EQ(plain.mScreenSpaceDepthOffset, PostEffectViewValues{}.mScreenSpaceDepthOffset);
    a->RemoveLight(&mLight);
    c->RemoveLight(&mLight);
    d->RemoveLight(&mLight);
}

// Four cascades over [0.1, 100]: made from the last down, each over its slice, all but cascade 0
// clearing the stencil bit after their draw; the shared grid result gets one job per caster.
TEST_F(DeferredLightFrameTest, CascadesAreMadeFromTheLastDownOverTheirSlices)
{
    mCamera.SetNearClip(0.1f);
    mCamera.SetFarClip(100.0f);
    mLight.mLightType.mLightType = LightType::eDirectionalSceneShadows;
    mLight.mShadowCascades = 4;
    mLight.mShadowMaxDistance = 100.0f;
    mLight.mShadowBias = 0.2f;
    DeferredLightBuildContext context = Context();
    ASSERT_TRUE(BeginDeferredLightView(context));
    ShadowGrid* receivers = Receivers(context, Vector3(0, 0, 60), 5.0f);
    const DeferredCaster casters[2] = {Caster(Vector3(-50, -5, 0.5f), Vector3(50, 5, 99)),
                                       Caster(Vector3(-1, -1, 10), Vector3(1, 1, 12))};
    ASSERT_EQ(AddCascadeEntries(context, mLight, *receivers, casters, 2), 4);
    mFrame->mJobs.Wait();
    const float ends[4] = {15.34629f, 31.45139f, 52.38876f, 100.0f};
    const DeferredLightEntry* entry = mFrame->mLists[0].mpFirst;
    for (int i = 3; i >= 0; --i, entry = entry->mpNext)
    {
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_NEAR(entry->mFar, ends[i], 2e-4f) << i;
        EXPECT_EQ(entry->mbClearStencil, i != 0) << i;
        EXPECT_FLOAT_EQ(entry->mFadeDepth, mCamera.GetProjectedDepth(100.0f));
        EXPECT_FLOAT_EQ(entry->mpShadowPass->mParams.mDepthRange[0], 0.0f);
        EXPECT_FLOAT_EQ(entry->mpShadowPass->mParams.mDepthRange[1], 1.0f);
        EXPECT_EQ(entry->mpGridResult, mFrame->mLists[0].mpFirst->mpGridResult);
    }
    EXPECT_FLOAT_EQ(mFrame->mLists[0].mpLast->mNear, 0.1f);
    EXPECT_EQ(casters[1].mpBounds->mpResult, mFrame->mLists[0].mpFirst->mpGridResult);
}

// A light whose shadow distance is not beyond the view's near distance cannot be split (the
// logarithmic split and the bias would divide by zero): no entry, and no job started for it.
// Casters outside every slice: every cascade rejected, and no job either.
TEST_F(DeferredLightFrameTest, ALightWithoutCascadesStartsNoJobs)
{
    mLight.mLightType.mLightType = LightType::eDirectionalSceneShadows;
    mLight.mShadowCascades = 2;
    DeferredLightBuildContext context = Context();
    ASSERT_TRUE(BeginDeferredLightView(context));
    ShadowGrid* receivers = Receivers(context, Vector3(0, 0, 8), 1.0f);
    const DeferredCaster inView[1] = {Caster(Vector3(-0.5f, -0.5f, 4), Vector3(0.5f, 0.5f, 5))};
    for (float distance : {1.0f, 0.5f, 0.0f, -3.0f})
    {
        mLight.mShadowMaxDistance = distance;
        EXPECT_EQ(AddCascadeEntries(context, mLight, *receivers, inView, 1), 0) << distance;
    }
    mLight.mShadowMaxDistance = 100.0f;
    const DeferredCaster outside[1] = {Caster(Vector3(500, 500, 4), Vector3(501, 501, 5))};
    EXPECT_EQ(AddCascadeEntries(context, mLight, *receivers, outside, 1), 0);
    EXPECT_TRUE(mFrame->mLists[0].IsEmpty());
    EXPECT_EQ(inView[0].mpBounds->mpResult, nullptr);
    EXPECT_EQ(outside[0].mpBounds->mpResult, nullptr);
    EXPECT_EQ(mFrame->mJobs.GetCount(), 0);
}

// Projected-texture lights: one entry each, whose map is as wide as the texture (one texel for a
// texture of no width); "Gobo Color" goes to list 1 with the blend, colour mask, alpha factor and
// draw key of its alpha mode, "Gobo Shadows" to list 0 with the apply state alone. A light whose
// texture is not there makes nothing.
TEST_F(DeferredLightFrameTest, ProjectedTextureLightsTakeTheirValuesFromTheTexture)
{
    DeferredLightBuildContext context = Context();
    ASSERT_TRUE(BeginDeferredLightView(context));
    struct Row
    {
        int32_t mKind;
        int32_t mAlphaMode;
        uint32_t mWidth;
        int32_t mList;
        const char* mProgram;
        int32_t mMapSize;
        uint32_t mMask;
        float mAlphaFactor;
        uint64_t mSortKey;
    };
    const Row rows[] = {
        {LightType::eGoboColor, 4, 64, 1, "ProjectedTextureColor", 64, 7, 0.0f, MakeDrawSortKeyNoDepth(1, 3, 0)},
        {LightType::eGoboColor, 3, 32, 1, "ProjectedTextureColor", 32, 15, 0.0f, MakeDrawSortKeyNoDepth(1, 3, 0)},
        {LightType::eGoboColor, 6, 0, 1, "ProjectedTextureColor", 1, 7, 1.0f, MakeDrawSortKeyNoDepth(2, 3, 0)},
        {LightType::eGoboShadows, 4, 128, 0, "ProjectedTextureShadow", 128, 15, 0.0f, 1},
    };
    int32_t made[2] = {0, 0};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mAlphaMode);
        LightInstance light;
        light.mLightType.mLightType = row.mKind;
        light.mSpotAlphaMode = row.mAlphaMode;
        light.mRenderLayer = 3;
        light.mSpotOuterRadius = 40.0f;
        light.mhSpotTexture = MakeTexture("gobo", row.mWidth);
        ASSERT_EQ(AddGoboEntry(context, light), 1);
        mFrame->mJobs.Wait();
        ++made[row.mList];
        const DeferredLightEntry* entry = mFrame->mLists[row.mList].mpLast;
        ASSERT_EQ(mFrame->mLists[row.mList].mCount, made[row.mList]);
        EXPECT_EQ(entry->mListIndex, row.mList);
        EXPECT_EQ(entry->mEffectType, FindEffectTypeNamed(row.mProgram));
        EXPECT_EQ(entry->mMapSize, row.mMapSize);
        EXPECT_EQ(entry->mpGoboTexture, light.mhSpotTexture.GetObject());
        EXPECT_EQ(entry->mpShadowView, nullptr);
        EXPECT_EQ(RS::GetField(entry->mState, eRSField_ColorWriteMask), row.mMask);
        EXPECT_EQ(RS::GetField(entry->mState, eRSField_StencilFunc), 5u);
        EXPECT_EQ(entry->mGoboAlphaFactor, row.mAlphaFactor);
        EXPECT_EQ(entry->mSortKey, row.mSortKey);
        EXPECT_NE(entry->mpGridResult, nullptr);
        EXPECT_EQ(mFrame->mJobs.GetCount(), 0);
        mFrame->mLists[row.mList].mpLast->mpLight = nullptr; // the light goes with this row
    }
    LightInstance missing;
    missing.mLightType.mLightType = LightType::eGoboColor;
    EXPECT_EQ(AddGoboEntry(context, missing), 0);
    EXPECT_EQ(mFrame->mLists[1].mCount, 3);
}

// The shadow block's values: the entry's matrix, place and size; the light's intensity halved in
// direct mode for a shadowed light, whole in occlusion mode and for projected textures, whose 2D
// transform maps the texture's unit square about its centre.
TEST_F(DeferredLightFrameTest, TheApplyBlockTakesTheEntryAndItsLight)
{
    LightInstance light;
    light.mIntensity = 3.0f;
    light.mSpotAlpha = 0.25f;
    light.UpdateFinalColor();
    DeferredLightEntry entry;
    entry.mpLight = &light;
    entry.mMapSize = 512;
    entry.mRegion = DeferredShadowRegion{4, 0.5f, 0.0f, 0.5f, 0.5f};
    entry.mShadowMatrix.m[3][0] = 7.0f;
    entry.mVector = Vector3(0, -1, 0);
    entry.mGoboAlphaFactor = 1.0f;
    entry.mFadeDepth = 0.75f;
    Matrix4 view;
    view.m[3][2] = 2.0f;

    ShadowViewParams direct = MakeApplyShadowViewParams(entry, 40.0f, view, false);
    EXPECT_FLOAT_EQ(direct.mLightIntensity, 1.5f);
    EXPECT_FLOAT_EQ(direct.mShadowMatrices[0].m[3][0], 7.0f);
    EXPECT_FLOAT_EQ(direct.mViewport[0], 0.5f);
    EXPECT_FLOAT_EQ(direct.mViewport[2], 0.5f);
    EXPECT_EQ(direct.mShadowMapResolution, 512);
    EXPECT_FLOAT_EQ(direct.mLightDirection.y, -1.0f);
    EXPECT_FLOAT_EQ(direct.mSpotAlpha, 0.25f);
    EXPECT_FLOAT_EQ(direct.mGoboAlphaFactor[2], 1.0f);
    EXPECT_FLOAT_EQ(direct.mFadeDepth, 0.75f);
    EXPECT_FLOAT_EQ(direct.mViewFarClip, 40.0f);
    EXPECT_FLOAT_EQ(direct.mViewMatrix.m[3][2], 2.0f);
    EXPECT_FLOAT_EQ(direct.mTextureMatrix0[0], 1.0f) << "no texture transform without a texture";
    EXPECT_FLOAT_EQ(MakeApplyShadowViewParams(entry, 40.0f, view, true).mLightIntensity, 3.0f);

    Handle<QXTexture> texture = MakeTexture("gobo", 8);
    entry.mpGoboTexture = texture.GetObject();
    const ShadowViewParams gobo = MakeApplyShadowViewParams(entry, 40.0f, view, false);
    EXPECT_FLOAT_EQ(gobo.mLightIntensity, 3.0f);
    // The default keys: no move, unit scale, no shear or turn: u' = 0.5 u + 0.5.
    EXPECT_FLOAT_EQ(gobo.mTextureMatrix0[0], 0.5f);
    EXPECT_FLOAT_EQ(gobo.mTextureMatrix0[1], 0.0f);
    EXPECT_FLOAT_EQ(gobo.mTextureMatrix0[2], 0.0f);
    EXPECT_FLOAT_EQ(gobo.mTextureMatrix0[3], 0.5f);
    EXPECT_FLOAT_EQ(gobo.mTextureMatrix1[0], 0.5f);
    EXPECT_FLOAT_EQ(gobo.mTextureMatrix1[1], 0.5f);
    light.mSpotTextureTranslate = Vector2(0.2f, 0.0f);
    EXPECT_FLOAT_EQ(MakeApplyShadowViewParams(entry, 40.0f, view, false).mTextureMatrix1[0], 0.6f);
}

// Through the frame build's entry point: lights of kinds 3, 4 and 9 have no casters (no mesh
// answers their light test), a projected-texture light without a texture and the other kinds make
// nothing; so no entry and false. Without a camera, false at once.
TEST_F(DeferredLightFrameTest, TheSceneBuildMakesNoEntriesWithoutCastersOrTextures)
{
    LightInstance lights[6];
    const int32_t kinds[6] = {
        LightType::eDirectionalShadows, LightType::ePointShadows, LightType::eDirectionalSceneShadows,
        LightType::eGoboShadows,        LightType::eGoboColor,    LightType::ePointLight};
    for (int i = 0; i < 6; ++i)
    {
        lights[i].mLightType.mLightType = kinds[i];
        mScene->AddLight(&lights[i]);
    }
    RenderSceneItem item;
    item.mpScene = mScene;
    item.mpCamera = &mCamera;
    RenderJobBatch batch(mDrawHeap);
    batch.Reset();
    EXPECT_FALSE(BuildDeferredLights(item, *mpMain, mTargets, *mFrame, batch));
    EXPECT_TRUE(mFrame->mLists[0].IsEmpty());
    EXPECT_TRUE(mFrame->mLists[1].IsEmpty());
    EXPECT_FALSE(mFrame->IsUsed());
    EXPECT_EQ(mFrame->mpView, nullptr);
    item.mpCamera = nullptr;
    EXPECT_FALSE(BuildDeferredLights(item, *mpMain, mTargets, *mFrame, batch));
    batch.Finish();
    for (LightInstance& light : lights)
        mScene->RemoveLight(&light);
}
} // namespace
