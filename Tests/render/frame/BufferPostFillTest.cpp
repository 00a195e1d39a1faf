// The post-effect values of a view and their uniform block: the filmic tone curves (their three
// fixed points, the parameter clamps), the tone-map, level, depth-of-field, vignette, radial and
// motion blur terms with their guarded divisions, the per-channel rows and the words the fill leaves
// to the caller.

#include "render/effects/UniformBufferLayouts.h"
#include "render/frame/BufferPostFill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr int32_t kBufferPostType = 13;
constexpr float kPostSentinel = -123.5f;

const float* PostMember(const std::vector<float>& block, const char* name)
{
    const UniformMemberRow* row = FindUniformMemberRow(kBufferPostType, name);
    EXPECT_NE(row, nullptr) << name;
    return row != nullptr ? &block[row->offset] : &block[0];
}

std::vector<float> FillPost(const PostEffectViewValues& values, float frameSeconds = 1.0f / 60.0f)
{
    std::vector<float> block(kBufferPostFloats, kPostSentinel);
    FillBufferPost(block.data(), values, frameSeconds);
    return block;
}

// Black point, the lower segment's value at the pivot, and the white point map to 0, L and 1.
void ExpectFixedPoints(const ToneCurveParams& params, const char* what)
{
    ToneCurve curve;
    BuildToneCurve(curve, params);
    ASSERT_TRUE(curve.IsBuilt()) << what;
    const float k = std::max(params.mBlackPoint, 0.0f);
    const float w = std::max(params.mWhitePoint, curve.mPivot + 0.001f);
    EXPECT_NEAR(curve.Evaluate(k), 0.0f, 1e-6f) << what;
    EXPECT_NEAR(curve.Evaluate(w), 1.0f, 1e-5f) << what;
    // The two segments meet at the pivot.
    const float* u = curve.mUpper;
    EXPECT_NEAR(curve.Evaluate(curve.mPivot), (u[0] * curve.mPivot + u[1]) / (u[2] * curve.mPivot + u[3]), 1e-5f)
        << what;
}

TEST(ToneCurveTest, DefaultCurveIsZeroAtBlackTenthAtPivotOneAtWhite)
{
    const ToneCurveParams defaults;
    ToneCurve curve;
    EXPECT_FALSE(curve.IsBuilt());
    BuildToneCurve(curve, defaults);
    EXPECT_FLOAT_EQ(curve.mPivot, 0.1f);
    EXPECT_NEAR(curve.Evaluate(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(curve.Evaluate(0.1f), 0.1f, 1e-6f);
    EXPECT_NEAR(curve.Evaluate(1.0f), 1.0f, 1e-6f);
}

TEST(ToneCurveTest, FixedPointsHoldForBothSignsAndClampedShapes)
{
    struct Case
    {
        const char* what;
        ToneCurveParams params;
    };
    const Case cases[] = {
        {"toe and shoulder", {0.05f, 2.0f, 0.3f, 0.6f, 0.4f, false}},
        {"signed", {0.05f, 2.0f, 0.3f, 0.6f, 0.4f, true}},
        {"signed defaults", {0.0f, 1.0f, 0.1f, 0.0f, 1.0f, true}},
        {"shapes past their clamps", {-1.0f, 4.0f, 0.5f, 3.0f, -2.0f, false}},
        {"signed, shapes past their clamps", {-1.0f, 4.0f, 0.5f, 3.0f, -2.0f, true}},
    };
    for (const Case& c : cases)
        ExpectFixedPoints(c.params, c.what);
}

TEST(ToneCurveTest, PivotAndWhitePointAreKeptAboveTheBlackPoint)
{
    ToneCurve curve;
    BuildToneCurve(curve, ToneCurveParams{0.2f, 0.0f, 0.1f, 0.0f, 1.0f, false});
    EXPECT_FLOAT_EQ(curve.mPivot, 0.201f);
    EXPECT_NEAR(curve.Evaluate(0.2f), 0.0f, 1e-5f);
    EXPECT_NEAR(curve.Evaluate(0.202f), 1.0f, 1e-4f);

    // Far from zero the 0.001 step is below the float's: the points still stay apart.
    BuildToneCurve(curve, ToneCurveParams{1e6f, 0.0f, 0.0f, 0.5f, 0.5f, false});
    EXPECT_GT(curve.mPivot, 1e6f);
    for (float c : curve.mLower)
        EXPECT_TRUE(std::isfinite(c));
    for (float c : curve.mUpper)
        EXPECT_TRUE(std::isfinite(c));
}

TEST(PostEffectViewValuesTest, DefaultsOfTheRecord)
{
    const PostEffectViewValues values;
    EXPECT_EQ(values.mScreenSpaceDepthScale, 1.0f);
    EXPECT_EQ(values.mToneCurve.mWhitePoint, 1.0f);
    EXPECT_EQ(values.mToneCurve.mPivot, 0.1f);
    EXPECT_EQ(values.mToneCurve.mToeIntensity, 1.0f);
    EXPECT_EQ(values.mChannelCurves.mToeIntensities[0], 0.0f);
    EXPECT_FALSE(values.mFarChannelCurves.mbSigns[0]);
    EXPECT_TRUE(values.mFarChannelCurves.mbSigns[1]);
    EXPECT_FALSE(values.mFarChannelCurves.mbSigns[2]);
    EXPECT_EQ(values.mBokehBrightnessDeltaThreshold, 0.075f);
    EXPECT_EQ(values.mBokehMaxSize, 0.025f);
    EXPECT_EQ(values.mDOFResolutionFraction, 0.0f);
    EXPECT_EQ(values.mVignetteTint.a, 1.0f);
    EXPECT_EQ(values.mRadialBlurTint[3], 1.0f);
}

TEST(BufferPostFillTest, TonemapParamsByIntensity)
{
    PostEffectViewValues values;
    // Intensity 0 with the default points: the linear branch, -0 offsets and a unit scale.
    std::vector<float> block = FillPost(values);
    const float* params = PostMember(block, "sTonemapParams");
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(params[i], 0.0f);
        EXPECT_TRUE(std::signbit(params[i])) << i;
    }
    EXPECT_EQ(params[3], 1.0f);

    // Exactly 0.01 is still linear.
    values.mTonemapIntensity = 0.01f;
    values.mToneCurve.mBlackPoint = 0.2f;
    values.mToneCurve.mWhitePoint = 1.2f;
    block = FillPost(values);
    params = PostMember(block, "sTonemapParams");
    EXPECT_FLOAT_EQ(params[0], -0.2f);
    EXPECT_FLOAT_EQ(params[3], 1.0f);

    values.mTonemapIntensity = 0.5f;
    block = FillPost(values);
    params = PostMember(block, "sTonemapParams");
    const float k = 2.0f + 1.2f;
    EXPECT_FLOAT_EQ(params[0], k / 1.0f);
    EXPECT_FLOAT_EQ(params[1], k - 1.2f * k);
    EXPECT_EQ(params[2], 0.0f);
    EXPECT_FLOAT_EQ(params[3], 2.0f);

    // White on black: a finite scale instead of a division by zero.
    values.mToneCurve.mWhitePoint = 0.2f;
    block = FillPost(values);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isfinite(PostMember(block, "sTonemapParams")[i])) << i;
}

TEST(BufferPostFillTest, CurvesAsToeShoulderDifferenceAndCutoff)
{
    PostEffectViewValues values;
    values.mFarToneCurve = ToneCurveParams{0.05f, 2.0f, 0.3f, 0.6f, 0.4f, true};
    values.mChannelCurves.mPivots[1] = 0.2f;
    values.mChannelCurves.mWhitePoints[2] = 3.0f;
    values.mFarChannelCurves.mShoulderIntensities[0] = 0.5f;
    values.mFarToneCurve.mWhitePoint = 2.0f;
    const std::vector<float> block = FillPost(values);

    ToneCurve near;
    BuildToneCurve(near, values.mToneCurve);
    ToneCurve far;
    BuildToneCurve(far, values.mFarToneCurve);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(PostMember(block, "sTonemapToeCoeff")[i], near.mLower[i]);
        EXPECT_EQ(PostMember(block, "sTonemapShoulderCoeff")[i], near.mUpper[i] - near.mLower[i]);
        EXPECT_EQ(PostMember(block, "sTonemapFarToeCoeff")[i], far.mLower[i]);
        EXPECT_EQ(PostMember(block, "sTonemapFarShoulderCoeff")[i], far.mUpper[i] - far.mLower[i]);
    }
    EXPECT_EQ(*PostMember(block, "sTonemapCutoff"), near.mPivot);
    EXPECT_EQ(*PostMember(block, "sTonemapFarCutoff"), far.mPivot);

    struct Set
    {
        const ToneCurveChannelParams* params;
        const char* toe;
        const char* shoulder;
        const char* cutoffs;
    };
    for (const Set& set :
         {Set{&values.mChannelCurves, "sTonemapRGBToeCoeffs", "sTonemapRGBShoulderCoeffs", "sTonemapRGBCutoffs"},
          Set{&values.mFarChannelCurves, "sTonemapRGBFarToeCoeffs", "sTonemapRGBFarShoulderCoeffs",
              "sTonemapRGBFarCutoffs"}})
    {
        ToneCurve curves[3];
        ClampPostEffectParameters(curves, *set.params);
        const float* toe = PostMember(block, set.toe);
        const float* shoulder = PostMember(block, set.shoulder);
        for (int k = 0; k < 4; ++k)
        {
            for (int c = 0; c < 3; ++c)
            {
                EXPECT_EQ(toe[k * 4 + c], curves[c].mLower[k]) << set.toe << k << c;
                EXPECT_EQ(shoulder[k * 4 + c], curves[c].mUpper[k] - curves[c].mLower[k]) << set.shoulder;
            }
            // The rows' fourth words are the caller's.
            EXPECT_EQ(toe[k * 4 + 3], kPostSentinel);
            EXPECT_EQ(shoulder[k * 4 + 3], kPostSentinel);
        }
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(PostMember(block, set.cutoffs)[c], curves[c].mPivot);
        EXPECT_EQ(PostMember(block, set.cutoffs)[3], kPostSentinel);
    }
    EXPECT_EQ(PostMember(block, "sTonemapRGBWhitePoint")[2], 1.0f);
    EXPECT_EQ(*PostMember(block, "sTonemapWhitePoint"), 1.0f);
    EXPECT_EQ(*PostMember(block, "sTonemapFarWhitePoint"), 2.0f);
    EXPECT_EQ(*PostMember(block, "sDofStrength"), kPostSentinel);
    EXPECT_EQ(block[179], kPostSentinel);
    EXPECT_EQ(block[183], kPostSentinel);
}

TEST(BufferPostFillTest, FrameConstantsLevelsAndGuardedDivisions)
{
    PostEffectViewValues values;
    values.mTargetWidth = 1280;
    values.mTargetHeight = 720;
    values.mLevelsBlackPoint = 0.25f;
    values.mLevelsWhitePoint = 0.75f;
    values.mLevelsIntensity = 0.0f;
    values.mVignetteCenter = 0.8f;
    values.mVignetteCorners = 0.3f;
    values.mRadialBlurInnerRadius = 0.5f;
    values.mRadialBlurOuterRadius = 0.25f;
    std::vector<float> block = FillPost(values, 1.0f / 60.0f);

    const float* rcp = PostMember(block, "sFxaaConsoleRcpFrameOpt");
    EXPECT_FLOAT_EQ(rcp[0], -0.5f / 1280.0f);
    EXPECT_FLOAT_EQ(rcp[3], 0.5f / 720.0f);
    EXPECT_FLOAT_EQ(PostMember(block, "sFxaaConsoleRcpFrameOpt2")[2], 2.0f / 1280.0f);
    EXPECT_FLOAT_EQ(PostMember(block, "sFxaaConsole360RcpFrameOpt2")[3], -4.0f / 720.0f);
    const float* dir = PostMember(block, "sFxaaConsole360ConstDir");
    EXPECT_EQ(dir[0], 1.0f);
    EXPECT_EQ(dir[1], -1.0f);
    EXPECT_EQ(dir[2], 0.25f);
    EXPECT_EQ(dir[3], -0.25f);
    EXPECT_FLOAT_EQ(*PostMember(block, "sLevelScalar"), 2.0f);
    EXPECT_FLOAT_EQ(*PostMember(block, "sLevelAdder"), -0.5f);
    EXPECT_FLOAT_EQ(*PostMember(block, "sLevelIntensity"), 100.0f);
    EXPECT_EQ(*PostMember(block, "sVignetteRange"), 0.0f); // an end before its start
    EXPECT_FLOAT_EQ(*PostMember(block, "sRadialBlurInvDeltaRadius"), 1e6f);
    EXPECT_FLOAT_EQ(*PostMember(block, "sMotionBlurScale"), 1.0f);

    // No size, equal levels, a stopped frame and no far clip: finite values, reciprocals of 0.
    values.mTargetWidth = 0;
    values.mTargetHeight = 0;
    values.mLevelsWhitePoint = values.mLevelsBlackPoint;
    values.mDOFNear = 2.0f;
    block = FillPost(values, 0.0f);
    EXPECT_EQ(PostMember(block, "sFxaaConsoleRcpFrameOpt")[0], 0.0f);
    EXPECT_FLOAT_EQ(*PostMember(block, "sLevelScalar"), 1e6f);
    EXPECT_FLOAT_EQ(*PostMember(block, "sMotionBlurScale"), 1e6f);
    EXPECT_FLOAT_EQ(*PostMember(block, "sDepthOfFieldNear"), 2e6f); // the far clip taken as 0.000001
    for (uint32_t i = 0; i < kBufferPostFloats; ++i)
    {
        if (i != 175) // the bokeh vertex count, an integer
        {
            EXPECT_TRUE(std::isfinite(block[i])) << i;
        }
    }
}

TEST(BufferPostFillTest, DepthOfFieldBokehAndCopiedMembers)
{
    PostEffectViewValues values;
    values.mFarClip = 100.0f;
    values.mDOFNear = 10.0f;
    values.mFocusRangeStart = 5.0f;
    values.mDOFFar = 40.0f;
    values.mFocusRangeEnd = 10.0f;
    values.mDOFNearRamp = 4.0f;
    values.mDOFFarRamp = 0.0f;
    values.mDOFNearMax = 0.3f;
    values.mDOFFarMax = 0.6f;
    values.mDOFNearSharpPlane = -7.0f;
    values.mDOFCoverageBoost = 0.5f;
    values.mNearClip = 0.1f;
    values.mScreenSpaceDepthScale = 0.0f;
    values.mScreenSpaceDepthOffset = 3.0f;
    values.mBokehVertexCount = 1234;
    values.mBokehAberrationOffsetsY = Vector3(1.0f, 2.0f, 3.0f);
    values.mVignetteTint = Color(0.1f, 0.2f, 0.3f, 0.4f);
    values.mRadialBlurTint[0] = 0.9f;
    std::vector<float> block = FillPost(values);
    EXPECT_FLOAT_EQ(*PostMember(block, "sDepthOfFieldNear"), 0.15f);
    EXPECT_FLOAT_EQ(*PostMember(block, "sDepthOfFieldFar"), 0.5f);
    EXPECT_FLOAT_EQ(*PostMember(block, "sDepthOfFieldNearRamp"), 25.0f);
    EXPECT_FLOAT_EQ(*PostMember(block, "sDepthOfFieldFarRamp"), 1e8f);
    EXPECT_EQ(*PostMember(block, "sDepthOfFieldFarMax"), 0.6f);
    EXPECT_EQ(*PostMember(block, "sDofNearSharpPlaneZ"), -7.0f);
    EXPECT_EQ(*PostMember(block, "sDofCoverageBoost"), 0.5f);
    EXPECT_EQ(*PostMember(block, "sZNearClip"), 0.1f);
    EXPECT_EQ(*PostMember(block, "sScreenSpaceDepthScale"), 0.0f);
    EXPECT_EQ(*PostMember(block, "sScreenSpaceDepthOffset"), 3.0f);
    EXPECT_EQ(*PostMember(block, "sBokehBrightnessDeltaThreshold"), 0.075f);
    EXPECT_EQ(PostMember(block, "sVignetteTint")[3], 0.4f);
    EXPECT_EQ(PostMember(block, "sRadialBlurTint")[0], 0.9f);
    EXPECT_EQ(PostMember(block, "sBokehAberrationOffsetsY")[2], 3.0f);
    uint32_t vertices = 0;
    std::memcpy(&vertices, PostMember(block, "sMaxBokehVertices"), sizeof(vertices));
    EXPECT_EQ(vertices, 1234u);

    // The FOV adjust divides both ramps by the field-of-view value (at least 0.001).
    values.mbFOVAdjust = true;
    values.mFieldOfView = 2.0f;
    block = FillPost(values);
    EXPECT_FLOAT_EQ(*PostMember(block, "sDepthOfFieldNearRamp"), 12.5f);
    values.mFieldOfView = 0.0f;
    block = FillPost(values);
    EXPECT_FLOAT_EQ(*PostMember(block, "sDepthOfFieldNearRamp"), 25000.0f);
}

} // namespace
