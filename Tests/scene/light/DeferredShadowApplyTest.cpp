// The screen-space shadow passes: a light's stencil draws from its groups' slots, the shadow
// channels' colour masks, the key light's cascade ranges (ending at 40 whatever the view's far
// plane), the camera inside or outside a light's volume, the programs, and the local lights' passes
// before the lighting pass with their stencil, apply and reset draws.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "core/memory/LinearHeap.h"
#include "render/LightProjection.h"
#include "render/QXTexture.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/config/RenderTargetTable.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/states/RenderStateBlock.h"
#include "scene/camera/Camera.h"
#include "scene/light/DeferredShadowApply.h"
#include "scene/light/DeferredShadowStencil.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/light/ShadowFrameRecords.h"
#include "scene/light/ShadowViewParams.h"

namespace deferred_shadow_apply_test
{
using RS = QXRenderStateBlock;

// A light-environment group's stencil place: its index among the frame's shadow groups and the value
// it writes.
struct StencilGroupSlot
{
    int32_t mStencilId = 0;
    uint32_t mStencilBit = 0;
};

// The pass's draws in the order they were added.
std::vector<const DrawCall*> DrawsOf(const RenderPass& pass)
{
    std::vector<const DrawCall*> draws;
    for (const DrawCall* draw = pass.mRecords.mpDraws; draw != nullptr; draw = draw->mpNext)
        draws.insert(draws.begin(), draw);
    return draws;
}

uint32_t Field(const DrawCall& draw, uint32_t field)
{
    return RS::GetField(draw.mRenderState, field);
}

class DeferredShadowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mpContext = SceneLightFrameData::Create(mHeap);
        ASSERT_NE(mpContext, nullptr);
        mpRecord = mGraph.AddEmptySceneRecord();
        ASSERT_NE(mpRecord, nullptr);
        mpPass = mpRecord != nullptr ? MakeView(true)->CreatePass(RenderPassParams(), mTargets) : nullptr;
        ASSERT_NE(mpPass, nullptr);
    }
    void SetStencilGroup(int32_t group, const StencilGroupSlot& slot)
    {
        mpContext->mGroupRecords[group].mStencilIndex = slot.mStencilId;
        mpContext->mGroupRecords[group].mStencilValue = slot.mStencilBit;
    }
    RenderView* MakeView(bool lighting)
    {
        mCamera.mNearClip = 0.5f;
        mCamera.mFarClip = 100.0f;
        RenderViewParams params;
        params.mpCamera = &mCamera;
        RenderView* view = mGraph.AddView(*mpRecord, params);
        MainPassesRequest request;
        if (view != nullptr && lighting)
            view->AddMainPasses(mTargets, request);
        return view;
    }
    ShadowFrameArgs Args()
    {
        ShadowFrameArgs args;
        args.mpGraph = &mGraph;
        args.mpTargets = &mTargets;
        args.mpHeap = &mHeap;
        return args;
    }

    LinearHeap mHeap{0x20000, -1, eMiscAlloc};
    RenderFrameTargets mTargets{mHeap};
    RenderFrameGraph mGraph{mHeap, 3, nullptr};
    RenderSceneRecord* mpRecord = nullptr;
    SceneLightFrameData* mpContext = nullptr;
    RenderPass* mpPass = nullptr;
    CameraViewValues mCamera;
};

// ---- stencil ----------------------------------------------------------------------------------------

TEST_F(DeferredShadowTest, TheGroupsOneBitSlotsMakeOneMaskDrawAndEachIdSlotADrawOfItsOwn)
{
    struct Expected
    {
        uint32_t mCompare, mReference, mReadMask;
    };
    const struct
    {
        const char* mName;
        int32_t mFlagBits;
        StencilGroupSlot mSlots[6];
        uint32_t mGroups;
        std::vector<Expected> mDraws;
    } cases[] = {
        {"two bits and an id",
         2,
         {{0, 1}, {1, 2}, {2, 0}, {4, 0}, {0, 0}, {0, 0}},
         0b1011,
         {{eRSCompare_NotEqual, 128, 3}, {eRSCompare_Equal, ((4 - 2 + 1) << 2) | 128, 28}}},
        {"ids only, no one-bit groups",
         0,
         {{0, 0}, {3, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
         0b11,
         {{eRSCompare_Equal, 1 | 128, 31}, {eRSCompare_Equal, 4 | 128, 31}}},
        {"one bit, groups outside the light's set left out",
         3,
         {{2, 4}, {0, 1}, {5, 0}, {1, 2}, {0, 0}, {0, 0}},
         0b0001,
         {{eRSCompare_NotEqual, 128, 4}}},
        {"no groups", 2, {{0, 1}, {1, 2}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mpPass->mRecords = RenderPassRecords{};
        mpContext->mStencilBitCount = c.mFlagBits;
        for (int32_t i = 0; i < 6; ++i)
            SetStencilGroup(i, c.mSlots[i]);
        DrawCall draw;
        RS::SetField(draw.mRenderState, eRSField_CullMode, 2);
        RS::SetField(draw.mRenderState, eRSField_ColorWriteMask, 15);
        const int32_t next = AddStencilMaskDraws(*mpContext, *mpPass, draw, 7, c.mGroups);
        EXPECT_EQ(next, 7 + static_cast<int32_t>(c.mDraws.size()));
        const std::vector<const DrawCall*> draws = DrawsOf(*mpPass);
        ASSERT_EQ(draws.size(), c.mDraws.size());
        for (size_t i = 0; i < draws.size(); ++i)
        {
            SCOPED_TRACE(i);
            const DrawCall& d = *draws[i];
            EXPECT_EQ(Field(d, eRSField_Stencil), 1u);
            EXPECT_EQ(Field(d, eRSField_StencilFunc), c.mDraws[i].mCompare);
            EXPECT_EQ(Field(d, eRSField_StencilRef), c.mDraws[i].mReference);
            EXPECT_EQ(Field(d, eRSField_StencilReadMask), c.mDraws[i].mReadMask);
            EXPECT_EQ(Field(d, eRSField_StencilWriteMask), 128u);
            EXPECT_EQ(Field(d, eRSField_StencilPassOp), uint32_t(eRSStencil_Replace));
            // Only the light's first stencil draw clears the bit where it fails.
            const uint32_t failOp = i == 0 ? eRSStencil_Zero : eRSStencil_Keep;
            EXPECT_EQ(Field(d, eRSField_StencilFailOp), failOp);
            EXPECT_EQ(Field(d, eRSField_StencilDepthFailOp), failOp);
            EXPECT_EQ(Field(d, eRSField_ColorWriteMask), 0u);
            EXPECT_EQ(Field(d, eRSField_CullMode), 2u) << "the template's other states stay";
            DrawCall ordered;
            ordered.SetSortKey(0, 0, 7 + static_cast<int32_t>(i));
            EXPECT_EQ(d.mSortKey, ordered.mSortKey);
        }
    }
}

TEST(DeferredShadowStencilTest, IdMasksAndChannelMasks)
{
    const struct
    {
        int32_t mBits;
        uint32_t mReadMask;
    } masks[] = {{0, 31}, {1, 30}, {2, 28}, {3, 24}, {4, 16}, {-3, 31}, {9, 0}};
    for (const auto& m : masks)
        EXPECT_EQ(StencilIdReadMask(m.mBits), m.mReadMask) << m.mBits;
    EXPECT_EQ(StencilIdReference(3, 1), (3u << 1) | 128u);
    EXPECT_EQ(StencilIdReference(0, 0), 129u);

    const struct
    {
        int32_t mChannel;
        uint32_t mMask;
    } channels[] = {{0, 1}, {1, 2}, {2, 4}, {3, 8}, {-1, 0}, {4, 0}};
    for (const auto& c : channels)
        EXPECT_EQ(ShadowChannelWriteMask(c.mChannel), c.mMask) << c.mChannel;
}

// ---- ranges and names ---------------------------------------------------------------------------------

TEST(DeferredShadowRangesTest, TheCascadesSplitTheRangeAndNeverPass40)
{
    const struct
    {
        float mNear, mFar;
        float mSplit1, mSplit2, mEnd;
    } cases[] = {
        {0.1f, 40.0f, 4.298328f, 9.2199996f, 40.0f},
        // A far plane of 500 still ends the cascades at 40, with the same splits.
        {0.1f, 500.0f, 4.298328f, 9.2199996f, 40.0f},
        {0.1f, 100.0f, 4.298328f, 9.2199996f, 40.0f},
        // A nearer far plane is the end.
        {1.0f, 16.0f, 0.6f * 2.0f + 0.39999998f * 4.75f, 0.6f * 4.0f + 0.39999998f * 8.5f, 16.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mNear) + " to " + std::to_string(c.mFar));
        DeferredCascadeRanges ranges;
        ComputeDeferredCascadeRanges(c.mNear, c.mFar, ranges);
        EXPECT_EQ(ranges.mFar, c.mEnd);
        EXPECT_EQ(ranges.mStart[0], c.mNear);
        EXPECT_NEAR(ranges.mEnd[0], c.mSplit1 * 1.005f, 1e-4f);
        EXPECT_NEAR(ranges.mStart[1], c.mSplit1, 1e-4f);
        EXPECT_NEAR(ranges.mEnd[1], c.mSplit2 * 1.005f, 1e-4f);
        EXPECT_NEAR(ranges.mStart[2], c.mSplit2, 1e-4f);
        EXPECT_EQ(ranges.mEnd[2], c.mEnd);
    }
}

TEST(DeferredShadowRangesTest, TheNearPlaneCuttingTheVolumePutsTheCameraInside)
{
    const struct
    {
        float mNear, mDepth, mRadius;
        bool mbInside;
    } cases[] = {
        {0.1f, -10.0f, 2.0f, false}, // well in front
        {0.1f, -2.0f, 2.0f, true},   // the sphere reaches the camera
        {0.5f, -2.5f, 2.0f, true},   // the near plane cuts the scaled sphere (2.1 + 0.5 > 2.5)
        {0.3f, -2.5f, 2.0f, false},  // 0.3 < 2.5 - 2.1
        {0.1f, 3.0f, 1.0f, true},    // behind the camera
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsCameraInsideLightVolume(c.mNear, c.mDepth, c.mRadius), c.mbInside)
            << c.mNear << " " << c.mDepth << " " << c.mRadius;
}

TEST(DeferredShadowRangesTest, ProgramsByLightTypeAndCascade)
{
    EXPECT_STREQ(GetDeferredShadowApplyProgramName(eLightEnvType_Spot, false), "EnvLightShadowApply_Spot");
    EXPECT_STREQ(GetDeferredShadowApplyProgramName(eLightEnvType_Point, false), "EnvLightShadowApply_Point");
    EXPECT_STREQ(GetDeferredShadowApplyProgramName(eLightEnvType_Spot, true), "EnvLightShadowApply_Static_Spot");
    EXPECT_STREQ(GetDeferredShadowApplyProgramName(eLightEnvType_Point, true), "EnvLightShadowApply_Static_Point");
    EXPECT_EQ(GetDeferredShadowApplyProgramName(eLightEnvType_DirectionalKey, false), nullptr);
    EXPECT_STREQ(GetDeferredShadowNullProgramName(eLightEnvType_Spot), "EnvLightShadowNull_Spot");
    EXPECT_STREQ(GetDeferredShadowNullProgramName(eLightEnvType_Point), "EnvLightShadowNull_Point");
    EXPECT_EQ(GetDeferredShadowNullProgramName(eLightEnvType_Ambient), nullptr);
    EXPECT_STREQ(GetDeferredCascadeProgramName(2), "EnvLightShadowApply_DirectionalFade");
    EXPECT_STREQ(GetDeferredCascadeProgramName(1), "EnvLightShadowApply_Directional");
    EXPECT_STREQ(GetDeferredCascadeProgramName(0), "EnvLightShadowApply_Directional");
}

TEST(DeferredShadowRangesTest, TheVolumeRecordBendsTheConeGridToTheLightsAngleAndReach)
{
    FrameLightRecord spot;
    spot.mLight.mType = eLightEnvType_Spot;
    spot.mLight.mPosition = Vector3(1.0f, 2.0f, 3.0f);
    spot.mLight.mRadius = 4.0f;
    spot.mLight.mSpotAngleOuter = 1.2f;
    const LightConeRecord cone = MakeLightVolumeProjection(spot, true);
    EXPECT_EQ(cone.mPosition.x, 1.0f);
    EXPECT_EQ(cone.mPosition.z, 3.0f);
    EXPECT_EQ(cone.mPosition.w, 1.0f);
    // No rotation: the cone opens along +Z.
    EXPECT_NEAR(cone.mDirection.z, 1.0f, 1e-6f);
    EXPECT_EQ(cone.mDirection.w, 0.0f);
    EXPECT_NEAR(cone.mSinHalfAngle, std::sin(0.6f), 1e-6f);
    EXPECT_NEAR(cone.mCosHalfAngle, std::cos(0.6f), 1e-6f);
    // 18 sides: the polygon's corners reach 1 / cos(pi / 18) beyond the circle.
    EXPECT_NEAR(cone.mSideFactor, 1.0f / std::cos(3.14159265f / 18.0f), 1e-6f);
    EXPECT_FLOAT_EQ(cone.mExtra[0], 4.0f * 1.05f);
    EXPECT_EQ(cone.mValueA, 12u);

    // A point light's sphere has no cone; a cone angle of no number opens none either.
    FrameLightRecord point = spot;
    point.mLight.mType = eLightEnvType_Point;
    const LightConeRecord sphere = MakeLightVolumeProjection(point, false);
    EXPECT_EQ(sphere.mSinHalfAngle, 0.0f);
    EXPECT_EQ(sphere.mCosHalfAngle, 1.0f);
    spot.mLight.mSpotAngleOuter = std::numeric_limits<float>::quiet_NaN();
    const LightConeRecord broken = MakeLightVolumeProjection(spot, true);
    EXPECT_EQ(broken.mSinHalfAngle, 0.0f);
    EXPECT_EQ(broken.mCosHalfAngle, 1.0f);
}

TEST(DeferredShadowRangesTest, CopyFromTakesEveryMember)
{
    ShadowViewParams source;
    source.mViewFarClip = 7.0f;
    source.mShadowMatrices[3].m[2][1] = 4.0f;
    source.mViewport[2] = 0.5f;
    source.mbLightInViewSpace = true;
    source.mShadowMapResolution = 1024;
    source.mFadeDepth = 3.0f;
    ShadowViewParams copy;
    copy.CopyFrom(source);
    float a[kBufferShadowFloats] = {};
    float b[kBufferShadowFloats] = {};
    FillBufferShadow(a, source);
    FillBufferShadow(b, copy);
    for (uint32_t i = 0; i < kBufferShadowFloats; ++i)
        EXPECT_EQ(a[i], b[i]) << i;
    EXPECT_TRUE(copy.mbLightInViewSpace);
    EXPECT_EQ(copy.mFadeDepth, 3.0f);
}

// ---- local lights ---------------------------------------------------------------------------------------

class DeferredLocalLightsTest : public DeferredShadowTest
{
protected:
    void SetUp() override
    {
        DeferredShadowTest::SetUp();
        mScene = mScenes.Make("lamps.scene");
        mpContext->mpLights = mLights;
        mpContext->mLightCapacity = 3;
        mpContext->mStencilBitCount = 1;
        SetStencilGroup(0, {0, 1});
        SetStencilGroup(1, {2, 0});
    }
    FrameLightRecord& AddLight(int32_t index, const char* name, int32_t type, int32_t channel, float viewDepth)
    {
        mEnvLights[index].mpAgent = scenetest::SceneHolder::AddAgent(mScene, name);
        FrameLightRecord& light = mLights[index];
        light.mpEnvLight = &mEnvLights[index];
        light.mLight.mType = type;
        light.mLight.mRadius = 2.0f;
        // The view camera is the identity: view depth is the z of the position.
        light.mLight.mPosition = Vector3(0.0f, 0.0f, viewDepth);
        light.mLight.mGroupMask = 0b11;
        light.mStationaryChannel = channel;
        return light;
    }
    std::vector<std::string> PassNames(const RenderView& view) const
    {
        std::vector<std::string> names;
        for (const RenderViewEntry* e = view.mEntries.mpHead; e != nullptr; e = e->mpNext)
            if (e->mEntryKind == RenderViewEntry::eKind_Pass)
                names.push_back(static_cast<const RenderPass*>(e)->mpName);
        return names;
    }
    static const RenderPass* FindPass(const RenderView& view, const std::string& name)
    {
        for (const RenderViewEntry* e = view.mEntries.mpHead; e != nullptr; e = e->mpNext)
            if (e->mEntryKind == RenderViewEntry::eKind_Pass && name == static_cast<const RenderPass*>(e)->mpName)
                return static_cast<const RenderPass*>(e);
        return nullptr;
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    EnvironmentLight mEnvLights[3];
    FrameLightRecord mLights[3];
    QXTexture mBaked;
};

TEST_F(DeferredLocalLightsTest, EachListedLightGetsItsPassBeforeTheLightingPassEvenWithoutCasters)
{
    AddLight(2, "Lamp", eLightEnvType_Point, 0, -10.0f).mNextStationary = 0;
    AddLight(0, "Torch", eLightEnvType_Spot, 1, -10.0f);
    AddLight(1, "Unlisted", eLightEnvType_Point, 2, -10.0f);
    mpContext->mFirstStationaryLight = 2;
    RenderView* view = MakeView(true);
    ASSERT_NE(view, nullptr);
    ApplyDeferredLocalLights(*mpContext, Args(), *view);

    const std::vector<std::string> names = PassNames(*view);
    const std::vector<std::string> expected = {
        "Main_Compute",   "Main_Shadows", "Apply Deferred Light Lamp", "Apply Deferred Light Torch",
        "Main_NoShadows", "Main_Alpha",   "Main_AfterPostEffects",     "Main_AfterAntialiasing"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(view->mEntries.mCount, expected.size());
    for (const char* name : {"Apply Deferred Light Lamp", "Apply Deferred Light Torch"})
    {
        SCOPED_TRACE(name);
        const RenderPass* pass = FindPass(*view, name);
        ASSERT_NE(pass, nullptr);
        EXPECT_EQ(pass->mParams.mTargets.mColor[0].mID, eRenderTargetID_EnvLightShadows);
        EXPECT_EQ(pass->mParams.mTargets.mDepth.mID, eRenderTargetID_DepthBuffer);
        ASSERT_NE(pass->mTargetDependencies.mpHead, nullptr);
        EXPECT_EQ(pass->mTargetDependencies.mpHead->mID, eRenderTargetID_LinearDepth);
        // No shadow map and no baked texture: the stencil draws (one mask draw, one id draw) and the
        // reset, no apply draw.
        const std::vector<const DrawCall*> draws = DrawsOf(*pass);
        ASSERT_EQ(draws.size(), 3u);
        const DrawCall& reset = *draws.back();
        EXPECT_EQ(Field(reset, eRSField_StencilFunc), uint32_t(eRSCompare_Always));
        EXPECT_EQ(Field(reset, eRSField_StencilPassOp), uint32_t(eRSStencil_Zero));
        EXPECT_EQ(Field(reset, eRSField_StencilWriteMask), 128u);
        EXPECT_EQ(Field(reset, eRSField_ColorWriteMask), 0u);
    }
    EXPECT_EQ(mTargets.GetBuiltInUseCount(eRenderTargetID_EnvLightShadows), 2);
}

TEST_F(DeferredLocalLightsTest, ABakedShadowIsAppliedIntoTheLightsChannelOnlyByTheVolumesVisibleSide)
{
    mBaked.mWidth = 512;
    const struct
    {
        const char* mName;
        int32_t mType;
        int32_t mChannel;
        float mViewDepth;
        uint32_t mWriteMask;
        bool mbInside;
    } cases[] = {
        {"Blue", eLightEnvType_Point, 2, -10.0f, 4, false},
        {"Red", eLightEnvType_Spot, 0, -10.0f, 1, false},
        // The near plane (0.5) cuts the sphere of radius 2 x 1.05 around a depth of -2.5.
        {"Near", eLightEnvType_Point, 3, -2.5f, 8, true},
        {"NoChannel", eLightEnvType_Point, 5, -10.0f, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        AddLight(0, c.mName, c.mType, c.mChannel, c.mViewDepth).mpStaticShadowTexture = &mBaked;
        mpContext->mFirstStationaryLight = 0;
        RenderView* view = MakeView(true);
        ApplyDeferredLocalLights(*mpContext, Args(), *view);
        const RenderPass* pass = FindPass(*view, std::string("Apply Deferred Light ") + c.mName);
        ASSERT_NE(pass, nullptr);
        const std::vector<const DrawCall*> draws = DrawsOf(*pass);
        ASSERT_EQ(draws.size(), 4u) << "mask, id, baked apply, reset";
        const DrawCall& apply = *draws[2];
        EXPECT_EQ(Field(apply, eRSField_ColorWriteMask), c.mWriteMask);
        EXPECT_EQ(Field(apply, eRSField_StencilFunc), uint32_t(eRSCompare_Equal));
        EXPECT_EQ(Field(apply, eRSField_StencilRef), 128u);
        EXPECT_EQ(Field(apply, eRSField_StencilReadMask), 128u);
        EXPECT_EQ(Field(apply, eRSField_StencilWriteMask), 0u);
        for (const DrawCall* draw : draws)
        {
            // Inside: back faces without depth testing; outside: front faces with it.
            EXPECT_EQ(Field(*draw, eRSField_CullMode), c.mbInside ? 2u : 1u);
            EXPECT_EQ(Field(*draw, eRSField_DepthTest), c.mbInside ? 0u : 1u);
            EXPECT_EQ(Field(*draw, eRSField_DepthWrite), 0u);
        }
        EXPECT_LT(draws[1]->mSortKey, apply.mSortKey);
        EXPECT_LT(apply.mSortKey, draws[3]->mSortKey);
    }
}

TEST_F(DeferredLocalLightsTest, WithoutTheLightingPassOrWithABrokenListNothingGoesWrong)
{
    AddLight(0, "Lamp", eLightEnvType_Point, 0, -10.0f);
    mpContext->mFirstStationaryLight = 0;
    RenderView* plain = MakeView(false);
    ApplyDeferredLocalLights(*mpContext, Args(), *plain);
    EXPECT_EQ(plain->mEntries.mCount, 0u);

    // A directional light in the list makes no pass; a list that loops ends after as many lights
    // as the table holds.
    AddLight(1, "Key", eLightEnvType_DirectionalKey, 0, -10.0f).mNextStationary = 0;
    mLights[0].mNextStationary = 1;
    RenderView* view = MakeView(true);
    ApplyDeferredLocalLights(*mpContext, Args(), *view);
    EXPECT_EQ(view->mEntries.mCount, 6u + 2u) << "Lamp, Key, Lamp";
    mLights[0].mNextStationary = 40;
    RenderView* second = MakeView(true);
    ApplyDeferredLocalLights(*mpContext, Args(), *second);
    EXPECT_EQ(second->mEntries.mCount, 6u + 1u);
}

TEST_F(DeferredLocalLightsTest, TheKeyLightDoesNothingWithoutTheLightingPassOrAnUnknownKeyLight)
{
    KeyLightShadowRecord key;
    mpContext->mpKeyLights = &key;
    mpContext->mKeyLightCount = 1;
    RenderView* plain = MakeView(false);
    ApplyDeferredKeyLightShadow(*mpContext, Args(), *plain, 0);
    EXPECT_EQ(plain->mEntries.mCount, 0u);
    RenderView* view = MakeView(true);
    for (int32_t index : {-1, 1, 7})
        ApplyDeferredKeyLightShadow(*mpContext, Args(), *view, index);
    EXPECT_EQ(view->mEntries.mCount, 6u);
}

TEST_F(DeferredLocalLightsTest, TheKeyLightsCascadesGoFarToNearWithTheStencilDrawsInTheFirstPassOnly)
{
    Camera viewCamera;
    viewCamera.SetPositionAndTarget(Vector3(0, 1, -5), Vector3(0, 1, 5));
    mCamera.mpSourceCamera = &viewCamera;
    Camera shadowCamera;
    shadowCamera.SetPositionAndTarget(Vector3(0, 20, 0), Vector3(0, 0, 0));
    mEnvLights[0].mpAgent = scenetest::SceneHolder::AddAgent(mScene, "Sun");
    KeyLightShadowRecord key;
    key.mpLight = &mEnvLights[0];
    key.mGroupMask = 0b11; // slot 0 a one-bit group, slot 1 an id: two stencil draws
    RenderView* view = MakeView(true);
    DeferredCascadeRanges ranges;
    ComputeDeferredCascadeRanges(0.1f, 500.0f, ranges);
    int32_t order = 0;
    for (int32_t cascade = 2; cascade >= 0; --cascade)
    {
        const int32_t next = AddDeferredCascadePass(*mpContext, Args(), *view, key, cascade, shadowCamera, 60 + cascade,
                                                    ranges, cascade == 2, order);
        ASSERT_GT(next, order);
        order = next;
    }
    const std::vector<std::string> names = PassNames(*view);
    const std::vector<std::string> expected = {"Main_Compute",
                                               "Main_Shadows",
                                               "Apply Deferred Shadow Cascade Sun 2",
                                               "Apply Deferred Shadow Cascade Sun 1",
                                               "Apply Deferred Shadow Cascade Sun 0",
                                               "Main_NoShadows",
                                               "Main_Alpha",
                                               "Main_AfterPostEffects",
                                               "Main_AfterAntialiasing"};
    EXPECT_EQ(names, expected);
    uint64_t lastKey = 0;
    const size_t drawCounts[3] = {1, 2, 4}; // cascades 0, 1, 2
    for (int32_t cascade = 2; cascade >= 0; --cascade)
    {
        SCOPED_TRACE(cascade);
        const RenderPass* pass = FindPass(*view, "Apply Deferred Shadow Cascade Sun " + std::to_string(cascade));
        ASSERT_NE(pass, nullptr);
        EXPECT_EQ(pass->mParams.mTargets.mColor[0].mID, eRenderTargetID_EnvLightShadows);
        EXPECT_EQ(pass->mParams.mTargets.mDepth.mID, eRenderTargetID_DepthBuffer);
        ASSERT_NE(pass->mTargetDependencies.mpHead, nullptr);
        EXPECT_EQ(pass->mTargetDependencies.mpHead->mID, eRenderTargetID_LinearDepth);
        const std::vector<const DrawCall*> draws = DrawsOf(*pass);
        ASSERT_EQ(draws.size(), drawCounts[cascade]);
        const size_t shadowIndex = cascade == 2 ? 2 : 0;
        const DrawCall& shadow = *draws[shadowIndex];
        EXPECT_EQ(Field(shadow, eRSField_ColorWriteMask), 1u) << "red only";
        EXPECT_EQ(Field(shadow, eRSField_StencilFunc), uint32_t(eRSCompare_Equal));
        EXPECT_EQ(Field(shadow, eRSField_StencilRef), 128u);
        EXPECT_EQ(Field(shadow, eRSField_StencilReadMask), 160u);
        EXPECT_EQ(Field(shadow, eRSField_StencilWriteMask), 0u);
        if (cascade > 0)
        {
            const DrawCall& clear = *draws.back();
            EXPECT_EQ(Field(clear, eRSField_ColorWriteMask), 0u);
            EXPECT_EQ(Field(clear, eRSField_StencilWriteMask), 128u);
            EXPECT_EQ(Field(clear, eRSField_StencilPassOp), uint32_t(eRSStencil_Zero));
        }
        for (const DrawCall* draw : draws)
        {
            EXPECT_GT(draw->mSortKey, lastKey) << "orders run on across the light's passes";
            lastKey = draw->mSortKey;
        }
    }
    // Without the view's scene camera or with a cascade out of range no pass is made.
    EXPECT_EQ(AddDeferredCascadePass(*mpContext, Args(), *view, key, 3, shadowCamera, 60, ranges, false, 0), -1);
    mCamera.mpSourceCamera = nullptr;
    EXPECT_EQ(AddDeferredCascadePass(*mpContext, Args(), *view, key, 0, shadowCamera, 60, ranges, false, 0), -1);
    EXPECT_EQ(view->mEntries.mCount, expected.size());
}
} // namespace deferred_shadow_apply_test
