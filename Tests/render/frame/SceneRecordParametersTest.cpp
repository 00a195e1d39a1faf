// What a scene record binds for every draw of its views and what its camera views hold: the scene
// block filled from the record's values (the scene slot's, the device's levels, the request's atlas
// and HDR switch), the scene textures and the environment flag, the camera-view blocks filled when
// the frame is finished (from the views' camera values, or by the scene slot for views drawn from a
// scene camera), and the frame-wide program the set-up takes.

#include "FrameGraphFixture.h"

#include "../effects/EffectCacheFixture.h"
#include "address/ResourceAddress.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameUpdateList.h"
#include "render/StaticRenderResources.h"
#include "render/config/RenderPrefs.h"
#include "render/config/ReversedDepth.h"
#include "render/effects/EffectDefaultBlocks.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectProgramProvider.h"
#include "render/effects/EffectQuality.h"
#include "render/effects/UniformBufferLayouts.h"
#include "render/frame/SceneRecordParameters.h"
#include "render/frame/ViewUniformBlocks.h"
#include "resources/ObjCacheMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The record fills run without a scene layer: a scene is only carried, never read, by the records.
alignas(16) char sSceneStandIn[16];
Scene* const kScene = reinterpret_cast<Scene*>(sSceneStandIn);
alignas(16) char sCameraStandIn[16];
Camera* const kSceneCamera = reinterpret_cast<Camera*>(sCameraStandIn);

// What the test slots saw and hand out.
struct SlotLog
{
    QXTexture* mpBrushNear = nullptr;
    QXTexture* mpGobo = nullptr;
    QXTexture* mpEnvironment = nullptr;
    int32_t mPrepared = 0;
    std::vector<const RenderCameraView*> mFilled;
};
SlotLog sLog;

void PrepareForTest(RenderSceneRecord& record, SceneRecordTextures& textures)
{
    ++sLog.mPrepared;
    record.mSceneShaderParams.mFogStart = 3.0f;
    record.mSceneShaderParams.mFogEnd = 5.0f;
    record.mSceneShaderParams.mMaterialSceneTime = 7.5f;
    textures.mpBrushNear = sLog.mpBrushNear;
    textures.mpGobo = sLog.mpGobo;
    textures.mpEnvironment = sLog.mpEnvironment;
}

bool FillForTest(const RenderSceneRecord&, RenderCameraView& view)
{
    sLog.mFilled.push_back(&view);
    return true;
}

const float* Member(const float* block, int32_t type, const char* name)
{
    const UniformMemberRow* row = FindUniformMemberRow(type, name);
    EXPECT_NE(row, nullptr) << name;
    return row != nullptr ? block + row->offset : block;
}

// The memory a group's uniform block of the type lies in (emulated uniform buffers).
const float* BlockOf(const EffectParameterGroup* group, int32_t type)
{
    if (group == nullptr)
        return nullptr;
    const uint32_t* slot = group->FindSlot(type);
    return slot != nullptr ? GetSlotPointer<const float>(slot, 0) : nullptr;
}

// The newest group of the list that holds the type.
const EffectParameterGroup* GroupWith(const DrawParameters& list, int32_t type)
{
    for (const DrawParameters* node = &list; node != nullptr; node = node->mpNext)
        if (node->mpGroup != nullptr && node->mpGroup->FindIndex(type) >= 0)
            return node->mpGroup;
    return nullptr;
}

class SceneRecordParametersTest : public FrameGraphFixture
{
protected:
    void SetUp() override
    {
        FrameGraphFixture::SetUp();
        mpContext->mCapabilityBits |= 1u << kEmulatedUniformBuffersCapability;
        SetReversedDepthInUse(false);
        RenderSceneRecordHooks& hooks = GetRenderSceneRecordHooks();
        mSavedPrepare = hooks.prepareScene.Get();
        mSavedFill = hooks.fillCameraView.Get();
        hooks.prepareScene.Set(nullptr);
        hooks.fillCameraView.Set(nullptr);
        sLog = SlotLog{};
    }
    void TearDown() override
    {
        RenderSceneRecordHooks& hooks = GetRenderSceneRecordHooks();
        hooks.prepareScene.Set(mSavedPrepare);
        hooks.fillCameraView.Set(mSavedFill);
        sLog = SlotLog{};
        FrameGraphFixture::TearDown();
    }

    static RenderSceneRecordRequest Request(Scene* scene, uint32_t atlas, uint32_t hdr, uint32_t environment)
    {
        RenderSceneRecordRequest request;
        request.mpScene = scene;
        request.mShadowAtlasResolution = atlas;
        request.mbHDR = hdr;
        request.mbEnvironmentTexture = environment;
        return request;
    }

    static CameraViewValues CameraValues()
    {
        CameraViewValues values;
        values.mView.FromTranslation(Vector3(1.0f, -2.0f, 3.0f));
        values.mProjection.Perspective(1.0f, 16.0f / 9.0f, 1.0f, 101.0f);
        values.mNearClip = 1.0f;
        values.mFarClip = 101.0f;
        values.mHorizontalFov = 1.2f;
        values.mVerticalFov = 0.8f;
        values.mAspect = 1.5f;
        return values;
    }

    RenderFrameUpdateList mUpdates{&mHeap, nullptr, kFrame, 0};
    RenderFrameGraph mRecordGraph{mHeap, kFrame, &mUpdates};
    void (*mSavedPrepare)(RenderSceneRecord&, SceneRecordTextures&) = nullptr;
    bool (*mSavedFill)(const RenderSceneRecord&, RenderCameraView&) = nullptr;
};

TEST_F(SceneRecordParametersTest, EveryPassOfTheRecordBindsItsSceneBlock)
{
    RenderSceneRecord* record = mRecordGraph.AddSceneRecord(Request(nullptr, 2048, 1, 1));
    ASSERT_NE(record, nullptr);
    const SceneShaderParams& params = record->mSceneShaderParams;
    EXPECT_EQ(params.mShadowAtlasResolution, 2048u);
    EXPECT_TRUE(params.mbHDR);
    EXPECT_EQ(params.mGlobalLevelWhite, RenderPrefs::GetLevelWhitePoint());
    EXPECT_EQ(params.mGlobalLevelBlack, RenderPrefs::GetLevelBlackPoint());
    EXPECT_EQ(params.mGlobalLevelIntensity, RenderPrefs::GetLevelIntensity());
    EXPECT_EQ(params.mFogColor, Color(0.0f, 0.0f, 0.0f, 0.0f)) << "no scene, no fog";
    EXPECT_EQ(record->mFlags & kSceneRecordFlagEnvironment, 0u) << "no scene, no environment texture";

    RenderView* view = mRecordGraph.AddView(*record, RenderViewParams{});
    RenderPassParams passParams(5);
    passParams.mWidth = 64;
    passParams.mHeight = 32;
    RenderPass* pass = view->AddPass(passParams, mTargets);
    ASSERT_NE(pass, nullptr);
    for (uint32_t type : {1u, 47u, 48u, 77u})
        EXPECT_TRUE(pass->mParameters.mMask.Test(type)) << type;
    EXPECT_FALSE(pass->mParameters.mMask.Test(49u));

    const float* block = BlockOf(GroupWith(pass->mParameters, kBufferSceneType), kBufferSceneType);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(*Member(block, 1, "sHDRRange"), 6.0f);
    EXPECT_EQ(*Member(block, 1, "sShadowAtlasResolution"), 2048.0f);
    EXPECT_EQ(*Member(block, 1, "sShadowAtlasInvResolution"), 1.0f / 2048.0f);
    EXPECT_EQ(Member(block, 1, "sFogParams")[1], 1000000.0f) << "fog off: an empty range";
    EXPECT_EQ(*Member(block, 1, "sBrushMipBias"), -1.0f);
    // The words the fill leaves are the block's defaults.
    const auto* defaults = static_cast<const float*>(GetEffectDefaultBlock(kBufferSceneType));
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(std::memcmp(block + 96, defaults + 96, 4 * sizeof(float)), 0);
}

TEST_F(SceneRecordParametersTest, TheSceneSlotGivesValuesAndTexturesAndTheEnvironmentFlag)
{
    GetRenderSceneRecordHooks().prepareScene.Set(&PrepareForTest);
    QXTexture brushNear;
    QXTexture gobo;
    QXTexture environment;
    sLog.mpBrushNear = &brushNear;
    sLog.mpGobo = &gobo;
    sLog.mpEnvironment = &environment;

    struct Case
    {
        uint32_t asked;
        bool bTexture;
        bool bFlagged;
    };
    for (const Case& c : {Case{1, true, true}, Case{0, true, false}, Case{1, false, false}})
    {
        sLog.mpEnvironment = c.bTexture ? &environment : nullptr;
        RenderSceneRecord* record = mRecordGraph.AddSceneRecord(Request(kScene, 0, 0, c.asked));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ((record->mFlags & kSceneRecordFlagEnvironment) != 0, c.bFlagged) << c.asked << c.bTexture;
        EXPECT_EQ(record->mParameters.mMask.Test(49u), c.bFlagged) << c.asked << c.bTexture;
        EXPECT_EQ(record->mpGoboTexture, &gobo);
        const EffectParameterGroup* group = GroupWith(record->mParameters, kBufferSceneType);
        ASSERT_NE(group, nullptr);
        const uint32_t* near = group->FindSlot(kBrushNearMapType);
        ASSERT_NE(near, nullptr);
        EXPECT_EQ(group->GetBinding(group->FindIndex(kBrushNearMapType)), eEffectBinding_Texture);
        EXPECT_EQ(GetSlotPointer<QXTexture>(near, 1), &brushNear);
        EXPECT_EQ(group->GetBinding(group->FindIndex(kBrushFarMapType)), eEffectBinding_None) << "no far texture";
        EXPECT_EQ(GetSlotPointer<QXTexture>(group->FindSlot(kLightEnvShadowGoboMapType), 1), &gobo);
        if (c.bFlagged)
        {
            EXPECT_EQ(GetSlotPointer<QXTexture>(group->FindSlot(kEnvironmentMapType), 1), &environment);
        }

        const float* block = BlockOf(group, kBufferSceneType);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(Member(block, 1, "sFogParams")[0], 3.0f);
        EXPECT_EQ(Member(block, 1, "sFogParams")[1], 0.5f);
        EXPECT_EQ(*Member(block, 1, "sMaterialSceneTime"), 7.5f);
    }
    EXPECT_EQ(sLog.mPrepared, 3);
    // A record without a scene does not ask the slot.
    mRecordGraph.AddEmptySceneRecord();
    EXPECT_EQ(sLog.mPrepared, 3);
}

TEST_F(SceneRecordParametersTest, FinishFillsEachCameraBlockFromItsViewsCameraValues)
{
    RenderSceneRecord* record = mRecordGraph.AddSceneRecord(Request(nullptr, 0, 0, 0));
    ASSERT_NE(record, nullptr);
    const CameraViewValues camera = CameraValues();
    RenderViewParams params;
    params.mpCamera = &camera;
    params.mClipPlaneCount = 3;
    params.mClipPlanes[0] = Vector4(1.0f, 0.0f, 0.0f, 2.0f);
    params.mClipPlanes[1] = Vector4(0.0f, 1.0f, 0.0f, 3.0f);
    params.mClipPlanes[2] = Vector4(0.0f, 0.0f, 1.0f, 4.0f);
    params.mViewport = NormalizedViewport{0.5f, 0.5f, 0.25f, 0.5f, 0.0f, 1.0f};
    RenderView* view = mRecordGraph.AddView(*record, params);
    RenderPassParams passParams(5);
    passParams.mWidth = 640;
    passParams.mHeight = 360;
    RenderPass* pass = view->AddPass(passParams, mTargets);
    ASSERT_NE(pass, nullptr);
    ASSERT_NE(pass->mpCameraView, nullptr);
    const float* block = pass->mpCameraView->mpCameraBlock;
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(pass->mParameters.mMask.Test(0u));
    EXPECT_EQ(BlockOf(GroupWith(pass->mParameters, kBufferCameraType), kBufferCameraType), block);
    EXPECT_EQ(pass->mpCameraView->mpPostBlock, nullptr) << "no scene: no post-effect block";

    // Until the frame is finished a draw reads the camera defaults.
    std::vector<float> defaults(kBufferCameraFloats);
    InitBufferCameraDefaults(defaults.data());
    EXPECT_EQ(std::vector<float>(block, block + kBufferCameraFloats), defaults);

    mRecordGraph.Finish();
    EXPECT_EQ(*Member(block, 0, "sCameraNear"), 1.0f);
    EXPECT_EQ(*Member(block, 0, "sCameraFar"), 101.0f);
    EXPECT_FLOAT_EQ(Member(block, 0, "sUnprojectDepthParam")[0], 1.01f);
    EXPECT_FLOAT_EQ(Member(block, 0, "sUnprojectDepthParam")[1], -0.01f);
    int32_t viewport[4] = {};
    std::memcpy(viewport, Member(block, 0, "sViewportInt"), sizeof(viewport));
    EXPECT_EQ(viewport[0], 320);
    EXPECT_EQ(viewport[1], 180);
    EXPECT_EQ(viewport[2], 160);
    EXPECT_EQ(viewport[3], 180);
    EXPECT_EQ(Member(block, 0, "sBackbufferParams")[0], 1.0f / 640.0f);
    EXPECT_EQ(Member(block, 0, "sBackbufferParams")[1], 1.0f / 360.0f);
    const float* planes = Member(block, 0, "sCameraClipPlanes");
    EXPECT_EQ(std::vector<float>(planes, planes + 16),
              (std::vector<float>{1, 0, 0, 2, 0, 1, 0, 3, 0, 0, 1, 4, 0, 0, 0, 1}));
    EXPECT_EQ(Member(block, 0, "sViewMatrix")[13], -2.0f);
}

TEST_F(SceneRecordParametersTest, ViewsOfASceneCameraAreFilledThroughTheSceneSlot)
{
    GetRenderSceneRecordHooks().fillCameraView.Set(&FillForTest);
    RenderSceneRecord* record = mRecordGraph.AddSceneRecord(Request(kScene, 0, 0, 0));
    ASSERT_NE(record, nullptr);
    CameraViewValues sceneCamera = CameraValues();
    sceneCamera.mpSourceCamera = kSceneCamera;
    const CameraViewValues madeCamera = CameraValues();

    RenderViewParams sceneParams;
    sceneParams.mpCamera = &sceneCamera;
    RenderView* sceneView = mRecordGraph.AddView(*record, sceneParams);
    RenderViewParams computeParams;
    computeParams.mpCamera = &madeCamera;
    computeParams.mViewKind = 8;
    RenderView* computeView = mRecordGraph.AddView(*record, computeParams);
    RenderPassParams passParams(5);
    passParams.mWidth = 32;
    passParams.mHeight = 32;
    const RenderPass* scenePass = sceneView->AddPass(passParams, mTargets);
    const RenderPass* computePass = computeView->AddPass(passParams, mTargets);
    ASSERT_NE(scenePass, nullptr);
    ASSERT_NE(computePass, nullptr);

    // A scene view of a record with a scene holds the post-effect and brush blocks too, at their
    // defaults until filled.
    const RenderCameraView* sceneRecord = scenePass->mpCameraView;
    ASSERT_NE(sceneRecord->mpPostBlock, nullptr);
    ASSERT_NE(sceneRecord->mpBrushBlock, nullptr);
    for (uint32_t type : {0u, 13u, 14u})
        EXPECT_TRUE(scenePass->mParameters.mMask.Test(type)) << type;
    const auto* postDefaults = static_cast<const float*>(GetEffectDefaultBlock(kBufferPostType));
    ASSERT_NE(postDefaults, nullptr);
    EXPECT_EQ(std::memcmp(sceneRecord->mpPostBlock, postDefaults, kUniformBufferRows[kBufferPostType].size * 4), 0);
    EXPECT_EQ(computePass->mpCameraView->mpPostBlock, nullptr) << "kind 8 has the camera block only";
    EXPECT_FALSE(computePass->mParameters.mMask.Test(13u));

    mRecordGraph.Finish();
    ASSERT_EQ(sLog.mFilled.size(), 1u) << "only the view drawn from a scene camera goes to the scene";
    EXPECT_EQ(sLog.mFilled[0], sceneRecord);
    std::vector<float> defaults(kBufferCameraFloats);
    InitBufferCameraDefaults(defaults.data());
    EXPECT_EQ(std::vector<float>(sceneRecord->mpCameraBlock, sceneRecord->mpCameraBlock + kBufferCameraFloats),
              defaults)
        << "the slot filled it";
    EXPECT_EQ(*Member(computePass->mpCameraView->mpCameraBlock, 0, "sCameraFar"), 101.0f);
}

TEST_F(SceneRecordParametersTest, WithoutAnUpdateListRecordsAndViewsHoldNoBlocks)
{
    RenderSceneRecord* record = mGraph.AddSceneRecord(Request(nullptr, 512, 1, 0));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mSceneShaderParams.mShadowAtlasResolution, 512u);
    EXPECT_FALSE(record->mParameters.mMask.Test(1u));
    RenderView* view = mGraph.AddView(*record, RenderViewParams{});
    RenderPass* pass = view->AddPass(RenderPassParams(5), mTargets);
    ASSERT_NE(pass->mpCameraView, nullptr);
    EXPECT_EQ(pass->mpCameraView->mpCameraBlock, nullptr);
    mGraph.Finish();
    EXPECT_TRUE(mGraph.IsFinished());
}

TEST_F(SceneRecordParametersTest, SetupBindsTheLookupTexturesTheQualityLevelTakes)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    ASSERT_NE(cache, nullptr);
    // The two lookups listed in the object cache as if loaded from the game data.
    ReleaseStaticResourceHandles();
    auto* random = new QXTexture();
    auto* tetrahedral = new QXTexture();
    HandleBase listedRandom =
        cache->AddObject(ResourceAddress(Symbol(GetStaticLookupTextureName(eStaticLookup_Random))), random,
                         GetMetaClassDescription<QXTexture>());
    HandleBase listedTetrahedral =
        cache->AddObject(ResourceAddress(Symbol(GetStaticLookupTextureName(eStaticLookup_Tetrahedral))), tetrahedral,
                         GetMetaClassDescription<QXTexture>());
    const bool existed = RenderFeatures::Exists();
    const int32_t savedLevel = existed ? RenderFeatures::GetQualityLevel() : 0;
    if (!existed)
        RenderFeatures::Create();

    struct Case
    {
        int32_t level;
        bool bTetrahedral;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}})
    {
        RenderFeatures::SetQualityLevel(c.level);
        LinearHeap heap{0x10000, -1, eMiscAlloc};
        RenderFrameGraph graph{heap, kFrame, nullptr};
        graph.Setup();
        const EffectParameterGroup* group = graph.GetParameterGroup();
        ASSERT_NE(group, nullptr);
        const uint32_t* randomSlot = group->FindSlot(82);
        ASSERT_NE(randomSlot, nullptr) << c.level;
        EXPECT_EQ(group->GetBinding(group->FindIndex(82)), eEffectBinding_Texture) << c.level;
        EXPECT_EQ(GetSlotPointer<QXTexture>(randomSlot, 1), random) << c.level;
        EXPECT_EQ(graph.GetParameters().mMask.Test(83u), c.bTetrahedral) << c.level;
        if (c.bTetrahedral)
        {
            EXPECT_EQ(GetSlotPointer<QXTexture>(group->FindSlot(83), 1), tetrahedral) << c.level;
        }
        // The frame targets stay bound beside them.
        EXPECT_TRUE(graph.GetParameters().mMask.Test(57u)) << c.level;
        graph.Clear();
    }

    ReleaseStaticResourceHandles();
    cache->UnloadHandle(listedRandom);
    cache->UnloadHandle(listedTetrahedral);
    if (existed)
        RenderFeatures::SetQualityLevel(savedLevel);
    else
        RenderFeatures::Destroy();
    EXPECT_EQ(GetRandomLookupTexture(), nullptr) << "the lookups are gone again";
    ReleaseStaticResourceHandles();
}

class FrameGraphSetupTest : public EffectCacheFixture
{
};

TEST_F(FrameGraphSetupTest, SetupTakesTheFrameWideProgram)
{
    BuildEffectParameterTables();
    EffectProgramProvider provider;
    provider.mTypes[39].mPassCount = 3;
    SetEffectProgramProvider(&provider);
    LinearHeap heap{0x10000, -1, eMiscAlloc};
    RenderFrameGraph graph{heap, 4, nullptr};
    graph.Setup();
    QXEffectProgram* expected = QXEffectCache::GetProgram(nullptr, 4, 39, 0, 0, GetEffectQuality());
    SetEffectProgramProvider(nullptr);
    ASSERT_NE(graph.GetProgram(), nullptr);
    EXPECT_EQ(graph.GetProgram(), expected);
    EXPECT_EQ(graph.GetProgram()->mPassCount, 3);
    graph.Clear();
}
} // namespace
