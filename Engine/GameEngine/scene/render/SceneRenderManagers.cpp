// The scene's light and particle managers, its viewports and render-texture listeners, the meshes
// that drive automatic focus, and the render queries that combine scene keys with render settings.

#include <algorithm>
#include <new>

#include "core/diag/Diagnostics.h"
#include "render/config/RenderFeatures.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "scene/render/SceneMeshHooks.h"
#include "scene/render/SceneParticleHooks.h"

LightManager* Scene::GetLightManager()
{
    if (!mpLightManager)
        mpLightManager.reset(new (std::nothrow) LightManager(this));
    return mpLightManager.get();
}

SceneParticleHooks& GetSceneParticleHooks()
{
    static SceneParticleHooks hooks;
    return hooks;
}

SceneMeshHooks& GetSceneMeshHooks()
{
    static SceneMeshHooks hooks;
    return hooks;
}

ParticleManager* Scene::GetParticleManager()
{
    if (!mpParticleManager && GetSceneParticleHooks().makeManager)
        mpParticleManager = GetSceneParticleHooks().makeManager(this);
    return mpParticleManager;
}

void Scene::UpdateParticles(float frameDelta)
{
    if (mbHidden || !mpParticleManager || !GetSceneParticleHooks().updateManager)
        return;
    // A long stall (a load, a breakpoint) steps at most one second, so particles do not leap.
    const float limited = frameDelta - 1.0f >= 0.0f ? 1.0f : frameDelta;
    GetSceneParticleHooks().updateManager(mpParticleManager, mbActive ? limited * mTimeScale : 0.0f);
}

void Scene::DestroyParticleManager()
{
    ParticleManager* manager = mpParticleManager;
    mpParticleManager = nullptr;
    if (manager && GetSceneParticleHooks().destroyManager)
        GetSceneParticleHooks().destroyManager(manager);
}

uint32_t Scene::CountVisibleViewports() const
{
    uint32_t visible = 0;
    for (RenderObject_Viewport* viewport = mViewports.GetHead(); viewport;
         viewport = LinkedList<RenderObject_Viewport>::Next(viewport))
    {
        if (viewport->mpAgent && !viewport->mpAgent->IsHidden())
            ++visible;
    }
    return visible;
}

void Scene::SetAutoFocusObject(RenderObject_Mesh* pMesh, bool bOn)
{
    if (!pMesh)
        return;
    if (bOn)
        mAutoFocusMeshes.insert(pMesh);
    else
        mAutoFocusMeshes.erase(pMesh);
}

void Scene::GetAutoFocusDepthRange(const CameraFocusView& camera, float* pNear, float* pFar) const
{
    float nearDepth = camera.mFarClip;
    float farDepth = -1.0f;
    const float(&m)[4][4] = camera.mView.m;
    const auto getSphere = GetSceneMeshHooks().getWorldBoundingSphere;
    for (const RenderObject_Mesh* mesh : mAutoFocusMeshes)
    {
        Sphere sphere;
        if (!getSphere || !getSphere(mesh, &sphere))
            continue;
        const Vector3& c = sphere.mCenter;
        const float r = sphere.mRadius;
        bool inside = true;
        for (const Plane& plane : camera.mFrustum)
            inside = inside && plane.SignedDistance(c) >= -r;
        if (!inside)
            continue;
        const float z = -(c.x * m[0][2] + c.y * m[1][2] + c.z * m[2][2] + m[3][2]);
        nearDepth = std::min(nearDepth, z - r);
        farDepth = std::max(farDepth, z + r);
    }
    if (pNear)
        *pNear = nearDepth;
    if (pFar)
        *pFar = farDepth;
}

void Scene::GetAutoFocusDepthRange(Camera& camera, float* pNear, float* pFar) const
{
    CameraFocusView view;
    view.mFarClip = camera.GetFarClip();
    const Vector4(&planes)[6] = camera.GetFrustumPlanes();
    for (int i = 0; i < 6; ++i)
        view.mFrustum[i] = Plane(Vector3(planes[i].x, planes[i].y, planes[i].z), planes[i].w);
    view.mView = camera.GetViewMatrix();
    GetAutoFocusDepthRange(view, pNear, pFar);
}

// Render features the scene's effects depend on.
namespace
{
constexpr int32_t kFeatureBrushEffects = eRenderFeature_Brush;
constexpr int32_t kFeatureLightEnvBake = eRenderFeature_BakeLit;
constexpr int32_t kFeatureNPRLines = eRenderFeature_NPRLines;
} // namespace

bool Scene::IsLightEnvBakeActive() const
{
    // Every level but the lowest bakes; so does the time before a quality table exists (-1).
    if (RenderFeatures::GetQualityLevel() != eRenderQuality_High)
        return true;
    return mbLightEnvBakeEnabled && RenderFeatures::IsEnabled(kFeatureLightEnvBake);
}

bool Scene::IsNPRLinesActive() const
{
    return mbGenerateNPRLines && RenderFeatures::GetQualityLevel() == eRenderQuality_High &&
           RenderFeatures::IsEnabled(kFeatureNPRLines);
}

bool Scene::IsRenderFeature6Enabled() const
{
    return RenderFeatures::IsEnabled(kFeatureBrushEffects) && (mbFXBrushOutlineEnable || mbFXBrushDOFEnable);
}
