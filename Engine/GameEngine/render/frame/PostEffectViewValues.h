#pragma once

// The post-effect values of one scene view: levels, tone curves, bloom, depth of field, bokeh,
// vignette, radial and motion blur, and the view's size. Made on the stack with the defaults below by
// whoever fills a "BufferPost" block (the camera views of a frame, the bokeh step, the light groups),
// which overwrites what it knows and hands the record to FillBufferPost.
//
// A filmic tone curve is two rational segments y = (c0 x + c1) / (c2 x + c3) joined at the pivot:
// 0 at the black point, the lower segment's value at the pivot, 1 at the white point.

#include <cfloat>
#include <cstdint>

#include "core/math/Color.h"
#include "core/math/Vector3.h"

// The six values one tone curve is built from.
struct ToneCurveParams
{
    float mBlackPoint = 0.0f;
    float mWhitePoint = 1.0f;
    float mPivot = 0.1f;
    float mShoulderIntensity = 0.0f;
    float mToeIntensity = 1.0f;
    bool mbSign = false;
};

// Three channel curves (red, green, blue), each parameter as an array of three.
struct ToneCurveChannelParams
{
    float mBlackPoints[3] = {0.0f, 0.0f, 0.0f};
    float mWhitePoints[3] = {1.0f, 1.0f, 1.0f};
    float mPivots[3] = {0.1f, 0.1f, 0.1f};
    float mShoulderIntensities[3] = {0.0f, 0.0f, 0.0f};
    float mToeIntensities[3] = {0.0f, 0.0f, 0.0f};
    bool mbSigns[3] = {false, true, false};
};

// A built tone curve: the lower and upper segments and the pivot between them. A curve whose pivot
// holds the largest float has not been built.
struct ToneCurve
{
    float mLower[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float mUpper[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float mPivot = FLT_MAX;

    bool IsBuilt() const { return mPivot != FLT_MAX; }
    // The curve at x: the lower segment up to the pivot, the upper one beyond.
    float Evaluate(float x) const;
};

void BuildToneCurve(ToneCurve& out, const ToneCurveParams& params);
// The other name the render device's fill knows the curve solver by.
inline void SolveTonemapCurve(ToneCurve& out, const ToneCurveParams& params)
{
    BuildToneCurve(out, params);
}
// The three channel curves, channel by channel.
void ClampPostEffectParameters(ToneCurve (&out)[3], const ToneCurveChannelParams& params);

struct PostEffectViewValues
{
    float mScreenSpaceDepthScale = 1.0f;
    float mScreenSpaceDepthOffset = 0.0f;
    float mLevelsWhitePoint = 0.0f;
    float mLevelsBlackPoint = 0.0f;
    float mLevelsIntensity = 0.0f;
    float mTonemapIntensity = 0.0f;
    ToneCurveParams mToneCurve;
    ToneCurveParams mFarToneCurve;
    ToneCurveChannelParams mChannelCurves;
    ToneCurveChannelParams mFarChannelCurves;
    float mBloomThreshold = 0.0f;
    float mBloomIntensity = 0.0f;
    float mDOFNear = 0.0f;
    float mDOFFar = 0.0f;
    // Added to the near and far distances (auto focus).
    float mFocusRangeStart = 0.0f;
    float mFocusRangeEnd = 0.0f;
    float mDOFNearRamp = 0.0f;
    float mDOFFarRamp = 0.0f;
    float mDOFNearMax = 0.0f;
    float mDOFFarMax = 0.0f;
    float mDOFNearBlurRadius = 0.0f;
    float mDOFInvNearBlurRadius = 0.0f;
    float mDOFMaxBlurRadius = 0.0f;
    float mDOFFarRadiusRescale = 0.0f;
    float mDOFDebug = 0.0f;
    float mDepthRange = 0.0f;
    float mNearClip = 0.0f;
    float mDOFNearBlurryPlane = 0.0f;
    float mDOFNearSharpPlane = 0.0f;
    float mDOFFarSharpPlane = 0.0f;
    float mDOFFarBlurryPlane = 0.0f;
    float mDOFNearScale = 0.0f;
    float mDOFFarScale = 0.0f;
    float mBokehBrightnessThreshold = 0.25f;
    float mBokehBrightnessDeltaThreshold = 0.075f;
    float mBokehBlurThreshold = 0.25f;
    float mBokehMinSize = 0.005f;
    float mBokehMaxSize = 0.025f;
    float mBokehDomainWidth = 0.0f;
    float mBokehDomainHeight = 0.0f;
    float mBokehFalloff = 0.0f;
    float mDOFVignetteMax = 0.0f;
    // The blur buffer scale; 0 until the camera view sets it.
    float mDOFResolutionFraction = 0.0f;
    Color mVignetteTint{0.0f, 0.0f, 0.0f, 1.0f};
    float mVignetteFalloff = 0.0f;
    float mVignetteCenter = 0.0f;  // where the vignette starts
    float mVignetteCorners = 0.0f; // where it ends
    // Red, green, blue and the tint's intensity.
    float mRadialBlurTint[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float mRadialBlurInnerRadius = 0.0f;
    float mRadialBlurOuterRadius = 0.0f;
    float mRadialBlurIntensity = 0.0f;
    float mRadialBlurScale = 0.0f;
    // The camera's far clip: the depth-of-field distances are measured in parts of it.
    float mFarClip = 0.0f;
    // The camera's inverse field-of-view tangent: divides the ramps when the FOV adjust is on.
    float mFieldOfView = 0.0f;
    int32_t mTargetWidth = 0;
    int32_t mTargetHeight = 0;
    bool mbFOVAdjust = false;
    float mMotionBlurIntensity = 0.0f;
    float mDOFFarResolutionFraction = 0.0f;
    float mDOFCoverageBoost = 0.0f;
    float mDOFFarBlurRadius = 0.0f;
    Vector3 mBokehAberrationOffsetsX;
    Vector3 mBokehAberrationOffsetsY;
    uint32_t mBokehVertexCount = 0;
};

// The same record under the name the render device's fill uses.
using PostEffectSettings = PostEffectViewValues;
