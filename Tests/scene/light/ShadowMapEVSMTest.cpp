// The EVSM conversion: the blur radius a softness gives, the passes and effects each radius runs,
// the maps it reads and the feature bits, and what stops it.

#include <limits>

#include "ShadowMapFixture.h"
#include "render/effects/EffectParameterNames.h"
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
} // namespace
