#pragma once

// What the scene reads of a mesh render object, which the mesh layer (above the scene layer) owns:
// the world-space bounding sphere that automatic focus frames, and whether the mesh receives
// shadows, which decides whether a light group with shadow-casting lights needs its shadows. The
// mesh layer fills the group when it starts and empties it when it stops; with empty slots a mesh
// has no sphere to focus on and receives no shadows.
//
// Main thread only.

#include "core/geometry/Sphere.h"

class RenderObject_Mesh;

struct SceneMeshHooks
{
    // False when the mesh has no world bounds yet.
    bool (*getWorldBoundingSphere)(const RenderObject_Mesh* pMesh, Sphere* pSphere) = nullptr;
    bool (*receivesShadows)(const RenderObject_Mesh* pMesh) = nullptr;
};

SceneMeshHooks& GetSceneMeshHooks();
