#include "render/effects/EffectStartUp.h"

#include "render/effects/EffectParameterTypes.h"

void InitEffects()
{
    BuildEffectParameterTables();
}
