#pragma once

// The scene's tests link no mesh layer, so they define the mesh render object themselves, as far
// as the scene reads it through its mesh slots (scene/render/SceneMeshHooks.h): a render object
// with a world-space bounding sphere and a receive-shadows switch. The slots are filled before
// the first test runs. Only the scene's test program may include this (a program that links the
// mesh layer has the real class).

#include "scene/render/RenderObjectInterface.h"
#include "scene/render/SceneMeshHooks.h"

class RenderObject_Mesh : public RenderObjectInterface
{
public:
    Sphere mWorldBoundingSphere;
    bool mbReceiveShadows = false;
};

namespace scene_test_mesh
{
inline bool GetWorldBoundingSphere(const RenderObject_Mesh* pMesh, Sphere* pSphere)
{
    *pSphere = pMesh->mWorldBoundingSphere;
    return true;
}

inline bool ReceivesShadows(const RenderObject_Mesh* pMesh)
{
    return pMesh->mbReceiveShadows;
}

inline const bool kInstalled = [] {
    GetSceneMeshHooks().getWorldBoundingSphere = &GetWorldBoundingSphere;
    GetSceneMeshHooks().receivesShadows = &ReceivesShadows;
    return true;
}();
} // namespace scene_test_mesh
