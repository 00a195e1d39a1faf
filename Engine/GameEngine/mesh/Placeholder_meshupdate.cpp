// PLACEHOLDER bodies (see Placeholder_meshupdate.h): empty until the members land at the merge.

#include "mesh/Placeholder_meshupdate.h"

bool PlaceholderMaterialSetup(QXMaterialInstance&, int32_t, bool, bool, bool, const Map<Symbol, Handle<QXTexture>>&,
                              const Map<int32_t, Handle<QXTexture>>&)
{
    return false;
}

void PlaceholderMaterialTeardown(QXMaterialInstance&) {}

void PlaceholderMaterialPushAllKeyValues(QXMaterialInstance&) {}

void PlaceholderLightEnvRegister(QXLightEnvGroupInstance&, LightManager&, int32_t) {}

void PlaceholderLightEnvClear(QXLightEnvGroupInstance&, LightManager&) {}

void PlaceholderLightEnvReset(QXLightEnvGroupInstance&) {}

void PlaceholderLightEnvBindToMaterial(QXLightEnvGroupInstance&, EffectParameterGroup&, int32_t) {}
