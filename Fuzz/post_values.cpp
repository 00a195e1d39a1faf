// libFuzzer target of a view's post-effect values: the input's bytes become every field of a
// PostEffectViewValues (finite values up to 1e6 in size, any view size, flags) and a frame delta; the
// "BufferPost" fill and the tone curves built from them must give finite words (the integer member
// aside), and every curve must be built. With POST_VALUES_FUZZ_SEEDS=<folder> set, seeds (the record's
// defaults, equal points, zero sizes) are first written there.

#include "FuzzSupport.h"
#include "render/frame/BufferPostFill.h"

#include <bit>
#include <cmath>
#include <cstdlib>

namespace
{

constexpr float kLargest = 1e6f;

// Four bytes as a float: their own bits when finite and within the range, else a fixed-point value
// across it.
float ReadValue(FuzzProgram& in)
{
    const uint32_t word = in.Word();
    const float value = std::bit_cast<float>(word);
    if (std::isfinite(value) && std::fabs(value) <= kLargest)
        return value;
    return static_cast<float>(static_cast<int32_t>(word)) * (kLargest / 2147483648.0f);
}

void ReadCurve(FuzzProgram& in, ToneCurveParams& curve)
{
    curve.mBlackPoint = ReadValue(in);
    curve.mWhitePoint = ReadValue(in);
    curve.mPivot = ReadValue(in);
    curve.mShoulderIntensity = ReadValue(in);
    curve.mToeIntensity = ReadValue(in);
    curve.mbSign = (in.Byte() & 1) != 0;
}

void ReadChannels(FuzzProgram& in, ToneCurveChannelParams& curves)
{
    for (float* values : {curves.mBlackPoints, curves.mWhitePoints, curves.mPivots, curves.mShoulderIntensities,
                          curves.mToeIntensities})
        for (int channel = 0; channel < 3; ++channel)
            values[channel] = ReadValue(in);
    for (bool& sign : curves.mbSigns)
        sign = (in.Byte() & 1) != 0;
}

void CheckCurve(const ToneCurve& curve)
{
    if (!curve.IsBuilt() || !std::isfinite(curve.mPivot))
        std::abort();
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(curve.mLower[i]) || !std::isfinite(curve.mUpper[i]))
            std::abort();
}

void ReadValues(FuzzProgram& in, PostEffectViewValues& values)
{
    float* floats[] = {&values.mScreenSpaceDepthScale,
                       &values.mScreenSpaceDepthOffset,
                       &values.mLevelsWhitePoint,
                       &values.mLevelsBlackPoint,
                       &values.mLevelsIntensity,
                       &values.mTonemapIntensity,
                       &values.mBloomThreshold,
                       &values.mBloomIntensity,
                       &values.mDOFNear,
                       &values.mDOFFar,
                       &values.mFocusRangeStart,
                       &values.mFocusRangeEnd,
                       &values.mDOFNearRamp,
                       &values.mDOFFarRamp,
                       &values.mDOFNearMax,
                       &values.mDOFFarMax,
                       &values.mDOFNearBlurRadius,
                       &values.mDOFInvNearBlurRadius,
                       &values.mDOFMaxBlurRadius,
                       &values.mDOFFarRadiusRescale,
                       &values.mDepthRange,
                       &values.mNearClip,
                       &values.mDOFNearScale,
                       &values.mDOFFarScale,
                       &values.mBokehDomainWidth,
                       &values.mVignetteFalloff,
                       &values.mVignetteCenter,
                       &values.mVignetteCorners,
                       &values.mVignetteTint.r,
                       &values.mRadialBlurTint[0],
                       &values.mRadialBlurInnerRadius,
                       &values.mRadialBlurOuterRadius,
                       &values.mRadialBlurIntensity,
                       &values.mFarClip,
                       &values.mFieldOfView,
                       &values.mMotionBlurIntensity,
                       &values.mDOFResolutionFraction,
                       &values.mDOFFarBlurRadius,
                       &values.mBokehAberrationOffsetsX.y};
    for (float* value : floats)
        *value = ReadValue(in);
    ReadCurve(in, values.mToneCurve);
    ReadCurve(in, values.mFarToneCurve);
    ReadChannels(in, values.mChannelCurves);
    ReadChannels(in, values.mFarChannelCurves);
    values.mTargetWidth = static_cast<int32_t>(in.Word());
    values.mTargetHeight = static_cast<int32_t>(in.Word());
    values.mbFOVAdjust = (in.Byte() & 1) != 0;
    values.mBokehVertexCount = in.Word();
}

void WritePostValuesSeeds(const char* folder)
{
    // The defaults: every value word at 0 reads as the record's fields set to 0, so write a few
    // records' worth of plain patterns instead.
    WriteSeedBytes(folder, 0, ".bin", std::vector<uint8_t>(600, 0));
    std::vector<uint8_t> ones;
    for (int i = 0; i < 150; ++i)
        for (uint8_t byte : {0x3F, 0x80, 0x00, 0x00}) // 1.0f
            ones.push_back(byte);
    WriteSeedBytes(folder, 1, ".bin", ones);
    std::vector<uint8_t> mixed(ones);
    for (size_t i = 0; i < mixed.size(); i += 12)
        mixed[i] = 0xBF; // -1.0f every third value
    WriteSeedBytes(folder, 2, ".bin", mixed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("POST_VALUES_FUZZ_SEEDS"))
        WritePostValuesSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram in{data, size};
    PostEffectViewValues values;
    ReadValues(in, values);
    const float frameSeconds = ReadValue(in);

    float block[kBufferPostFloats] = {};
    FillBufferPost(block, values, frameSeconds);
    for (uint32_t i = 0; i < kBufferPostFloats; ++i)
        if (i != 175 && !std::isfinite(block[i])) // 175: the bokeh vertex count, an integer
            std::abort();

    ToneCurve curve;
    BuildToneCurve(curve, values.mToneCurve);
    CheckCurve(curve);
    ToneCurve channels[3];
    ClampPostEffectParameters(channels, values.mFarChannelCurves);
    for (const ToneCurve& channel : channels)
        CheckCurve(channel);
    return 0;
}
