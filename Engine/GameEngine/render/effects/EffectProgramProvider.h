#pragma once

// The effect cache's test mode: with a provider installed, a program request that the shader packs
// cannot answer is answered with a stub program made at once (Ready, no device objects) whose
// parameter mask, pass count and compute group size come from the provider's row for the effect
// type, so that frame building and draw binding can be exercised for every type, key and quality
// without a pack. Requests the packs can answer still get the packs' programs.

#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectProgram.h"

#include <cstdint>

struct EffectProgramStub
{
    EffectParameterMask mParameterMask;
    uint32_t mPassCount = 1;
    uint32_t mGroupSize[3] = {1, 1, 1}; // compute effect types only
};

struct EffectProgramProvider
{
    EffectProgramStub mTypes[kEffectTypeCount];
};

// Installs the provider (copied; null turns the test mode off). Stubs made earlier stay in the cache.
void SetEffectProgramProvider(const EffectProgramProvider* provider);
bool HasEffectProgramProvider();
// The stub answering the request, made on first use; null without a provider or a cache.
QXEffectProgram* ProvideStubProgram(int32_t effectType, StaticFeatureSet staticSet, DynamicFeatureSet dynamicSet,
                                    int32_t quality, uint64_t materialKey);
