#include "particles/ParticleSceneHooks.h"

#include <new>

#include "particles/ParticleManager.h"
#include "scene/render/SceneParticleHooks.h"

namespace
{

ParticleManager* MakeSceneParticleManager(Scene* pScene)
{
    return new (std::nothrow) ParticleManager(pScene);
}

void UpdateSceneParticleManager(ParticleManager* pManager, float step)
{
    pManager->Update(step);
}

void DestroySceneParticleManager(ParticleManager* pManager)
{
    delete pManager;
}

} // namespace

bool InstallParticleSceneHooks()
{
    GetSceneParticleHooks() = {&MakeSceneParticleManager, &UpdateSceneParticleManager, &DestroySceneParticleManager};
    return true;
}

void RemoveParticleSceneHooks()
{
    GetSceneParticleHooks() = {};
}
