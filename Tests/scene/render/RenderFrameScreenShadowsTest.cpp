// The frame build at quality level 3, where the light environment resolves its shadows in screen
// space: a frame with a shadowed key light and a shadowed stationary point light holds, in the scene
// view and before its lighting pass, the key light's cascade passes far to near (each with its
// shadow map) and the local lights' passes, each with its light's stencil draws, the point light's
// volume drawn from the built-in sphere and the spot light's from the built-in cone grid, bent by
// the light's cone record.

#include "render/frame/FrameGraphFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../SceneTestSupport.h"
#include "address/ResourceAddress.h"
#include "core/geometry/BoundingBox.h"
#include "render/LightProjection.h"
#include "render/QXTexture.h"
#include "render/RenderFrameUpdateList.h"
#include "render/StaticRenderResources.h"
#include "render/config/RenderFeatures.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterNames.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/states/RenderStateBlock.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ObjCacheMgr.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "scene/light/EnvLightShadowCache.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/LightManager.h"
#include "scene/light/ShadowFrameRecords.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderObjectInterface.h"

namespace screen_shadows_test
{
using RS = QXRenderStateBlock;

constexpr uint32_t kOn = EnvLightData::kStateEnabled | EnvLightData::kStateValid | EnvLightData::kStateEnabledGroup;

// A render object that takes part in the frame's shadows as a box caster of group 0.
class BoxCaster : public RenderObjectInterface
{
public:
    BoxCaster(Scene* scene, float z) : RenderObjectInterface(scene, kCategoryMesh, 0), mZ(z) {}
    bool PrepareShadowCaster(ShadowCasterQuery& query) override
    {
        query.mFlagWords[0] = 1;
        query.mFlagWords[1] = 1;
        query.mbCastsShadows = true;
        query.mGroupMask = 1;
        query.mIdentity = 0x51;
        BoundingBox(Vector3(-1.0f, 0.0f, mZ - 1.0f), Vector3(1.0f, 2.0f, mZ + 1.0f)).GetCorners(query.mCorners);
        return true;
    }
    float mZ;
};

class RenderFrameScreenShadowsTest : public FrameGraphFixture
{
protected:
    void SetUp() override
    {
        FrameGraphFixture::SetUp();
        // Uniform blocks then live on the frame heap, where the test reads them back.
        mpContext->mCapabilityBits |= 1u << kEmulatedUniformBuffersCapability;
        ASSERT_FALSE(RenderFeatures::Exists());
        RenderFeatures::Create();
        GetRenderFrameBuildSettings() = RenderFrameBuildSettings();
        ResetCameraVelocityHistory();
        // The light volumes are the renderer's built-in meshes.
        ASSERT_TRUE(CreateStaticTextures());
        mScene = mScenes.Make("screen_shadows.scene");
        mScene->mbAfterEffectsEnabled = true;
        mScene->InsertIntoOpenScenes();
        mCamera.SetFOV(60.0f);
        mCamera.SetAspectRatio(4.0f / 3.0f);
        mCamera.SetNearClip(0.5f);
        mCamera.SetFarClip(100.0f);
        mCamera.SetPositionAndTarget(Vector3(0, 1, -5), Vector3(0, 1, 5));
        mScene->FindOrCreateCameraLayer("screen_shadows.scene", 0);
        mScene->ActivateCamera(&mCamera);
        // One box near the camera (in cascades 0 and 1), one far off (in cascade 2).
        mCasters.push_back(std::make_unique<BoxCaster>(mScene, 0.0f));
        mCasters.push_back(std::make_unique<BoxCaster>(mScene, 20.0f));

        auto* baked = static_cast<QXTexture*>(GetMetaClassDescription<QXTexture>()->New());
        baked->mWidth = 256;
        baked->mHeight = 256;
        baked->mNumMipLevels = 1;
        mBaked = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("screen_shadows_baked.d3dtx")), baked,
                                               GetMetaClassDescription<QXTexture>());

        LightManager* manager = mScene->GetLightManager();
        ASSERT_NE(manager, nullptr);
        EnvLightData& sun = AddLight("Sun", eLightEnvType_DirectionalKey, eLightEnvMobility_Moveable);
        sun.mShadowType = eLightEnvShadowType_Dynamic;
        // Straight down, so the box's shadow falls on what the camera sees.
        sun.mRotation = Quaternion(0.70710677f, 0.0f, 0.0f, 0.70710677f);
        EnvLightData& lamp = AddLight("Lamp", eLightEnvType_Point, eLightEnvMobility_Stationary);
        lamp.mShadowType = eLightEnvShadowType_Static;
        lamp.mPosition = Vector3(0.5f, 1.0f, 2.0f);
        lamp.mRadius = 3.0f;
        Bake(*mLights.back(), 2);
        EnvLightData& torch = AddLight("Torch", eLightEnvType_Spot, eLightEnvMobility_Stationary);
        torch.mShadowType = eLightEnvShadowType_Static;
        torch.mPosition = Vector3(-1.0f, 1.0f, 1.0f);
        torch.mRadius = 4.0f;
        torch.mSpotAngleInner = 0.4f;
        torch.mSpotAngleOuter = 0.8f;
        Bake(*mLights.back(), 1);
    }
    // The light's baked shadow layer and texture at every quality.
    void Bake(EnvironmentLight& light, uint32_t layer)
    {
        for (auto& entry : light.mInternalData.mEntryForQuality)
        {
            entry.mShadowLayer = layer;
            entry.mhStaticShadowTexture = Handle<QXTexture>(mBaked.GetHandleObjectInfo());
        }
    }
    void TearDown() override
    {
        for (const std::unique_ptr<EnvironmentLight>& light : mLights)
        {
            for (auto& entry : light->mInternalData.mEntryForQuality)
                entry.mhStaticShadowTexture = Handle<QXTexture>();
            mScene->GetLightManager()->RemoveEnvironmentLight(light.get());
        }
        mLights.clear();
        mCasters.clear();
        mpGraph.reset();
        mpUpdates.reset();
        mScenes = scenetest::SceneHolder();
        mBaked = HandleBase();
        GetRenderFrameBuildSettings() = RenderFrameBuildSettings();
        ResetCameraVelocityHistory();
        RenderFeatures::Destroy();
        // The frame build made the shadow cache's texture: it goes before the device, as at shutdown.
        ReleaseEnvLightShadowCache();
        ReleaseStaticTextures();
        FrameGraphFixture::TearDown();
    }

    // The manager files a light by its mobility when it is added.
    EnvLightData& AddLight(const char* name, int32_t type, int32_t mobility)
    {
        mLights.push_back(std::make_unique<EnvironmentLight>());
        EnvironmentLight& light = *mLights.back();
        light.mpAgent = scenetest::SceneHolder::AddAgent(mScene, name);
        light.mData.mType = type;
        light.mData.mMobility = mobility;
        light.mData.mGroupMask = 1;
        light.mData.mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
        light.mData.mIntensity = 1.0f;
        light.mData.mDimmer = 1.0f;
        light.mData.mOpacity = 1.0f;
        light.mData.mStateBits |= kOn;
        light.mpLightManager = mScene->GetLightManager();
        mScene->GetLightManager()->AddEnvironmentLight(&light);
        return light.mData;
    }

    void Build()
    {
        mpGraph.reset();
        mpUpdates = std::make_unique<RenderFrameUpdateList>(&mHeap, nullptr, kFrame + mBuilds + 1, 0);
        mpGraph = std::make_unique<RenderFrameGraph>(mHeap, kFrame + static_cast<int32_t>(++mBuilds), mpUpdates.get());
        ASSERT_TRUE(BuildRenderFrame(*mpGraph, mTargets, mBuildHeap, 1.0f / 30.0f));
    }
    const RenderView* SceneView() const
    {
        for (const RenderView* view = mpGraph->GetViews().mpHead; view != nullptr; view = view->mpNextInFrame)
            if (view->mParams.mViewKind == 0 && std::string(view->mpName) == "Camera")
                return view;
        return nullptr;
    }
    static std::vector<const RenderPass*> Passes(const RenderView& view)
    {
        std::vector<const RenderPass*> passes;
        for (const RenderViewEntry* e = view.mEntries.mpHead; e != nullptr; e = e->mpNext)
            if (e->mEntryKind == RenderViewEntry::eKind_Pass)
                passes.push_back(static_cast<const RenderPass*>(e));
        return passes;
    }
    // The memory block of a uniform type in the draw's parameters.
    static const float* Block(const DrawCall& draw, int32_t type)
    {
        for (const DrawParameters* list = &draw.mParameters; list != nullptr; list = list->mpNext)
            if (list->mpGroup != nullptr)
                if (const uint32_t* slot = list->mpGroup->FindSlot(type))
                    return GetSlotPointer<const float>(slot, 0);
        return nullptr;
    }
    static std::vector<const DrawCall*> DrawsOf(const RenderPass& pass)
    {
        std::vector<const DrawCall*> draws;
        for (const DrawCall* draw = pass.mRecords.mpDraws; draw != nullptr; draw = draw->mpNext)
            draws.insert(draws.begin(), draw);
        return draws;
    }

    LinearHeap mBuildHeap{0x80000, -1, eMiscAlloc};
    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    Camera mCamera;
    HandleBase mBaked;
    std::vector<std::unique_ptr<BoxCaster>> mCasters;
    std::vector<std::unique_ptr<EnvironmentLight>> mLights;
    std::unique_ptr<RenderFrameUpdateList> mpUpdates;
    std::unique_ptr<RenderFrameGraph> mpGraph;
    int32_t mBuilds = 0;
};

TEST_F(RenderFrameScreenShadowsTest, TheKeyLightsCascadesAndThePointLightsPassGoBeforeTheLightingPass)
{
    RenderFeatures::SetQualityLevel(3);
    RenderFeatures::SetFeatureEnabled(eRenderFeature_Shadows, true);
    ASSERT_GE(GetRenderFrameBuildSettings().mRenderLevel, 7) << "the light environment's level";
    Build();
    const RenderView* view = SceneView();
    ASSERT_NE(view, nullptr);
    const RenderPass* lighting = view->GetPass(5);
    ASSERT_NE(lighting, nullptr);

    // The local light first (the frame's lights come before step 7), then the cascades far to
    // near, all between the shadow pass and the lighting pass.
    std::vector<std::string> names;
    bool between = false;
    for (const RenderPass* pass : Passes(*view))
    {
        if (pass == lighting)
            break;
        if (between)
            names.push_back(pass->mpName);
        between = between || pass->mParams.mPassType == 4;
    }
    ASSERT_EQ(names.size(), 5u);
    // The local lights in the frame's stationary list order.
    const bool lampFirst = names[0] == "Apply Deferred Light Lamp";
    EXPECT_EQ(names[lampFirst ? 1 : 0], "Apply Deferred Light Torch");
    EXPECT_EQ(names[lampFirst ? 0 : 1], "Apply Deferred Light Lamp");
    const std::vector<std::string> cascades(names.begin() + 2, names.end());
    const std::vector<std::string> expected = {"Apply Deferred Shadow Cascade Sun 2",
                                               "Apply Deferred Shadow Cascade Sun 1",
                                               "Apply Deferred Shadow Cascade Sun 0"};
    EXPECT_EQ(cascades, expected);

    std::vector<const RenderPass*> applied;
    for (const RenderPass* pass : Passes(*view))
        if (std::string(pass->mpName).rfind("Apply Deferred ", 0) == 0)
            applied.push_back(pass);
    ASSERT_EQ(applied.size(), 5u);
    if (!lampFirst)
        std::swap(applied[0], applied[1]); // lamp, torch, then the cascades
    for (const RenderPass* pass : applied)
    {
        SCOPED_TRACE(pass->mpName);
        EXPECT_EQ(pass->mParams.mTargets.mColor[0].mID, eRenderTargetID_EnvLightShadows);
        EXPECT_EQ(pass->mParams.mTargets.mDepth.mID, eRenderTargetID_DepthBuffer);
    }

    // The local lights' group is the frame's one shadow group: group 0 owns stencil bit 0, so each
    // light's first pass opens with one mask draw over that bit.
    const StaticGeometry* sphere =
        GetStaticGeometry(eStaticGeometry_SolidSphere, static_cast<uint32_t>(mpGraph->GetFrameNumber()));
    ASSERT_NE(sphere, nullptr);
    const std::vector<const DrawCall*> lamp = DrawsOf(*applied[0]);
    ASSERT_EQ(lamp.size(), 4u) << "mask, shadow-map apply, baked apply, reset";
    for (const DrawCall* draw : lamp)
    {
        EXPECT_EQ(draw->mpGeometry, sphere->mpVertexState.Get()) << "the volume is the built-in sphere";
        EXPECT_EQ(draw->mpIndexBuffer, sphere->mpIndexBuffer.Get());
        EXPECT_EQ(draw->mCount, 432u);
    }
    EXPECT_EQ(RS::GetField(lamp[0]->mRenderState, eRSField_StencilFunc), uint32_t(eRSCompare_NotEqual));
    EXPECT_EQ(RS::GetField(lamp[0]->mRenderState, eRSField_StencilReadMask), 1u);
    EXPECT_EQ(RS::GetField(lamp[0]->mRenderState, eRSField_ColorWriteMask), 0u);
    // Its baked layer 2 is its channel: blue.
    EXPECT_EQ(RS::GetField(lamp[1]->mRenderState, eRSField_ColorWriteMask), 4u);
    EXPECT_EQ(RS::GetField(lamp[2]->mRenderState, eRSField_ColorWriteMask), 4u);
    EXPECT_EQ(RS::GetField(lamp[3]->mRenderState, eRSField_StencilPassOp), uint32_t(eRSStencil_Zero));

    // The torch's volume is the built-in cone grid, bent by its cone record: outer angle 0.8, reach
    // 4 x 1.05, 18 sides by 12 rows; its baked layer 1 writes green.
    const StaticGeometry* cone = GetStaticGeometry(eStaticGeometry_ConeGrid, static_cast<uint32_t>(kFrame + mBuilds));
    ASSERT_NE(cone, nullptr);
    const std::vector<const DrawCall*> torch = DrawsOf(*applied[1]);
    // No caster stands in the torch's cone: only its baked shadow is applied.
    ASSERT_EQ(torch.size(), 3u) << "mask, baked apply, reset";
    static const int32_t kProjection = FindEffectParameterType("BufferSimple");
    for (const DrawCall* draw : torch)
    {
        EXPECT_EQ(draw->mpGeometry, cone->mpVertexState.Get());
        EXPECT_EQ(draw->mCount, 792u);
        const float* block = Block(*draw, kProjection);
        ASSERT_NE(block, nullptr);
        LightConeRecord record;
        std::memcpy(&record, block, sizeof(record));
        EXPECT_FLOAT_EQ(record.mPosition.x, -1.0f);
        EXPECT_FLOAT_EQ(record.mSinHalfAngle, std::sin(0.4f));
        EXPECT_FLOAT_EQ(record.mExtra[0], 4.0f * 1.05f);
        EXPECT_EQ(record.mValueA, 12u);
        EXPECT_FLOAT_EQ(record.mSideFactor, 1.0f / std::cos(3.14159265f / 18.0f));
    }
    EXPECT_EQ(RS::GetField(torch[1]->mRenderState, eRSField_ColorWriteMask), 2u);

    const size_t cascadeDraws[3] = {3, 2, 1}; // cascades 2, 1, 0: the mask draw in the first only
    for (size_t c = 0; c < 3; ++c)
    {
        SCOPED_TRACE(c);
        const std::vector<const DrawCall*> draws = DrawsOf(*applied[2 + c]);
        ASSERT_EQ(draws.size(), cascadeDraws[c]);
        const DrawCall& shadow = *draws[c == 0 ? 1 : 0];
        EXPECT_EQ(RS::GetField(shadow.mRenderState, eRSField_ColorWriteMask), 1u);
        EXPECT_EQ(RS::GetField(shadow.mRenderState, eRSField_StencilReadMask), 160u);
    }
    EXPECT_EQ(RS::GetField(DrawsOf(*applied[2])[0]->mRenderState, eRSField_StencilReadMask), 1u);

    // Below quality 3 the light environment draws its shadows into its cache: no screen-space pass.
    RenderFeatures::SetQualityLevel(1);
    Build();
    for (const RenderPass* pass : Passes(*SceneView()))
        EXPECT_NE(std::string(pass->mpName).rfind("Apply Deferred ", 0), 0u) << pass->mpName;
}
} // namespace screen_shadows_test
