// The EVSM conversion: the blur radius a softness gives, the passes and effects each radius runs,
// the maps it reads and the feature bits, and what stops it.

#include <limits>

#include "ShadowMapFixture.h"
#include "render/effects/EffectFeatureKey.h"
#include "render/effects/EffectParameterNames.h"
#include "render/frame/PostEffectPassSupport.h"
#include "scene/light/ShadowMapEVSM.h"
#include "scene/light/ShadowViewParams.h"

namespace
{
using shadowtest::kNaN;
using shadowtest::ShadowMapTest;

TEST(ShadowMapEVSMRulesTest, BlurRadiusFromSoftness)
{
    struct Row
    {
        float softness;
        int32_t radius;
    } rows[] = {{0.0f, 0}, {0.49f, 0},  {0.5f, 1},  {2.7f, 3}, {3.49f, 3},
                {3.5f, 4}, {100.0f, 4}, {-3.0f, 0}, {kNaN, 0}, {std::numeric_limits<float>::infinity(), 4}};
    for (const Row& row : rows)
        EXPECT_EQ(GetEVSMBlurRadius(row.softness), row.radius) << row.softness;
}

TEST(ShadowMapEVSMRulesTest, FeatureBitsByMapsAndSize)
{
    EXPECT_EQ(GetEVSMFeatures(true, true, 244), kEVSMFeatureBothMaps | kEVSMFeatureSmallMap);
    EXPECT_EQ(GetEVSMFeatures(true, false, 245), kEVSMFeatureMediumMap);
    EXPECT_EQ(GetEVSMFeatures(false, true, 504), kEVSMFeatureMediumMap);
    EXPECT_EQ(GetEVSMFeatures(false, true, 505), 0u);
}

class ShadowMapEVSMTest : public ShadowMapTest
{
protected:
    EVSMConversionInput Input(float softness)
    {
        EVSMConversionInput in;
        RenderTargetDesc desc;
        desc.mWidth = desc.mHeight = 256;
        in.mDynamicMap = mTargets.AddTarget(desc);
        in.mMapSize = 256;
        in.mOutputTarget = mpContext->mShadowCacheTarget;
        in.mSoftness = softness;
        return in;
    }
};

TEST_F(ShadowMapEVSMTest, SoftnessZeroRunsOnlyPassOneStraightFromTheMaps)
{
    EVSMConversionResult result;
    ASSERT_TRUE(ConvertShadowMapToEVSM(mArgs, *mpView, Input(0.0f), result));
    EXPECT_EQ(PassNames(*mpView), (std::vector<std::string>{"EVSM Pass 1"}));
    EXPECT_EQ(result.mRadius, 0);
    EXPECT_EQ(result.mpBlurPass, nullptr);
    EXPECT_EQ(result.mTemporaryTarget, -1);
    EXPECT_STREQ(result.mpConvertEffect, "CS_EnvLightMakeEVSM_Blur0");
    ASSERT_NE(result.mpConvertPass, nullptr);
    EXPECT_EQ(result.mpConvertPass->mRecords.mDispatchCount, 1u);
    EXPECT_EQ(result.mpConvertPass->mRecords.mpDispatches->mThreadCounts[0], 256u);
}

TEST_F(ShadowMapEVSMTest, SoftnessTwoPointSevenBlursWithRadiusThree)
{
    EVSMConversionResult result;
    ASSERT_TRUE(ConvertShadowMapToEVSM(mArgs, *mpView, Input(2.7f), result));
    EXPECT_EQ(PassNames(*mpView), (std::vector<std::string>{"EVSM Pass 0", "EVSM Pass 1"}));
    EXPECT_EQ(result.mRadius, 3);
    EXPECT_STREQ(result.mpBlurEffect, "CS_EnvLightMakeEVSM_Blur3_H");
    EXPECT_STREQ(result.mpConvertEffect, "CS_EnvLightMakeEVSM_Blur3_V");
    // The temporary target is the map's size.
    RenderTargetDesc temporary;
    ASSERT_TRUE(mTargets.GetTargetDesc(result.mTemporaryTarget, temporary));
    EXPECT_EQ(temporary.mWidth, 256);
    EXPECT_EQ(temporary.mHeight, 256);
}

// The blur's temporary holds moments like the output, not depth like the maps: it takes the
// output's format (a depth format takes no unordered writes), in one 2D layer.
TEST_F(ShadowMapEVSMTest, TheBlursTemporaryTakesTheOutputsFormat)
{
    EVSMConversionInput in = Input(2.0f);
    RenderTargetDesc depth;
    depth.mWidth = depth.mHeight = 256;
    depth.mUsage = eRenderTargetUsage_ShadowMap24;
    in.mDynamicMap = mTargets.AddTarget(depth);
    RenderTargetDesc moments;
    moments.mWidth = moments.mHeight = 512;
    moments.mUsage = eRenderTargetUsage_RGBA32F;
    in.mOutputTarget = mTargets.AddTarget(moments);
    EVSMConversionResult result;
    ASSERT_TRUE(ConvertShadowMapToEVSM(mArgs, *mpView, in, result));
    RenderTargetDesc temporary;
    ASSERT_TRUE(mTargets.GetTargetDesc(result.mTemporaryTarget, temporary));
    EXPECT_EQ(temporary.mUsage, eRenderTargetUsage_RGBA32F);
    EXPECT_EQ(temporary.mWidth, 256);
    EXPECT_EQ(temporary.mArraySize, 1);
}

TEST_F(ShadowMapEVSMTest, TheLightsShadowBlockIsBoundWhenGiven)
{
    const int32_t type = FindEffectParameterType("BufferShadow");
    ASSERT_GE(type, 0);
    ShadowViewParams shadow;
    shadow.mShadowMapResolution = 256;
    EVSMConversionInput in = Input(2.0f);
    in.mpShadowParams = &shadow;
    EVSMConversionResult with;
    ASSERT_TRUE(ConvertShadowMapToEVSM(mArgs, *mpView, in, with));
    EXPECT_TRUE(with.mpBlurPass->mRecords.mpDispatches->mParameters.mMask.Test(static_cast<uint32_t>(type)));
    EXPECT_TRUE(with.mpConvertPass->mRecords.mpDispatches->mParameters.mMask.Test(static_cast<uint32_t>(type)));
    EVSMConversionResult without;
    ASSERT_TRUE(ConvertShadowMapToEVSM(mArgs, *mpView, Input(0.0f), without));
    EXPECT_FALSE(without.mpConvertPass->mRecords.mpDispatches->mParameters.mMask.Test(static_cast<uint32_t>(type)));
}

TEST_F(ShadowMapEVSMTest, NothingToConvertAddsNoPass)
{
    EVSMConversionResult result;
    EVSMConversionInput noMaps = Input(1.0f);
    noMaps.mDynamicMap = -1;
    EXPECT_FALSE(ConvertShadowMapToEVSM(mArgs, *mpView, noMaps, result));
    EVSMConversionInput noOutput = Input(1.0f);
    noOutput.mOutputTarget = -1;
    EXPECT_FALSE(ConvertShadowMapToEVSM(mArgs, *mpView, noOutput, result));
    EVSMConversionInput noSize = Input(1.0f);
    noSize.mMapSize = 0;
    EXPECT_FALSE(ConvertShadowMapToEVSM(mArgs, *mpView, noSize, result));
    EXPECT_TRUE(PassNames(*mpView).empty());
}

// Into the shadow cache (a texture array) the pass that writes it asks for the array form of its
// program; the blur into the temporary, and a conversion into a 2D target, do not.
TEST_F(ShadowMapEVSMTest, OnlyTheCacheOutputAsksForTheArrayProgram)
{
    EVSMConversionResult cache;
    ASSERT_TRUE(ConvertShadowMapToEVSM(mArgs, *mpView, Input(2.0f), cache));
    EXPECT_EQ(cache.mConvertFeatures & kEVSMFeatureArrayOutput, kEVSMFeatureArrayOutput);
    EXPECT_EQ(cache.mFeatures & kEVSMFeatureArrayOutput, 0u);
    EXPECT_EQ(cache.mConvertFeatures & ~kEVSMFeatureArrayOutput, cache.mFeatures);

    RenderTargetDesc flat;
    flat.mWidth = flat.mHeight = 256;
    EVSMConversionInput in = Input(0.0f);
    in.mOutputTarget = mTargets.AddTarget(flat);
    EVSMConversionResult plain;
    ASSERT_TRUE(ConvertShadowMapToEVSM(mArgs, *mpView, in, plain));
    EXPECT_EQ(plain.mConvertFeatures & kEVSMFeatureArrayOutput, 0u);
}

// The feature bits are effect features the conversions allow: the program cache keeps them when it
// masks a wanted set by the effect, at every quality.
TEST_F(ShadowMapEVSMTest, TheFeatureBitsSurviveTheEffectsMask)
{
    const int32_t blur0 = FindEffectTypeNamed("CS_EnvLightMakeEVSM_Blur0");
    const int32_t blurH = FindEffectTypeNamed("CS_EnvLightMakeEVSM_Blur2_H");
    const int32_t blurV = FindEffectTypeNamed("CS_EnvLightMakeEVSM_Blur2_V");
    ASSERT_GE(blur0, 0);
    ASSERT_GE(blurH, 0);
    ASSERT_GE(blurV, 0);
    for (int32_t quality = 0; quality < kEffectQualityCount; ++quality)
    {
        const uint64_t both = GetEVSMFeatures(true, true, 244);
        EXPECT_EQ(EffectFeatureKey::MaskForEffect(blur0, both | kEVSMFeatureArrayOutput, quality),
                  both | kEVSMFeatureArrayOutput)
            << quality;
        EXPECT_EQ(EffectFeatureKey::MaskForEffect(blurH, both, quality), both) << quality;
        const uint64_t medium = GetEVSMFeatures(false, true, 300);
        EXPECT_EQ(EffectFeatureKey::MaskForEffect(blurV, medium | kEVSMFeatureArrayOutput, quality),
                  medium | kEVSMFeatureArrayOutput)
            << quality;
    }
}
} // namespace
