#include "render/effects/EffectStartUp.h"

#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/effects/QXEffectPreload.h"
#include "resources/patchset/ResourcePatchSetHooks.h"

namespace
{
// The technique tables' last step: the cache exists, then loads the shader packs of this life.
void CreateEffectCacheAndLoadPacks()
{
    if (QXEffectCache::CreateEffectCache())
        QXEffectCache::Create();
}

void DestroyEffectCache()
{
    QXEffectCache::Destroy();
}
} // namespace

void InitEffects()
{
    // The effect cache fills the slots unless another owner (a test's counter) holds them.
    const EffectCacheSlots& slots = GetEffectCacheSlots();
    if (slots.mCreate == nullptr && slots.mDestroy == nullptr)
        SetEffectCacheSlots({&CreateEffectCacheAndLoadPacks, &DestroyEffectCache});
    BuildRenderTechniqueTables();
    // The preload recorder follows the cache and its packs; it outlives the script machine.
    QXEffectPreload::Initialize();
    InstallEffectMountHook();
}

void ShutdownEffects()
{
    RemoveEffectMountHook();
    QXEffectPreload::Shutdown();
    if (const auto destroy = GetEffectCacheSlots().mDestroy)
        destroy();
}

void InstallEffectMountHook()
{
    GetResourcePatchSetHooks().render.loadNewShaderPackages = &QXEffectCache::LoadNewPackages;
}

void RemoveEffectMountHook()
{
    GetResourcePatchSetHooks().render.loadNewShaderPackages = nullptr;
}
