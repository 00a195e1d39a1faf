#pragma once

// The mesh layer's answers to what the scene reads of a mesh (scene/render/SceneMeshHooks.h),
// filled at the layer's start and emptied at its stop.

bool InstallMeshSceneHooks();
void RemoveMeshSceneHooks();
