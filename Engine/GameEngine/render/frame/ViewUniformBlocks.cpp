#include "render/frame/ViewUniformBlocks.h"

#include "render/config/RenderDevice.h"
#include "render/config/ReversedDepth.h"
#include "render/effects/UniformBufferLayouts.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

static_assert(kBufferCameraFloats == kUniformBufferRows[0].size);
static_assert(kBufferObjectFloats == kUniformBufferRows[3].size);

namespace
{

std::atomic<float> gCameraFilterScale{kDefaultCameraFilterScale};
std::atomic<float> gSharpDetailScale{kDefaultSharpDetailScale};

// Word offsets of the camera block's members.
enum CameraWord : uint32_t
{
    eViewProjection = 0,
    eTransposeViewZ = 16,
    eTanHFov = 20,
    eTanVFov = 21,
    eNear = 22,
    eFar = 23,
    ePosition = 24,
    eSharpDetailFilter = 27,
    eViewport = 28,
    eBackbufferParams = 32,
    eInvGameSize = 36,
    eCameraFilterSize = 38,
    eProjection = 40,
    eView = 56,
    eInvView = 72,
    eInvViewProjection = 88,
    ePrevViewProjection = 104,
    eViewToPrevView = 120,
    eUnprojectDepth = 136,
    eExposure = 138,
    eInvExposure = 139,
    eClipPlanes = 140,
    eViewportInt = 156,
    eRelativePresentationScale = 160,
    eAspect = 162,
};

constexpr uint32_t kMaxClipPlanes = 4;
constexpr float kInvPresentationWidth = 1.0f / 1280.0f;
constexpr float kInvPresentationHeight = 1.0f / 720.0f;
constexpr int32_t kMaxMipCount = 30;

float InverseOrZero(float value)
{
    return value != 0.0f ? 1.0f / value : 0.0f;
}

float InverseOrZero(int32_t size)
{
    return InverseOrZero(static_cast<float>(size));
}

void WriteMatrix(float* out, const Matrix4& matrix)
{
    std::memcpy(out, matrix.m, sizeof(matrix.m));
}

// Columns 0, 1 and 2 of the matrix as three rows.
void WriteColumns3(float* out, const Matrix4& matrix)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            out[column * 4 + row] = matrix.m[row][column];
}

void WriteInt(float* out, int32_t value)
{
    std::memcpy(out, &value, sizeof(value));
}

void WriteUInt(float* out, uint32_t value)
{
    std::memcpy(out, &value, sizeof(value));
}

} // namespace

float GetCameraFilterScale()
{
    return gCameraFilterScale.load(std::memory_order_relaxed);
}

void SetCameraFilterScale(float scale)
{
    gCameraFilterScale.store(scale, std::memory_order_relaxed);
}

float GetSharpDetailScale()
{
    return gSharpDetailScale.load(std::memory_order_relaxed);
}

void SetSharpDetailScale(float scale)
{
    gSharpDetailScale.store(scale, std::memory_order_relaxed);
}

void FillBufferCamera(float block[kBufferCameraFloats], const CameraViewValues& values)
{
    const Matrix4& view = values.mView;
    const Matrix4& projection = values.mProjection;
    const Matrix4 viewProjection = view * projection;
    WriteMatrix(&block[eViewProjection], viewProjection);
    for (int row = 0; row < 4; ++row)
        block[eTransposeViewZ + row] = view.m[row][2];

    const float tanH = 2.0f * std::tan(values.mHorizontalFov * 0.5f);
    const float tanV = 2.0f * std::tan(values.mVerticalFov * 0.5f);
    const float nearClip = values.mNearClip;
    const float farClip = values.mFarClip;
    block[eTanHFov] = tanH;
    block[eTanVFov] = tanV;
    block[eNear] = nearClip;
    block[eFar] = farClip;
    block[ePosition + 0] = values.mPosition.x;
    block[ePosition + 1] = values.mPosition.y;
    block[ePosition + 2] = values.mPosition.z;

    const int32_t targetWidth = values.mTargetWidth;
    const int32_t targetHeight = values.mTargetHeight;
    const float invWidth = InverseOrZero(targetWidth);
    const float invHeight = InverseOrZero(targetHeight);
    block[eSharpDetailFilter] = GetSharpDetailScale() * tanH * invWidth * farClip;

    const RenderViewport& viewport = values.mViewport;
    block[eViewport + 0] = static_cast<float>(viewport.mWidth) * invWidth;
    block[eViewport + 1] = static_cast<float>(viewport.mHeight) * invHeight;
    block[eViewport + 2] = static_cast<float>(viewport.mX) * invWidth;
    block[eViewport + 3] = static_cast<float>(viewport.mY) * invHeight;
    block[eBackbufferParams + 0] = invWidth;
    block[eBackbufferParams + 1] = invHeight;
    block[eBackbufferParams + 2] = invWidth;
    block[eBackbufferParams + 3] = -invHeight;

    int32_t renderWidth = 0;
    int32_t renderHeight = 0;
    RenderDevice::GetRenderViewSize(renderWidth, renderHeight);
    block[eInvGameSize + 0] = InverseOrZero(renderWidth);
    block[eInvGameSize + 1] = InverseOrZero(renderHeight);
    const float filterScale = GetCameraFilterScale();
    const float filterH = tanH * farClip * filterScale;
    const float filterV = tanV * farClip * filterScale;
    block[eCameraFilterSize + 0] = filterH > 0.0f ? 1.0f / filterH : 0.0f;
    block[eCameraFilterSize + 1] = filterV > 0.0f ? 1.0f / filterV : 0.0f;

    WriteMatrix(&block[eProjection], projection);
    WriteMatrix(&block[eView], view);
    Matrix4 inverseView;
    view.Inverse(inverseView);
    WriteMatrix(&block[eInvView], inverseView);
    Matrix4 inverseViewProjection;
    viewProjection.Inverse(inverseViewProjection);
    WriteMatrix(&block[eInvViewProjection], inverseViewProjection);
    WriteMatrix(&block[ePrevViewProjection], values.mPrevView * projection);
    WriteMatrix(&block[eViewToPrevView], inverseView * values.mPrevView);

    const float k = InverseOrZero(farClip - nearClip);
    if (IsReversedDepthInUse())
    {
        block[eUnprojectDepth + 0] = 1.0f - farClip * k;
        block[eUnprojectDepth + 1] = nearClip * k;
    }
    else
    {
        block[eUnprojectDepth + 0] = farClip * k;
        block[eUnprojectDepth + 1] = -nearClip * k;
    }
    const float exposure = std::exp2(values.mExposureStops);
    block[eExposure] = exposure;
    block[eInvExposure] = InverseOrZero(exposure); // stops so low that the exposure is 0

    const uint32_t planeCount = std::min(values.mClipPlaneCount, kMaxClipPlanes);
    for (uint32_t i = 0; i < kMaxClipPlanes; ++i)
    {
        const Vector4 plane = i < planeCount ? values.mClipPlanes[i] : Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        block[eClipPlanes + i * 4 + 0] = plane.x;
        block[eClipPlanes + i * 4 + 1] = plane.y;
        block[eClipPlanes + i * 4 + 2] = plane.z;
        block[eClipPlanes + i * 4 + 3] = plane.w;
    }
    WriteInt(&block[eViewportInt + 0], viewport.mWidth);
    WriteInt(&block[eViewportInt + 1], viewport.mHeight);
    WriteInt(&block[eViewportInt + 2], viewport.mX);
    WriteInt(&block[eViewportInt + 3], viewport.mY);
    block[eRelativePresentationScale + 0] = static_cast<float>(targetWidth) * kInvPresentationWidth;
    block[eRelativePresentationScale + 1] = static_cast<float>(targetHeight) * kInvPresentationHeight;
    block[eAspect] = values.mAspect;
}

void InitBufferCameraDefaults(float block[kBufferCameraFloats])
{
    std::fill(block, block + kBufferCameraFloats, 0.0f);
    const Matrix4 identity;
    for (uint32_t offset :
         {eViewProjection, eProjection, eView, eInvView, eInvViewProjection, ePrevViewProjection, eViewToPrevView})
        WriteMatrix(&block[offset], identity);
}

int32_t GetReflectionMipCount(int32_t textureSize)
{
    // Doubling in 64 bits, so that no size can overflow the value, and never past 2^30.
    int32_t count = 1;
    for (int64_t value = 2; value < textureSize && count < kMaxMipCount; value *= 2)
        ++count;
    return count;
}

void FillBufferObject(float block[kBufferObjectFloats], const Matrix4& world, const ObjectRenderValues& values)
{
    WriteColumns3(&block[0], world);
    WriteColumns3(&block[12], values.mPrevMatrixA * values.mPrevMatrixB);

    block[24] = values.mAlpha;
    block[25] = values.mMaterialTime;
    block[26] = std::max(values.mReceiveShadowsIntensity, 0.0f);
    block[27] = values.mbReceiveShadowsDoubleSided != 0 ? 1.0f : 0.0f;
    block[28] = values.mBrushNearDetailBias * 10.0f;
    block[29] = values.mBrushFarDetailBias * 10.0f;
    float brushScale = std::min(std::max(values.mBrushScale * 0.5f, 0.0f), 0.5f);
    if (values.mbBrushScaleHalfStep != 0)
        brushScale += 0.5f;
    block[30] = brushScale;
    block[31] = values.mbBrushScaleNotByVertex != 0 ? 0.0f : 1.0f;
    block[32] = values.mDiffuseColor[0];
    block[33] = values.mDiffuseColor[1];
    block[34] = values.mDiffuseColor[2];
    block[35] = values.mRimBumpDepth;
    for (int channel = 0; channel < 3; ++channel)
        block[36 + channel] =
            std::sqrt(std::max(values.mReflectionIntensity * values.mReflectionColor[channel], 0.0f)) *
            values.mReflectionScale;
    block[39] = static_cast<float>(GetReflectionMipCount(values.mReflectionTextureSize));
    block[40] = values.mReflectionIntensityShadow;
    WriteUInt(&block[44], values.mStencilRef);
    WriteUInt(&block[45], values.mStencilMask);
}
