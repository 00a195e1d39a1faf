#pragma once

// The scene's handle types: Handle<Scene> (the typed-handle description every resource type has)
// and HandleLock<Scene>, the handle with a lock that keeps a referenced scene loaded, whose stored
// form is the handle's. Start-up builds them, then the scene containers that hold them
// (scene/SceneContainers.h).
void RegisterSceneHandleTypes();
