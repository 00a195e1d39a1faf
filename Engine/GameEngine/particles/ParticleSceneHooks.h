#pragma once

// Fills the scene's particle slots (scene/render/SceneParticleHooks.h): a scene's particle manager
// is made, stepped and destroyed by this layer.

bool InstallParticleSceneHooks();
void RemoveParticleSceneHooks();
