// Camera layers: the stacks of cameras a scene is seen through, the active camera, and cuts.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "lua.hpp"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/camera/CameraLayer.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"

namespace
{
constexpr const char* kSharedChoreLayer = "Chore";
constexpr float kRadiansToDegrees = 57.2957763671875f;

bool gLegacyChoreCameraLayers = true;
int32_t gRenderDelayFrames = 0;

const Symbol& ActiveCameraKey()
{
    static const Symbol sKey("Active Camera");
    return sKey;
}
} // namespace

void RaiseRenderDelayFrames(int32_t atLeast)
{
    gRenderDelayFrames = std::max(gRenderDelayFrames, atLeast);
}

int32_t GetRenderDelayFrames()
{
    return gRenderDelayFrames;
}

void ResetRenderDelayFrames()
{
    gRenderDelayFrames = 0;
}

bool TakeRenderDelayFrame()
{
    if (gRenderDelayFrames <= 0)
        return false;
    --gRenderDelayFrames;
    return true;
}

// --- Layers -------------------------------------------------------------------------------------------

Camera* CameraLayer::GetTopCamera()
{
    while (!mCameras.empty())
    {
        if (Camera* camera = mCameras.front().Get())
            return camera;
        mCameras.erase(mCameras.begin());
    }
    return nullptr;
}

void CameraLayer::PushCamera(Camera* pCamera)
{
    if (!pCamera || GetTopCamera() == pCamera)
        return;
    mCameras.insert(mCameras.begin(), WeakPtr<Camera>(pCamera));
    mpScene->RefreshActiveCamera();
}

void CameraLayer::SetCamera(Camera* pCamera)
{
    if (mCameras.size() == 1 && mCameras.front().Get() == pCamera && pCamera)
        return;
    mCameras.clear();
    if (pCamera)
        PushCamera(pCamera);
    else
        mpScene->RefreshActiveCamera();
}

void CameraLayer::RemoveCamera(Camera* pCamera)
{
    const bool wasActive = pCamera && mpScene->GetCamera() == pCamera;
    auto isCamera = [pCamera](const WeakPtr<Camera>& entry) { return entry.Get() == pCamera; };
    if (!pCamera || std::find_if(mCameras.begin(), mCameras.end(), isCamera) == mCameras.end())
        return;
    mCameras.erase(std::remove_if(mCameras.begin(), mCameras.end(), isCamera), mCameras.end());
    if (wasActive)
        mpScene->RefreshActiveCamera();
}

void CameraLayer::SetCameraByAgentName(const String& agentName)
{
    Scene::AgentInfo* info = mpScene->FindAgentInfo(Symbol(agentName));
    Agent* agent = info ? info->mpAgent.Get() : nullptr;
    Node* node = agent ? agent->GetNode() : nullptr;
    SetCamera(node ? node->GetObjData<Camera>(Symbol()) : nullptr);
}

// --- The scene's side -------------------------------------------------------------------------------

void Scene::SetLegacyChoreCameraLayers(bool bLegacy)
{
    gLegacyChoreCameraLayers = bLegacy;
}

bool Scene::IsLegacyChoreCameraLayers()
{
    return gLegacyChoreCameraLayers;
}

Camera* Scene::GetCamera()
{
    if (Camera* cached = mCachedCamera.Get())
        return cached;
    for (CameraLayer* layer = mCameraLayers.GetHead(); layer; layer = LinkedList<CameraLayer>::Next(layer))
    {
        if (Camera* top = layer->GetTopCamera())
        {
            mCachedCamera = top;
            return top;
        }
    }
    return nullptr;
}

void Scene::ActivateCamera(Camera* pCamera)
{
    if (CameraLayer* base = GetFirstCameraLayer())
        base->SetCamera(pCamera);
}

void Scene::PushCamera(Camera* pCamera)
{
    if (CameraLayer* base = GetFirstCameraLayer())
        base->PushCamera(pCamera);
}

void Scene::PopCamera(Camera* pCamera)
{
    if (CameraLayer* base = GetFirstCameraLayer())
        base->RemoveCamera(pCamera);
}

CameraLayer* Scene::FindOrCreateCameraLayer(const String& name, int64_t ownerToken)
{
    CameraLayer* layer = nullptr;
    if (!gLegacyChoreCameraLayers)
    {
        for (CameraLayer* other = mCameraLayers.GetHead(); other; other = LinkedList<CameraLayer>::Next(other))
        {
            if (other->mName == name)
            {
                layer = other;
                ++layer->mOwnerOrUseCount;
                break;
            }
        }
    }
    if (!layer)
    {
        layer = new (std::nothrow) CameraLayer();
        if (!layer)
            return nullptr;
        layer->mpScene = this;
        layer->mName = name;
        layer->mOwnerOrUseCount = gLegacyChoreCameraLayers ? ownerToken : 1;
        mCameraLayers.InsertBefore(layer, mCameraLayers.GetHead());
    }
    Agent* sceneAgent = mpSceneAgent.Get();
    if (name == String(kSharedChoreLayer) && sceneAgent && sceneAgent->GetAgentProps())
        sceneAgent->GetAgentProps()->MarkKeyModified(ActiveCameraKey());
    else if (layer->GetTopCamera())
        RefreshActiveCamera();
    return layer;
}

void Scene::RemoveCameraLayer(CameraLayer* pLayer)
{
    mCameraLayers.Remove(pLayer);
    pLayer->mCameras.clear();
    delete pLayer;
}

void Scene::ReleaseCameraLayer(const String& name, int64_t ownerToken)
{
    Camera* active = GetCamera();
    CameraLayer* found = nullptr;
    for (CameraLayer* layer = mCameraLayers.GetHead(); layer; layer = LinkedList<CameraLayer>::Next(layer))
    {
        if (layer->mName == name && (!gLegacyChoreCameraLayers || layer->mOwnerOrUseCount == ownerToken))
        {
            found = layer;
            break;
        }
    }
    if (!found)
        return;
    if (!gLegacyChoreCameraLayers && found->mOwnerOrUseCount > 1)
    {
        --found->mOwnerOrUseCount;
        return;
    }
    const bool showedActive = active && found->GetTopCamera() == active;
    RemoveCameraLayer(found);
    if (showedActive)
        RefreshActiveCamera();
    RaiseRenderDelayFrames(1);
}

void Scene::DeleteCameraLayers()
{
    while (CameraLayer* layer = mCameraLayers.GetHead())
        RemoveCameraLayer(layer);
    mCachedCamera = nullptr;
}

void Scene::SetActiveCameraFromKey(const String& value)
{
    String layerName = value;
    String cameraName = value;
    const char* text = value.c_str();
    const char* colon = std::strchr(text, ':');
    if (colon)
        cameraName = String(colon + 1);
    if (!gLegacyChoreCameraLayers)
        layerName = String(kSharedChoreLayer);
    else if (colon)
        layerName = String(text, static_cast<size_t>(colon - text));
    if (layerName.empty())
        return;
    CameraLayer* base = GetFirstCameraLayer();
    for (CameraLayer* layer = mCameraLayers.GetHead(); layer;)
    {
        CameraLayer* next = LinkedList<CameraLayer>::Next(layer);
        if (!(layer == base && cameraName.empty()) && layer->mName == layerName)
            layer->SetCameraByAgentName(cameraName);
        layer = next;
    }
}

void Scene::RefreshActiveCamera()
{
    if (Camera* old = GetCamera())
        old->SetActive(false);
    MarkRenderObjectsDirty(0x8);
    mCachedCamera = nullptr;
    Camera* camera = GetCamera();
    if (!camera)
        return;
    camera->SetActive(true);
    lua_State* L = GetScriptManagerState().mainState;
    Agent* agent = camera->GetAgent();
    if (!L || mCameraChangeCallbacks.empty() || !agent)
        return;
    const std::vector<String> callbacks = mCameraChangeCallbacks;
    for (const String& name : callbacks)
    {
        if (name.empty())
            continue;
        const int top = lua_gettop(L);
        lua_getglobal(L, name.c_str());
        if (!lua_isnil(L, -1))
        {
            lua_pushstring(L, agent->GetName().c_str());
            ScriptManager::ProtectedCall(L, 1, LUA_MULTRET);
        }
        lua_settop(L, top);
    }
}

int32_t Scene::UpdateCameraCut(Camera* pCamera, int32_t frame)
{
    Agent* agent = pCamera ? pCamera->GetAgent() : nullptr;
    if (!pCamera || !agent)
    {
        mLastCameraPosition = Vector3();
        mLastCameraForward = Vector3();
        miLastCameraCutFrame = frame;
        return frame;
    }
    const Transform& world = agent->GetWorldTransform();
    const Vector3 position = world.mTrans;
    Vector3 forward = RotateVector(Vector3(0.0f, 0.0f, 1.0f), world.mRot);
    const float squared = Dot(forward, forward);
    if (squared - 1e-20f >= 0.0f)
        forward = forward / std::sqrt(squared);
    const float d2 = (position - mLastCameraPosition).LengthSquared();
    const float c = std::clamp(Dot(forward, mLastCameraForward), -1.0f, 1.0f);
    const bool cut = d2 > mCameraCutPositionThreshold * mCameraCutPositionThreshold ||
                     std::acos(c) * kRadiansToDegrees > mCameraCutRotationThreshold;
    if (cut)
        miLastCameraCutFrame = frame;
    mLastCameraPosition = position;
    mLastCameraForward = forward;
    return miLastCameraCutFrame;
}
