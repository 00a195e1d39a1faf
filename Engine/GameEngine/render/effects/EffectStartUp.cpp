#include "render/effects/EffectStartUp.h"

#include "render/effects/EffectTechniqueTables.h"

void InitEffects()
{
    BuildRenderTechniqueTables();
}

void ShutdownEffects()
{
    if (const auto destroy = GetEffectCacheSlots().mDestroy)
        destroy();
}
