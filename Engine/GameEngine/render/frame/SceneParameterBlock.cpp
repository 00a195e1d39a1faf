#include "render/frame/SceneParameterBlock.h"

#include "render/LightProjection.h"
#include "render/effects/UniformBufferLayouts.h"

#include <algorithm>
#include <iterator>

static_assert(kBufferSceneFloats == kUniformBufferRows[1].size);

namespace
{
// Word offsets of the scene block's members.
enum SceneWord : uint32_t
{
    eColorPlaneColor = 0,
    eFogColor = 4,
    eShadowColor = 8,
    eBrushMipBias = 11,
    eFogParams = 12,
    eShadowLightBleedReduction = 14,
    eShadowCinLightBleedReduction = 15,
    eShadowMomentDepthBias = 16,
    eShadowCinMomentDepthBias = 18,
    eTetrahedralMatrices = 20,
    eShadowAtlasResolution = 68,
    eShadowAtlasInvResolution = 69,
    eHDRRange = 72,
    eGlobalLevelScalar = 73,
    eGlobalLevelAdder = 74,
    eGlobalLevelIntensity = 75,
    eLineSamplingOffsets = 76,
    eNPRLineAlphaFalloff = 92,
    eNPRLineAlphaBias = 93,
    eNPRLineFalloff = 94,
    eNPRLineBias = 95,
    eMaterialSceneTime = 100,
};

constexpr float kMinDivisor = 0.000001f;
constexpr float kMinLevelIntensity = 0.01f;
constexpr float kBrushMipBias = -1.0f;
constexpr float kHDRRange = 6.0f;
constexpr uint32_t kTetrahedralFaceCount = 4;
// The matrix columns a face keeps: x, y and w of its texture-space projection.
constexpr int kTetrahedralColumns[3] = {0, 1, 3};

// Where an outline line shader samples its neighbours, (x, y) pairs.
constexpr float kLineSamplingOffsets[16] = {
    0.1430704f,    -0.136388198f,  -0.843199909f,   -0.229383305f, 0.449227601f,  0.662612677f,
    0.851355016f,  -0.0548139401f, -0.00163015304f, -0.864457607f, -0.185045302f, 0.665271878f,
    -0.362174898f, 0.0918911025f,  0.52451992f,     -0.486054689f,
};

void WriteColor(float* out, const Color& color)
{
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = color.a;
}
} // namespace

void FillSceneParameterBuffer(float block[kBufferSceneFloats], const SceneShaderParams& params)
{
    WriteColor(&block[eColorPlaneColor], params.mColorPlaneColor);
    WriteColor(&block[eFogColor], params.mFogColor);
    for (int i = 0; i < 3; ++i)
        block[eShadowColor + i] = params.mShadowColor[i];
    block[eBrushMipBias] = kBrushMipBias;
    block[eFogParams + 0] = params.mFogStart;
    block[eFogParams + 1] = 1.0f / std::max(params.mFogEnd - params.mFogStart, kMinDivisor);
    block[eShadowLightBleedReduction] = params.mShadowLightBleedReduction;
    block[eShadowCinLightBleedReduction] = params.mShadowCinLightBleedReduction;
    for (int i = 0; i < 2; ++i)
    {
        block[eShadowMomentDepthBias + i] = params.mShadowMomentDepthBias[i] * 0.001f;
        block[eShadowCinMomentDepthBias + i] = params.mShadowCinMomentDepthBias[i] * 0.001f;
    }

    float* rows = &block[eTetrahedralMatrices];
    for (uint32_t face = 0; face < kTetrahedralFaceCount; ++face)
    {
        const Matrix4& matrix = GetTetrahedralMatrix(face);
        for (int column : kTetrahedralColumns)
        {
            for (int row = 0; row < 4; ++row)
                rows[row] = matrix.m[row][column];
            rows += 4;
        }
    }

    const auto resolution = static_cast<float>(params.mShadowAtlasResolution);
    block[eShadowAtlasResolution] = resolution;
    block[eShadowAtlasInvResolution] = resolution > 0.0f ? 1.0f / resolution : 0.0f;
    block[eHDRRange] = params.mbHDR ? kHDRRange : 1.0f;
    const float levelScalar = 1.0f / std::max(params.mGlobalLevelWhite - params.mGlobalLevelBlack, kMinDivisor);
    block[eGlobalLevelScalar] = levelScalar;
    block[eGlobalLevelAdder] = -params.mGlobalLevelBlack * levelScalar;
    block[eGlobalLevelIntensity] = 1.0f / std::max(params.mGlobalLevelIntensity, kMinLevelIntensity);
    std::copy(std::begin(kLineSamplingOffsets), std::end(kLineSamplingOffsets), &block[eLineSamplingOffsets]);
    block[eNPRLineAlphaFalloff] = params.mNPRLineAlphaFalloff;
    block[eNPRLineAlphaBias] = params.mNPRLineAlphaBias;
    block[eNPRLineFalloff] = params.mNPRLineFalloff;
    block[eNPRLineBias] = params.mNPRLineBias;
    block[eMaterialSceneTime] = params.mMaterialSceneTime;
}
