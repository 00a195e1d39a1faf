#pragma once

// What the scene reads of a mesh render object, which the mesh layer (above the scene layer) owns:
// the world-space bounding sphere that automatic focus frames, and whether the mesh receives
// shadows, which decides whether a light group with shadow-casting lights needs its shadows. The
// mesh layer fills the group when it starts and empties it when it stops; with empty slots a mesh
// has no sphere to focus on and receives no shadows. The deferred lights ask which meshes a light
// reaches (the two light tests), which cast shadows, and a caster's world bounds (centre and the
// eight corners); with empty slots no mesh casts nor receives a deferred light's shadow.
//
// Main thread only.

#include "core/geometry/Sphere.h"

#include "core/math/Vector3.h"

class LightInstance;
class RenderFrameUpdateList;
class RenderObject_Mesh;

struct SceneMeshHooks
{
    // False when the mesh has no world bounds yet.
    bool (*getWorldBoundingSphere)(const RenderObject_Mesh* pMesh, Sphere* pSphere) = nullptr;
    bool (*receivesShadows)(const RenderObject_Mesh* pMesh) = nullptr;
    bool (*castsShadows)(const RenderObject_Mesh* pMesh) = nullptr;
    bool (*isLitByLight)(RenderObject_Mesh* pMesh, const LightInstance* pLight) = nullptr;
    bool (*isLitByLight2)(RenderObject_Mesh* pMesh, const LightInstance* pLight) = nullptr;
    // False when the mesh has no world bounds yet.
    bool (*getShadowBounds)(RenderObject_Mesh* pMesh, RenderFrameUpdateList* pUpdates, Vector3& center,
                            Vector3 (&corners)[8]) = nullptr;
};

SceneMeshHooks& GetSceneMeshHooks();
