#include "scene/light/KeyLightDrawFlags.h"

#include "render/effects/EffectFeature.h"
#include "render/effects/EffectFeatureKey.h"
#include "scene/light/SceneLightFrameData.h"

namespace
{
constexpr uint32_t DynamicBit(EffectFeature feature)
{
    return 1u << (FeatureIndex(feature) - kEffectStaticFeatureCount);
}
} // namespace

uint32_t GetKeyLightDrawFlags(const SceneLightFrameData& data, int32_t group)
{
    if (group < 0 || group >= 32 || data.mpKeyLights == nullptr)
        return 0;
    uint32_t flags = 0;
    for (int32_t k = 0; k < data.mKeyLightCount && k < SceneLightFrameData::kMaxKeyLights; ++k)
    {
        const KeyLightShadowRecord& key = data.mpKeyLights[k];
        if ((key.mGroupMask & (1u << group)) == 0)
            continue;
        flags |= DynamicBit(EffectFeature::ENV_KEY_LIGHT);
        if (key.mShadowTarget >= 0)
            flags |= DynamicBit(EffectFeature::VAR_SHADOW);
    }
    return flags;
}
