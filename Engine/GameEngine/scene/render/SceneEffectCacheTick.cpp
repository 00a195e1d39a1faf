#include "scene/render/SceneEffectCacheTick.h"

#include "render/effects/QXEffectCache.h"
#include "scene/SceneOpenHooks.h"

bool InstallSceneEffectCacheTick()
{
    SceneOpenEffectCacheHooks& hooks = GetSceneOpenHooks().effectCache;
    hooks.beginEffectCacheTick = &QXEffectCache::Tick;
    hooks.endEffectCacheTick = &QXEffectCache::EndTick;
    return true;
}

void RemoveSceneEffectCacheTick()
{
    SceneOpenEffectCacheHooks& hooks = GetSceneOpenHooks().effectCache;
    if (hooks.beginEffectCacheTick == &QXEffectCache::Tick)
        hooks.beginEffectCacheTick = nullptr;
    if (hooks.endEffectCacheTick == &QXEffectCache::EndTick)
        hooks.endEffectCacheTick = nullptr;
}
