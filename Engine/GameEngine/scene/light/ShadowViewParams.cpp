// "BufferShadow": member by member at its float offsets.

#include "scene/light/ShadowViewParams.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The tetrahedral face directions of point-light shadows drawn as four faces.
constexpr float kTetraK1 = 0.57735026f; // 1 / sqrt(3)
constexpr float kTetraK2 = 0.8164966f;  // sqrt(2 / 3)
constexpr Vector3 kTetraFaceDirections[4] = {Vector3(0.0f, -kTetraK1, kTetraK2), Vector3(0.0f, -kTetraK1, -kTetraK2),
                                             Vector3(-kTetraK2, kTetraK1, 0.0f), Vector3(kTetraK2, kTetraK1, 0.0f)};

// The PCF kernel's four sample offsets turn a quarter at a time, the angle summed in single
// precision as the shaders were tuned with.
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kKernelTexels = 1024.0f;

// v times the rotation part of m.
Vector3 RotateByView(const Vector3& v, const Matrix4& m)
{
    return Vector3(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                   v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                   v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

void PutShadowVector(float* block, uint32_t at, const Vector3& v)
{
    block[at + 0] = v.x;
    block[at + 1] = v.y;
    block[at + 2] = v.z;
}

void PutShadowColor(float* block, uint32_t at, const Color& c)
{
    block[at + 0] = c.r;
    block[at + 1] = c.g;
    block[at + 2] = c.b;
    block[at + 3] = c.a;
}

void PutShadowMatrix(float* block, uint32_t at, const Matrix4& m)
{
    std::memcpy(block + at, m.m, sizeof(m.m));
}

void PutShadowPCFKernel(float* block)
{
    float* kernel = block + eShadowPCFKernel;
    std::fill(kernel, kernel + 16, 0.0f);
    float angle = 0.0f;
    for (uint32_t k = 0; k < 4; ++k)
    {
        const float radius = 0.375f * static_cast<float>(k + 1);
        float* pair = kernel + (k / 2) * 4 + 2 * (k % 2);
        pair[0] = -std::sin(angle) * radius / kKernelTexels;
        pair[1] = std::cos(angle) * radius / kKernelTexels;
        angle += kQuarterTurn;
    }
}

float ClampShadowFilterRadius(float radius)
{
    // A NaN radius takes the low end, like a negative one.
    return radius > 0.0f ? std::min(radius, kShadowMaxFilterRadius) : 0.0f;
}
} // namespace

void FillBufferShadow(float block[kBufferShadowFloats], const ShadowViewParams& params)
{
    const Matrix4& view = params.mViewMatrix;
    const bool inView = params.mbLightInViewSpace;

    PutShadowVector(block, eShadowDirection,
                    inView ? -params.mLightDirection : RotateByView(-params.mLightDirection, view));
    block[eShadowLightIntensity] = params.mLightIntensity;
    PutShadowVector(block, eShadowPosition, inView ? params.mLightPosition : params.mLightPosition * view);
    block[eShadowFilterRadius] = ClampShadowFilterRadius(params.mFilterRadius);

    for (uint32_t face = 0; face < 4; ++face)
    {
        const Vector3 d = RotateByView(kTetraFaceDirections[face], view);
        block[eShadowFaceVectorX + face] = d.x;
        block[eShadowFaceVectorY + face] = d.y;
        block[eShadowFaceVectorZ + face] = d.z;
    }
    PutShadowColor(block, eShadowLightColor, params.mLightColor);
    PutShadowColor(block, eShadowGutterColor, params.mGutterColor);

    // View-space positions go straight into shadow space.
    Matrix4 viewToWorld;
    view.Inverse(viewToWorld);
    for (uint32_t i = 0; i < 4; ++i)
        PutShadowMatrix(block, eShadowMatrix0 + 16 * i, viewToWorld * params.mShadowMatrices[i]);
    PutShadowMatrix(block, eShadowViewMatrix, params.mShadowViewMatrix);
    std::memcpy(block + eShadowViewport, params.mViewport, sizeof(params.mViewport));
    PutShadowPCFKernel(block);
    std::memcpy(block + eShadowTextureMatrix0, params.mTextureMatrix0, sizeof(params.mTextureMatrix0));
    std::memcpy(block + eShadowTextureMatrix1, params.mTextureMatrix1, sizeof(params.mTextureMatrix1));

    // scale x (depth / far) + bias runs from 0 at 0.9 D to 1 at D, D the shadow distance over far.
    const float d = params.mViewFarClip > 0.0f ? params.mShadowDistance / params.mViewFarClip : 0.0f;
    const float span = d - kShadowFadeStart * d;
    float scale = span > 0.0f ? 1.0f / span : 0.0f;
    float bias = -kShadowFadeStart * d * scale;
    if (!std::isfinite(scale) || !std::isfinite(bias))
        scale = bias = 0.0f;
    block[eShadowDistanceScale] = scale;
    block[eShadowDistanceBias] = bias;

    PutShadowVector(block, eShadowSceneMin, params.mSceneMin);
    block[eShadowCascadeSplitLambda] = params.mCascadeSplitLambda;
    PutShadowVector(block, eShadowSceneMax, params.mSceneMax);
    block[eShadowCascadeCount] = params.mCascadeCount;
    block[eShadowMinDepth] = params.mMinDepth;
    block[eShadowMaxDepth] = params.mMaxDepth;
    block[eShadowSoftness] = params.mSoftness;
    const float inverseRadius2 = params.mLightRadius > 0.0f ? 1.0f / (params.mLightRadius * params.mLightRadius) : 0.0f;
    block[eShadowInvRadius2] = std::isfinite(inverseRadius2) ? inverseRadius2 : 0.0f;
    // An int member: its bits, not a converted float.
    std::memcpy(block + eShadowMapResolution, &params.mShadowMapResolution, sizeof(int32_t));
}

const float (&GetDefaultBufferShadow())[kBufferShadowFloats]
{
    struct DefaultBlock
    {
        float values[kBufferShadowFloats] = {};
        DefaultBlock()
        {
            values[eShadowLightColor + 3] = 1.0f;
            values[eShadowGutterColor + 3] = 1.0f;
            PutShadowMatrix(values, eShadowViewMatrix, Matrix4());
        }
    };
    static const DefaultBlock block;
    return block.values;
}
