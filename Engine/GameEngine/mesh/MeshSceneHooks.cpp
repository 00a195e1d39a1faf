#include "mesh/MeshSceneHooks.h"

#include "mesh/RenderObject_Mesh.h"
#include "scene/render/SceneMeshHooks.h"

namespace
{
// The object's world bounding sphere; a mesh that has not been prepared has no bounds yet. The
// scene holds its meshes as const, but reading the sphere may refresh the agent's node transform.
bool GetWorldBoundingSphere(const RenderObject_Mesh* pMesh, Sphere* pSphere)
{
    if (!pMesh->mbPreparedToDraw)
        return false;
    const_cast<RenderObject_Mesh*>(pMesh)->GetWorldBoundingSphere(*pSphere);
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
