#include "mesh/MeshSceneHooks.h"

#include "mesh/RenderObject_Mesh.h"
#include "scene/render/SceneMeshHooks.h"

namespace
{
// The local bounds of all mesh instances, placed and scaled by the object's transform: a mesh that
// has not been prepared has no bounds yet.
bool GetWorldBoundingSphere(const RenderObject_Mesh* pMesh, Sphere* pSphere)
{
    if (!pMesh->mbPreparedToDraw)
        return false;
    const Sphere& local = pMesh->mBoundingSphere;
    pSphere->mCenter = pMesh->mTransform.TransformPoint(Vector3(
        local.mCenter.x * pMesh->mScale.x, local.mCenter.y * pMesh->mScale.y, local.mCenter.z * pMesh->mScale.z));
    pSphere->mRadius = local.mRadius * pMesh->mMaxScale;
    return true;
}

bool ReceivesShadows(const RenderObject_Mesh* pMesh)
{
    return pMesh->mbReceiveShadowsNew;
}
} // namespace

bool InstallMeshSceneHooks()
{
    SceneMeshHooks& hooks = GetSceneMeshHooks();
    hooks.getWorldBoundingSphere = &GetWorldBoundingSphere;
    hooks.receivesShadows = &ReceivesShadows;
    return true;
}

void RemoveMeshSceneHooks()
{
    GetSceneMeshHooks() = SceneMeshHooks();
}
