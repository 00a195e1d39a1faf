#pragma once

// What a scene asks of its particle manager, which the particle layer (above the scene layer) owns:
// making one for a scene, stepping it and destroying it with the scene. The particle layer fills
// the group when it starts and empties it when it stops. Empty slots answer no manager and do
// nothing, so a scene of an engine without particles simply has none.
//
// Main thread only.

class ParticleManager;
class Scene;

struct SceneParticleHooks
{
    // A new manager for the scene, or null.
    ParticleManager* (*makeManager)(Scene* pScene) = nullptr;
    // One step of the manager by the scene's scaled frame time.
    void (*updateManager)(ParticleManager* pManager, float step) = nullptr;
    // Destroys a manager the make slot gave.
    void (*destroyManager)(ParticleManager* pManager) = nullptr;
};

SceneParticleHooks& GetSceneParticleHooks();
