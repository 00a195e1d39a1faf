#include "render/frame/PostEffectViewValues.h"

#include <algorithm>
#include <cmath>

namespace
{

// max(value, floor + 0.001), and strictly above floor even where 0.001 is below the float's step.
float StepAbove(float value, float floor)
{
    float least = floor + 0.001f;
    if (!(least > floor))
        least = std::nextafter(floor, FLT_MAX);
    return std::max(value, least);
}

} // namespace

float ToneCurve::Evaluate(float x) const
{
    const float* segment = x <= mPivot ? mLower : mUpper;
    return (segment[0] * x + segment[1]) / (segment[2] * x + segment[3]);
}

void BuildToneCurve(ToneCurve& out, const ToneCurveParams& params)
{
    const float k = std::max(params.mBlackPoint, 0.0f);
    const float p = StepAbove(params.mPivot, k);
    const float w = StepAbove(params.mWhitePoint, p);
    const float t = std::clamp(1.0f - params.mToeIntensity, 0.0f, 0.99f);
    const float s = std::clamp(params.mShoulderIntensity, 0.0f, 0.99f);
    out.mPivot = p;

    if (!params.mbSign)
    {
        const float l = (p - k) * (1.0f - t) / ((w - p) * (1.0f - s) + (p - k) * (1.0f - t));
        out.mLower[0] = l * (1.0f - t);
        out.mLower[1] = l * k * (t - 1.0f);
        out.mLower[2] = -t;
        out.mLower[3] = p - (1.0f - t) * k;
        out.mUpper[0] = l * s + 1.0f - l;
        out.mUpper[1] = l * w * (1.0f - s) + (l - 1.0f) * p - l * p;
        out.mUpper[2] = s;
        out.mUpper[3] = (1.0f - s) * w - p;
    }
    else
    {
        const float l = (p - k) * (1.0f - s) / ((w - p) * (1.0f - t) + (p - k) * (1.0f - s));
        out.mLower[0] = l;
        out.mLower[1] = -l * k;
        out.mLower[2] = t;
        out.mLower[3] = (1.0f - t) * p - k;
        out.mUpper[0] = (1.0f - l) * (1.0f - s) - l * s;
        out.mUpper[1] = l * w - l * p * (1.0f - s) - (1.0f - l) * (1.0f - s) * p;
        out.mUpper[2] = -s;
        out.mUpper[3] = w - (1.0f - s) * p;
    }
}

void ClampPostEffectParameters(ToneCurve (&out)[3], const ToneCurveChannelParams& params)
{
    for (int channel = 0; channel < 3; ++channel)
    {
        ToneCurveParams curve;
        curve.mBlackPoint = params.mBlackPoints[channel];
        curve.mWhitePoint = params.mWhitePoints[channel];
        curve.mPivot = params.mPivots[channel];
        curve.mShoulderIntensity = params.mShoulderIntensities[channel];
        curve.mToeIntensity = params.mToeIntensities[channel];
        curve.mbSign = params.mbSigns[channel];
        BuildToneCurve(out[channel], curve);
    }
}
