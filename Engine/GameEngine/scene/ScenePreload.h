#pragma once

// The preload data of a scene ("<scene name>.preloadpackagerts": the resources the scene will need),
// preloaded when the scene opens or is added, or ahead of time on request.
//
// Main thread only.

#include <cstdint>

#include "core/text/Symbol.h"
#include "resources/Handle.h"

class Scene;

// The name of a scene's preload data: the scene's name continued with ".preloadpackagerts".
Symbol GetScenePreloadDataName(const Symbol& sceneName);

// Preloads the scene's preload data with the priority and 1-based index (render resources are left
// out only when not blocking and the skip switch is on). False without a scene or preload data.
bool PreloadSceneRuntimeData(Scene* pScene, float priority, int32_t index, bool bBlocking);

// Queues the scene and its preload data for loading; once both have loaded, the main thread
// preloads the data (a scene or data that cannot be had is named on the console then).
void QueueScenePreload(const Handle<Scene>& hScene, float priority, int32_t index);
