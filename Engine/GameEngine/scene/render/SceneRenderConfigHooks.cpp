#include "scene/render/SceneRenderConfigHooks.h"

#include "render/config/RenderSceneHooks.h"
#include "scene/Scene.h"

bool InstallSceneRenderConfigHooks()
{
    RenderSceneHooks& hooks = GetRenderSceneHooks();
    hooks.addRenderFlagsToAll.Set(&Scene::AddRenderFlagsToAll);
    hooks.invalidateAllLights.Set(&Scene::InvalidateAllLights);
    hooks.invalidateAllTextLayouts.Set(&Scene::InvalidateAllTextLayouts);
    return true;
}

void RemoveSceneRenderConfigHooks()
{
    RenderSceneHooks& hooks = GetRenderSceneHooks();
    hooks.addRenderFlagsToAll.Set(nullptr);
    hooks.invalidateAllLights.Set(nullptr);
    hooks.invalidateAllTextLayouts.Set(nullptr);
}
