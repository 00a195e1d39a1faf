#pragma once

// The technique tables' source rows, written once and copied into the live tables by
// BuildRenderTechniqueTables. Only the builder and the tests of the rows include this.

#include "render/effects/EffectTechniqueTables.h"

struct EffectTypeRow
{
    const char* mName;
    const char* mShaderSource;
    const char* mExtraMacro;
    int32_t mCategory;
    EffectFeatureKey mAllowed; // besides VARNHOLT_TOOL, which every type allows
};

extern const EffectQualityDesc kEffectQualityRows[kEffectQualityCount];
extern const EffectFeatureDesc kEffectFeatureRows[kEffectFeatureCount];
extern const EffectTypeRow kEffectTypeRows[kEffectTypeCount];
