// The shadow cameras of point and spot lights.

#include <cmath>

#include "core/memory/LinearHeap.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraShadowProjection.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/ShadowMapCascades.h"
#include "scene/light/ShadowMaps.h"
#include "scene/render/EnvLightData.h"

namespace
{
constexpr float kDegreesPerRadian = 57.29578f;
// The camera's vertical angle is its FOV value x 600 / 800: the outer angle scaled by the inverse.
constexpr float kSpotFovScale = 800.0f * 0.0016666667f;
// Cone angles the projection stays finite for.
constexpr float kMinSpotDegrees = 0.01f;
constexpr float kMaxSpotDegrees = 179.0f;
// A far distance at or below the near one would give no depth range.
constexpr float kMinShadowDepthRange = 0.01f;

void SetupProjection(Matrix4& out, Camera& camera, float bias, int32_t projectionKind)
{
    if (projectionKind == 1)
        SetupShadowProjectionFromPose(out, camera, bias);
    else
        SetupShadowProjection(out, camera, bias);
}
} // namespace

int32_t CreateLightShadowCameras(LinearHeap& heap, Camera* (&cameras)[4], Matrix4 (&matrices)[4],
                                 const EnvLightData& light, float bias, int32_t projectionKind)
{
    for (Camera*& camera : cameras)
        camera = nullptr;
    if (light.mType != eLightEnvType_Spot && light.mType != eLightEnvType_Point)
        return 0;
    // fmax takes the other operand for NaN: a clip of no number is the minimum.
    const float nearClip =
        std::fmax(std::isfinite(light.mShadowNearClip) ? light.mShadowNearClip : 0.0f, kMinShadowNearClip);
    const float farClip = light.mRadius > nearClip + kMinShadowDepthRange && std::isfinite(light.mRadius)
                              ? light.mRadius
                              : nearClip + kMinShadowDepthRange;
    if (!std::isfinite(bias))
        bias = 0.0f;

    if (light.mType == eLightEnvType_Spot)
    {
        Camera* camera = NewFrameShadowCamera(heap);
        if (camera == nullptr)
            return 0;
        float degrees = light.mSpotAngleOuter * kDegreesPerRadian;
        degrees =
            std::isfinite(degrees) ? std::fmin(std::fmax(degrees, kMinSpotDegrees), kMaxSpotDegrees) : kMinSpotDegrees;
        camera->SetFOV(degrees * kSpotFovScale);
        camera->SetAspectRatio(1.0f);
        camera->SetNearClip(nearClip);
        camera->SetFarClip(farClip);
        Matrix4 world;
        world.FromRotationTranslation(light.mRotation, light.mPosition);
        camera->SetWorldMatrix(world);
        SetupProjection(matrices[0], *camera, bias, projectionKind);
        cameras[0] = camera;
        return 1;
    }

    for (uint32_t face = 0; face < 4; ++face)
    {
        Camera* camera = NewFrameShadowCamera(heap);
        if (camera == nullptr)
            return 0;
        SetupTetraFaceCamera(*camera, face, light.mPosition, farClip, nearClip);
        SetupProjection(matrices[face], *camera, bias, projectionKind);
        cameras[face] = camera;
    }
    return 4;
}

int32_t CreateLightShadowCameras(LinearHeap& heap, Camera* (&cameras)[4], Matrix4 (&matrices)[4],
                                 const FrameLightRecord& light, float bias, int32_t projectionKind)
{
    return CreateLightShadowCameras(heap, cameras, matrices, light.mLight, bias, projectionKind);
}
