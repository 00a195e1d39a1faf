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

bool CastsShadows(const RenderObject_Mesh* pMesh)
{
    return pMesh->mbCastShadows;
}

bool IsLitByLight(RenderObject_Mesh* pMesh, const LightInstance* pLight)
{
    return pMesh->IsLitByLight(pLight);
}

bool IsLitByLight2(RenderObject_Mesh* pMesh, const LightInstance* pLight)
{
    return pMesh->IsLitByLight2(pLight);
}

bool GetShadowBounds(RenderObject_Mesh* pMesh, RenderFrameUpdateList* pUpdates, Vector3& center, Vector3 (&corners)[8])
{
    return pMesh->GetShadowBounds(pUpdates, center, corners);
}
} // namespace

bool InstallMeshSceneHooks()
{
    SceneMeshHooks& hooks = GetSceneMeshHooks();
    hooks.getWorldBoundingSphere = &GetWorldBoundingSphere;
    hooks.receivesShadows = &ReceivesShadows;
    hooks.castsShadows = &CastsShadows;
    hooks.isLitByLight = &IsLitByLight;
    hooks.isLitByLight2 = &IsLitByLight2;
    hooks.getShadowBounds = &GetShadowBounds;
    return true;
}

void RemoveMeshSceneHooks()
{
    GetSceneMeshHooks() = SceneMeshHooks();
}
