#include "render/config/RenderSceneHooks.h"

RenderSceneHooks& GetRenderSceneHooks()
{
    static RenderSceneHooks sHooks;
    return sHooks;
}

void RefreshSceneRenderFlags(uint32_t mask)
{
    if (auto fn = GetRenderSceneHooks().addRenderFlagsToAll.Get())
        fn(mask);
}

void InvalidateSceneLights(uint32_t flags)
{
    if (auto fn = GetRenderSceneHooks().invalidateAllLights.Get())
        fn(flags);
}

void InvalidateSceneTextLayouts()
{
    if (auto fn = GetRenderSceneHooks().invalidateAllTextLayouts.Get())
        fn();
}
