#include "render/frame/BufferPostFill.h"

#include "core/thread/FrameTimer.h"
#include "render/effects/UniformBufferLayouts.h"

#include <algorithm>
#include <cstring>

static_assert(kBufferPostFloats == kUniformBufferRows[13].size);

namespace
{

constexpr float kPostMinDivisor = 1e-6f;

// 1 / size, or 0 for a view without pixels.
float InverseSize(int32_t size)
{
    return size != 0 ? 1.0f / static_cast<float>(size) : 0.0f;
}

void WriteCurve(float* toe, float* shoulder, float& cutoff, const ToneCurveParams& params)
{
    ToneCurve curve;
    SolveTonemapCurve(curve, params);
    for (int i = 0; i < 4; ++i)
    {
        toe[i] = curve.mLower[i];
        shoulder[i] = curve.mUpper[i] - curve.mLower[i];
    }
    cutoff = curve.mPivot;
}

// Row k of the toe and shoulder sets holds coefficient k of the three channels; the rows' fourth
// words and the cut-offs' fourth word are left alone.
void WriteChannelCurves(float* toeRows, float* shoulderRows, float* cutoffs, const ToneCurveChannelParams& params)
{
    ToneCurve curves[3];
    ClampPostEffectParameters(curves, params);
    for (int k = 0; k < 4; ++k)
        for (int channel = 0; channel < 3; ++channel)
        {
            toeRows[k * 4 + channel] = curves[channel].mLower[k];
            shoulderRows[k * 4 + channel] = curves[channel].mUpper[k] - curves[channel].mLower[k];
        }
    for (int channel = 0; channel < 3; ++channel)
        cutoffs[channel] = curves[channel].mPivot;
}

} // namespace

void FillBufferPost(float block[kBufferPostFloats], const PostEffectSettings& values)
{
    FillBufferPost(block, values, FrameTimer::GetFrameDelta());
}

void FillBufferPost(float block[kBufferPostFloats], const PostEffectSettings& values, float frameSeconds)
{
    const float w = InverseSize(values.mTargetWidth);
    const float h = InverseSize(values.mTargetHeight);
    const float fxaa[16] = {-0.5f * w, -0.5f * h, 0.5f * w,  0.5f * h,  -2.0f * w, -2.0f * h, 2.0f * w, 2.0f * h,
                            8.0f * w,  8.0f * h,  -4.0f * w, -4.0f * h, 1.0f,      -1.0f,     0.25f,    -0.25f};
    std::copy(std::begin(fxaa), std::end(fxaa), block);

    // Tone mapping by intensity: a linear ramp from the black to the white point below an intensity
    // of 0.01.
    const float black = values.mToneCurve.mBlackPoint;
    const float white = values.mToneCurve.mWhitePoint;
    const float range = std::max(white - black, kPostMinDivisor);
    const float toe = values.mTonemapIntensity;
    if (toe > 0.01f)
    {
        const float k = 1.0f / toe + white;
        block[16] = k / range;
        block[17] = k - white * k / range;
        block[18] = 0.0f;
        block[19] = 1.0f / toe;
    }
    else
    {
        const float offset = -black / range;
        block[16] = offset;
        block[17] = offset;
        block[18] = offset;
        block[19] = 1.0f / range;
    }
    WriteCurve(&block[20], &block[24], block[36], values.mToneCurve);
    WriteCurve(&block[28], &block[32], block[37], values.mFarToneCurve);

    block[38] = values.mBloomThreshold;
    block[39] = values.mBloomIntensity;
    const float levelScalar = 1.0f / std::max(values.mLevelsWhitePoint - values.mLevelsBlackPoint, kPostMinDivisor);
    block[40] = levelScalar;
    block[41] = -values.mLevelsBlackPoint * levelScalar;
    block[42] = 1.0f / std::max(values.mLevelsIntensity, 0.01f);
    block[43] = values.mScreenSpaceDepthOffset;

    const float depthScale = 1.0f / std::max(values.mFarClip, kPostMinDivisor);
    block[44] = (values.mDOFNear + values.mFocusRangeStart) * depthScale;
    block[45] = (values.mDOFFar + values.mFocusRangeEnd) * depthScale;
    float nearRamp = values.mFarClip / std::max(values.mDOFNearRamp, kPostMinDivisor);
    float farRamp = values.mFarClip / std::max(values.mDOFFarRamp, kPostMinDivisor);
    if (values.mbFOVAdjust)
    {
        const float fovScale = 1.0f / std::max(values.mFieldOfView, 0.001f);
        nearRamp *= fovScale;
        farRamp *= fovScale;
    }
    block[46] = nearRamp;
    block[47] = farRamp;
    block[48] = values.mDOFNearMax;
    block[49] = values.mDOFFarMax;
    block[50] = values.mDOFVignetteMax;
    block[51] = values.mDOFResolutionFraction;
    block[52] = values.mDOFNearBlurRadius;
    block[53] = values.mDOFInvNearBlurRadius;
    block[54] = values.mDepthRange;
    block[55] = values.mDOFMaxBlurRadius;
    block[56] = values.mDOFFarRadiusRescale;
    block[57] = values.mDOFDebug;
    block[58] = values.mDOFNearBlurryPlane;
    block[59] = values.mDOFNearSharpPlane;
    block[60] = values.mDOFFarSharpPlane;
    block[61] = values.mDOFFarBlurryPlane;
    block[62] = values.mDOFNearScale;
    block[63] = values.mDOFFarScale;

    const Color& vignette = values.mVignetteTint;
    block[64] = vignette.r;
    block[65] = vignette.g;
    block[66] = vignette.b;
    block[67] = vignette.a;
    std::copy(std::begin(values.mRadialBlurTint), std::end(values.mRadialBlurTint), &block[68]);
    block[72] = values.mRadialBlurInnerRadius;
    block[73] = 1.0f / std::max(values.mRadialBlurOuterRadius - values.mRadialBlurInnerRadius, kPostMinDivisor);
    block[74] = values.mRadialBlurIntensity;
    block[75] = values.mRadialBlurScale;

    WriteChannelCurves(&block[76], &block[92], &block[108], values.mChannelCurves);
    WriteChannelCurves(&block[116], &block[132], &block[112], values.mFarChannelCurves);
    for (int i = 0; i < 4; ++i)
    {
        block[148 + i] = values.mToneCurve.mWhitePoint;
        block[152 + i] = values.mFarToneCurve.mWhitePoint;
    }

    block[156] = values.mVignetteCenter;
    block[157] = std::max(values.mVignetteCorners - values.mVignetteCenter, 0.0f);
    block[158] = values.mVignetteFalloff;
    block[159] = 1.0f / std::max(frameSeconds * 60.0f, kPostMinDivisor);
    block[160] = values.mMotionBlurIntensity;
    block[161] = values.mScreenSpaceDepthScale;
    block[162] = values.mDOFFarResolutionFraction;
    block[163] = values.mDOFCoverageBoost;
    block[164] = values.mDOFFarBlurRadius;
    block[165] = values.mNearClip;

    block[167] = values.mBokehBrightnessDeltaThreshold;
    block[168] = values.mBokehBrightnessThreshold;
    block[169] = values.mBokehBlurThreshold;
    block[170] = values.mBokehMinSize;
    block[171] = values.mBokehMaxSize;
    block[172] = values.mBokehFalloff;
    block[173] = values.mBokehDomainWidth;
    block[174] = values.mBokehDomainHeight;
    std::memcpy(&block[175], &values.mBokehVertexCount, sizeof(uint32_t)); // an integer member
    const Vector3& x = values.mBokehAberrationOffsetsX;
    const Vector3& y = values.mBokehAberrationOffsetsY;
    block[176] = x.x;
    block[177] = x.y;
    block[178] = x.z;
    block[180] = y.x;
    block[181] = y.y;
    block[182] = y.z;
}
