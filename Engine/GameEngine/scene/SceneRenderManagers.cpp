// The scene's light and particle managers, its viewports and render-texture listeners, the meshes
// that drive automatic focus, and the render queries that combine scene keys with render settings.

#include <new>

#include "scene/Scene.h"

LightManager* Scene::GetLightManager()
{
    if (!mpLightManager)
        mpLightManager.reset(new (std::nothrow) LightManager(this));
    return mpLightManager.get();
}

ParticleManager* Scene::GetParticleManager()
{
    if (!mpParticleManager)
        mpParticleManager.reset(new (std::nothrow) ParticleManager(this));
    return mpParticleManager.get();
}
