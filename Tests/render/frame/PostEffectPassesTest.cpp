// The generic post-effect builder: producers of unwritten inputs first, in input order and once
// each; passes per program pass with their targets, clears and the back buffer for the last one;
// the binding table of each pass; failures that leave earlier passes in place. The built-in targets'
// automatic parameters and the anti-aliasing choice.

#include "PostEffectPassFixture.h"

#include "core/math/Color.h"
#include "render/config/RenderFeatures.h"
#include "render/effects/EffectParameterGroup.h"

#include <map>
#include <string>

namespace post_effect_passes_test
{
constexpr int32_t kColourTarget = eRenderTargetID_BackBufferRGBM; // the post chain's colour at level 0

class PostEffectPassesTest : public PostEffectPassFixture
{
protected:
    static int32_t ColourTargetOf(const RenderPass& pass) { return pass.mParams.mTargets.mColor[0].mID; }

    // The binding of the type in the record's newest group: kind, mip/slice word and target id.
    struct Bound
    {
        int32_t mKind = -1;
        uint64_t mView = 0;
        uint64_t mValue = 0;
    };
    static Bound BoundIn(const DrawParameters& parameters, int32_t type)
    {
        Bound out;
        const EffectParameterGroup* group = parameters.mpGroup;
        if (group == nullptr || group->FindIndex(type) < 0)
            return out;
        const int32_t index = group->FindIndex(type);
        out.mKind = group->GetBinding(index);
        out.mView = GetSlotField(group->GetSlot(index), 0);
        out.mValue = GetSlotField(group->GetSlot(index), 1);
        return out;
    }
    static bool HasDependency(const RenderPass& pass, int32_t id)
    {
        for (auto* node = pass.mTargetDependencies.mpHead; node != nullptr; node = node->mpNext)
            if (node->mID == id)
                return true;
        return false;
    }
};

TEST_F(PostEffectPassesTest, TheLastGlowBlurBuildsItsProducersInInputOrderEachOnce)
{
    WriteTargets({kColourTarget, eRenderTargetID_GBuffer0});
    ASSERT_TRUE(RenderPostEffect(*mpView, mTargets, 6, PostEffectParams{}));

    // Prepare (2) writes glow blur 1x, the blurs 4, 5 and 6 the next sizes; the blur 3, which also
    // writes 1x, is never asked for because 2 comes first.
    const std::vector<RenderPass*> passes = PassesOf(*mpView);
    ASSERT_EQ(passes.size(), 6u);
    const struct
    {
        const char* name;
        int32_t target;
    } expected[] = {
        {"Post Effect \"FX_GlowPrepare\", pass 0", eRenderTargetID_GlowBlur1x},
        {"Post Effect \"FX_GaussianBlur\", pass 0", eRenderTargetID_GlowBlur2x},
        {"Post Effect \"FX_GaussianBlur\", pass 0", eRenderTargetID_GlowBlur3x},
        {"Post Effect \"FX_GaussianBlur\", pass 0", eRenderTargetID_GlowBlur4x},
    };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(passes[2 + i]->mpName, expected[i].name) << i;
        EXPECT_EQ(ColourTargetOf(*passes[2 + i]), expected[i].target) << i;
        EXPECT_EQ(passes[2 + i]->mParams.mPassType, kRenderPassTypeNone);
        EXPECT_EQ(passes[2 + i]->mParams.mStateMode, 2);
        ASSERT_EQ(passes[2 + i]->mRecords.mDrawCount, 1u);
        EXPECT_EQ(passes[2 + i]->mRecords.mpDraws->mPrimitiveKind, 5);
        EXPECT_EQ(passes[2 + i]->mRecords.mpDraws->mCount, 2);
    }
    // The prepare step reads the scene's colour and G-buffer, written already, and declares them.
    EXPECT_TRUE(HasDependency(*passes[2], kColourTarget));
    EXPECT_TRUE(HasDependency(*passes[2], eRenderTargetID_GBuffer0));
    const Bound input = BoundIn(passes[3]->mRecords.mpDraws->mParameters, kPostEffectInputParameter);
    EXPECT_EQ(input.mKind, eEffectBinding_RenderTarget);
    EXPECT_EQ(input.mValue, uint64_t(eRenderTargetID_GlowBlur1x));
}

TEST_F(PostEffectPassesTest, AnInputWrittenAlreadyThisFrameIsNotBuiltAgain)
{
    WriteTargets({eRenderTargetID_GlowBlur2x});
    ASSERT_TRUE(RenderPostEffect(*mpView, mTargets, 6, PostEffectParams{}));
    const std::vector<RenderPass*> passes = PassesOf(*mpView);
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(ColourTargetOf(*passes[1]), eRenderTargetID_GlowBlur3x);
    EXPECT_EQ(ColourTargetOf(*passes[2]), eRenderTargetID_GlowBlur4x);
}

TEST_F(PostEffectPassesTest, AnUnwrittenInputWithoutProducerFailsWithoutAPassOfItsOwn)
{
    // The linear depth is made from the depth buffer, which only the scene passes write.
    EXPECT_FALSE(RenderPostEffect(*mpView, mTargets, 20, PostEffectParams{}));
    EXPECT_EQ(mpView->mEntries.mCount, 0u);

    // The outline blur prepare: its outline chain (23, 24, 26) is built, then the linear depth,
    // which nothing produces, fails it; the chain's passes stay and none of its own is added.
    WriteTargets({kColourTarget});
    EXPECT_FALSE(RenderPostEffect(*mpView, mTargets, 34, PostEffectParams{}));
    const std::vector<RenderPass*> passes = PassesOf(*mpView);
    ASSERT_EQ(passes.size(), 4u);
    EXPECT_EQ(ColourTargetOf(*passes[1]), eRenderTargetID_OutlineSrc);
    EXPECT_EQ(ColourTargetOf(*passes[2]), eRenderTargetID_OutlineSrcQuarter);
    EXPECT_EQ(ColourTargetOf(*passes[3]), eRenderTargetID_Outline);
}

TEST_F(PostEffectPassesTest, AnUnusedInputIsNeitherProducedNorBound)
{
    // Only the first input of the prepare step is read: the G-buffer may stay unwritten.
    InstallProvider([](EffectProgramProvider& provider) {
        provider.mTypes[GetPostEffectDesc(2).mEffectType].mParameterMask = EffectParameterMask{};
        provider.mTypes[GetPostEffectDesc(2).mEffectType].mParameterMask.Set(kPostEffectInputParameter);
    });
    WriteTargets({kColourTarget});
    ASSERT_TRUE(RenderPostEffect(*mpView, mTargets, 2, PostEffectParams{}));
    const RenderPass& pass = *PassesOf(*mpView).back();
    EXPECT_EQ(BoundIn(pass.mRecords.mpDraws->mParameters, kPostEffectInputParameter + 1).mKind, -1);
    EXPECT_FALSE(HasDependency(pass, eRenderTargetID_GBuffer0));
}

TEST_F(PostEffectPassesTest, WithoutAProgramNothingIsAdded)
{
    SetEffectProgramProvider(nullptr);
    WriteTargets({kColourTarget});
    const uint32_t before = mpView->mEntries.mCount;
    EXPECT_FALSE(RenderPostEffect(*mpView, mTargets, 19, PostEffectParams{}));
    EXPECT_FALSE(RenderPostEffect(*mpView, mTargets, -1, PostEffectParams{}));
    EXPECT_FALSE(RenderPostEffect(*mpView, mTargets, kPostEffectCount, PostEffectParams{}));
    EXPECT_EQ(mpView->mEntries.mCount, before);
}

TEST_F(PostEffectPassesTest, TheLastPassGoesToTheBackBufferWithTheBackgroundClear)
{
    const int32_t copyType = GetPostEffectDesc(19).mEffectType;
    InstallProvider([copyType](EffectProgramProvider& provider) { provider.mTypes[copyType].mPassCount = 2; });
    RenderDevice::SetBackgroundColor(Color(0.25f, 0.5f, 0.75f, 1.0f));
    WriteTargets({eRenderTargetID_BackBuffer});
    PostEffectParams params;
    params.mbLastPassToBackBuffer = 1;
    params.mbFirstPass = 1;
    ASSERT_TRUE(RenderPostEffect(*mpView, mTargets, 19, params));
    const std::vector<RenderPass*> passes = PassesOf(*mpView);
    ASSERT_EQ(passes.size(), 3u);
    const RenderPass& first = *passes[1];
    const RenderPass& last = *passes[2];
    EXPECT_STREQ(last.mpName, "Post Effect \"FX_Copy\", pass 1");
    EXPECT_EQ(first.mParams.mbBackBuffer, 0);
    EXPECT_EQ(first.mParams.mbOnceHook, 1);
    EXPECT_EQ(last.mParams.mbOnceHook, 0);
    EXPECT_EQ(first.mParams.mbUseClearValues, 1);
    EXPECT_EQ(first.mParams.mbClearOnTargetChange, 0); // the copy clears nothing
    EXPECT_EQ(last.mParams.mbBackBuffer, 1);
    EXPECT_EQ(last.mParams.mbClearOnTargetChange, 1);
    EXPECT_EQ(last.mParams.mbUseOwnViewport, 1);
    EXPECT_EQ(last.mParams.mbClearColor, 1);
    EXPECT_EQ(last.mParams.mbClearDepth, 1);
    EXPECT_EQ(last.mParams.mbClearStencil, 1);
    const Color background = RenderDevice::GetBackgroundColor();
    EXPECT_EQ(last.mParams.mClearColor[0], background.r);
    EXPECT_EQ(last.mParams.mClearColor[2], background.b);
    float width = 0, height = 0, x = 0, y = 0;
    RenderDevice::GetRenderViewRect(width, height, x, y);
    EXPECT_EQ(last.mParams.mViewport.mWidth, width);
    EXPECT_EQ(last.mParams.mViewport.mHeight, height);

    // The later pass reads what the first wrote through the input of the output's number.
    const Bound fromFirst = BoundIn(last.mRecords.mpDraws->mParameters, kPostEffectInputParameter);
    EXPECT_EQ(fromFirst.mKind, eEffectBinding_RenderTarget);
    EXPECT_EQ(fromFirst.mValue, uint64_t(eRenderTargetID_BackBuffer));
    EXPECT_EQ(last.mRecords.mpDraws->mProgramIndex, 1);
}

TEST_F(PostEffectPassesTest, TheSMAAEdgesClearAndReadTheirInputWithItsOption)
{
    WriteTargets({eRenderTargetID_BackBuffer});
    ASSERT_TRUE(RenderPostEffect(*mpView, mTargets, 15, PostEffectParams{}));
    const RenderPass& pass = *PassesOf(*mpView).back();
    EXPECT_EQ(ColourTargetOf(pass), eRenderTargetID_SMAA_Edges);
    EXPECT_EQ(pass.mParams.mTargets.mDepth.mID, eRenderTargetID_DepthBuffer);
    EXPECT_EQ(pass.mParams.mbClearColor, 1);
    EXPECT_EQ(pass.mParams.mbClearDepth, 1);
    EXPECT_EQ(pass.mParams.mbClearStencil, 1);
    EXPECT_EQ(pass.mParams.mbClearOnTargetChange, 1);
    const Bound input = BoundIn(pass.mRecords.mpDraws->mParameters, kPostEffectInputParameter);
    EXPECT_EQ(input.mValue, uint64_t(eRenderTargetID_BackBuffer));
    EXPECT_EQ(input.mView, 1u);
}

TEST_F(PostEffectPassesTest, OverridesExplicitTargetsAndBuiltInTargetsAreBound)
{
    const int32_t copyType = GetPostEffectDesc(19).mEffectType;
    InstallProvider([copyType](EffectProgramProvider& provider) {
        provider.mTypes[copyType].mParameterMask.Set(57); // the depth buffer
        provider.mTypes[copyType].mParameterMask.Set(74); // the bokeh target
    });
    const int32_t source = mTargets.AddTarget(Desc(64, 32));
    const int32_t destination = mTargets.AddTarget(Desc(64, 32));
    PostEffectParams params;
    params.mInputOverrides[0] = source;
    params.mbExplicitTargets = 1;
    params.mExplicitTargets = RenderTargetIDSet(destination);
    // The override stands for the input: nothing produces the unwritten back buffer.
    ASSERT_TRUE(RenderPostEffect(*mpView, mTargets, 19, params));
    const RenderPass& pass = *PassesOf(*mpView).back();
    EXPECT_EQ(ColourTargetOf(pass), destination);
    EXPECT_EQ(pass.mParams.mTargets.mDepth.mID, -1);
    EXPECT_EQ(pass.mWidth, 64);
    const DrawParameters& parameters = pass.mRecords.mpDraws->mParameters;
    EXPECT_EQ(BoundIn(parameters, kPostEffectInputParameter).mValue, uint64_t(source));
    EXPECT_EQ(BoundIn(parameters, 57).mValue, uint64_t(eRenderTargetID_DepthBuffer));
    EXPECT_EQ(BoundIn(parameters, 74).mValue, uint64_t(eRenderTargetID_Bokeh));
    EXPECT_TRUE(HasDependency(pass, source));
    EXPECT_TRUE(HasDependency(pass, eRenderTargetID_DepthBuffer));
    EXPECT_TRUE(HasDependency(pass, eRenderTargetID_Bokeh));
}

TEST_F(PostEffectPassesTest, AComputeEffectDispatchesOverItsTargetAndWritesItsOutput)
{
    const int32_t computeType = GetPostEffectDesc(45).mEffectType;
    InstallProvider([computeType](EffectProgramProvider& provider) {
        provider.mTypes[computeType].mParameterMask.Set(kPostEffectOutputParameter);
    });
    WriteTargets({eRenderTargetID_BackBuffer});
    ASSERT_TRUE(RenderPostEffect(*mpView, mTargets, 45, PostEffectParams{}));
    const RenderPass& pass = *PassesOf(*mpView).back();
    ASSERT_EQ(pass.mRecords.mDispatchCount, 1u);
    EXPECT_EQ(pass.mRecords.mDrawCount, 0u);
    const DispatchCall& dispatch = *pass.mRecords.mpDispatches;
    EXPECT_EQ(dispatch.mThreadCounts[0], uint32_t(pass.mWidth));
    EXPECT_EQ(dispatch.mThreadCounts[1], uint32_t(pass.mHeight));
    EXPECT_EQ(dispatch.mThreadCounts[2], 1u);
    EXPECT_GT(pass.mWidth, 0);
    EXPECT_EQ(pass.mParams.mbUseClearValues, 0);
    const Bound output = BoundIn(dispatch.mParameters, kPostEffectOutputParameter);
    EXPECT_EQ(output.mKind, eEffectBinding_RenderTargetAcquire);
    EXPECT_EQ(output.mValue, uint64_t(eRenderTargetID_BackBuffer));
}

TEST_F(PostEffectPassesTest, OwnSubViewsTakeTheEffectsName)
{
    WriteTargets({eRenderTargetID_BackBuffer});
    PostEffectParams params;
    params.mbOwnSubViewSecond = 1;
    ASSERT_TRUE(RenderPostEffect(*mpView, mTargets, 19, params));
    const std::vector<RenderView*> subViews = SubViewsOf(*mpView);
    ASSERT_EQ(subViews.size(), 1u);
    EXPECT_STREQ(subViews[0]->mpName, "Post Effect \"FX_Copy\"");
    ASSERT_EQ(PassesOf(*subViews[0]).size(), 1u);
    const auto* link = static_cast<RenderSubViewLink*>(mpView->mEntries.mpTail);
    EXPECT_EQ(link->mOptions.mbSwapOnEntry, 1); // the first own-sub-view byte is clear
}

TEST_F(PostEffectPassesTest, TheGlowBuildsItsChainInASubViewThenTheGlowPass)
{
    WriteTargets({kColourTarget, eRenderTargetID_GBuffer0});
    RenderGlow(*mpView, mTargets, false);
    const std::vector<RenderView*> subViews = SubViewsOf(*mpView);
    ASSERT_EQ(subViews.size(), 1u);
    EXPECT_STREQ(subViews[0]->mpName, "Glow");
    EXPECT_EQ(PassesOf(*subViews[0]).size(), 4u);
    const RenderPass& glow = *PassesOf(*mpView).back();
    EXPECT_STREQ(glow.mpName, "Post Effect \"FX_Glow\", pass 0");
    EXPECT_EQ(ColourTargetOf(glow), kColourTarget);
}

TEST_F(PostEffectPassesTest, BuiltInTargetsReadAutomaticallyByTheirParameter)
{
    const std::map<int32_t, int32_t> table = {
        {eRenderTargetID_BackBuffer, 55},
        {eRenderTargetID_BackBufferHDR, 56},
        {eRenderTargetID_DepthBuffer, 57},
        {eRenderTargetID_LinearDepth, 58},
        {eRenderTargetID_AlphaMeshLinearDepth, 59},
        {eRenderTargetID_GBuffer0, 61},
        {eRenderTargetID_GBuffer1, 62},
        {eRenderTargetID_Occlusion, 63},
        {eRenderTargetID_EnvLightShadows, 64},
        {eRenderTargetID_HBAO, 75},
        {eRenderTargetID_DofBlur1x, 65},
        {eRenderTargetID_DofBlur2x, 66},
        {eRenderTargetID_DofBlur3x, 67},
        {eRenderTargetID_NewDepthOfField, 68},
        {eRenderTargetID_NewDepthOfFieldHalf, 69},
        {eRenderTargetID_NewDofNearH, 70},
        {eRenderTargetID_NewDofNearV, 71},
        {eRenderTargetID_NewDofFarH1x, 72},
        {eRenderTargetID_NewDofFarV1x, 73},
        {eRenderTargetID_Bokeh, 74},
    };
    for (int32_t id = -1; id < 60; ++id)
    {
        const auto found = table.find(id);
        EXPECT_EQ(GetPostEffectTargetParameter(id), found != table.end() ? found->second : -1) << id;
    }
}

TEST_F(PostEffectPassesTest, TheAntiAliasingEffectFollowsTheDeviceSettings)
{
    const bool featuresExisted = RenderFeatures::Exists();
    if (!featuresExisted)
        RenderFeatures::Create();
    const int32_t level = RenderFeatures::GetQualityLevel();
    const bool on = RenderDevice::GetFXAntiAliasing();
    const int32_t type = RenderDevice::GetFXAntiAliasingType();
    const struct
    {
        bool on;
        int32_t type;
        int32_t level;
        int32_t expected;
    } cases[] = {
        {false, 0, 0, 19}, {false, 1, 1, 19}, {true, 0, 0, 17}, {true, 1, 0, 18}, {true, 0, 1, 18}, {true, 0, 3, 18},
    };
    for (const auto& c : cases)
    {
        RenderFeatures::SetQualityLevel(c.level);
        RenderDevice::SetFXAntiAliasing(c.on);
        RenderDevice::SetFXAntiAliasingType(c.type);
        EXPECT_EQ(GetAntiAliasingPostEffect(), c.expected) << c.on << " " << c.type << " " << c.level;
    }
    RenderDevice::SetFXAntiAliasing(on);
    RenderDevice::SetFXAntiAliasingType(type);
    RenderFeatures::SetQualityLevel(level);
    if (!featuresExisted)
        RenderFeatures::Destroy();
    BuildPostEffectTable(0);
}
} // namespace post_effect_passes_test
