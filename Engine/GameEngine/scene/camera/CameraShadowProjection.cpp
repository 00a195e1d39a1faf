#include "scene/camera/CameraShadowProjection.h"

#include "render/LightProjection.h"
#include "scene/camera/Camera.h"

void SetupShadowProjectionEx(Matrix4& out, Camera& camera, float depthBias, float atlasSize, float border)
{
    SetupShadowProjectionEx(out, camera.GetViewMatrix(), camera.GetProjectionMatrix(), depthBias, atlasSize, border);
}

void SetupShadowProjection(Matrix4& out, Camera& camera, float depthBias)
{
    SetupShadowProjectionEx(out, camera, depthBias, 0.0f, 0.0f);
}

void SetupShadowProjectionFromPose(Matrix4& out, Camera& camera, float depthBias)
{
    Matrix4 view;
    ViewFromCameraWorld(view, camera.GetWorldMatrix());
    MakeShadowTextureMatrix(out, view * camera.GetProjectionMatrix(), depthBias, 0.0f, 0.0f);
}

void SetupTetraFaceCamera(Camera& camera, uint32_t face, const Vector3& position, float farClip, float nearClip)
{
    TetraFaceCamera setup;
    SetupTetraFaceCamera(setup, face, position, farClip, nearClip);
    camera.SetNearClip(setup.mNearClip);
    camera.SetFarClip(setup.mFarClip);
    camera.SetFOV(setup.mFOV);
    camera.SetAspectRatio(setup.mAspect);
    camera.SetWorldMatrix(setup.mWorld);
}
