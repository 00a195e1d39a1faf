#pragma once

// Fills the scene's particle slots (scene/render/SceneParticleHooks.h): a scene's particle manager
// is made, stepped and destroyed by this layer. Removing the slots destroys the managers of the
// scenes in the scene lists (open, being added, being removed).

bool InstallParticleSceneHooks();
void RemoveParticleSceneHooks();
