#include "particles/ParticleSceneHooks.h"

#include <new>

#include "particles/ParticleManager.h"
#include "scene/Scene.h"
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
    // Managers made through the slots go with them: once the slots are empty no scene could
    // destroy its manager any more.
    for (LinkedList<Scene>* list : {&Scene::OpenScenes(), &Scene::AddingScenes(), &Scene::RemovingScenes()})
        for (Scene* scene = list->GetHead(); scene; scene = LinkedList<Scene>::Next(scene))
            scene->DestroyParticleManager();
    GetSceneParticleHooks() = {};
}
