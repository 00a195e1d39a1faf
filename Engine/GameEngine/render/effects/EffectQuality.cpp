#include "render/effects/EffectQuality.h"

#include "render/RenderFeatures.h"

namespace
{
constexpr uint32_t kAllEffectQualities = (1u << 4) - 1;
// The render device's level on this build; level 7 and above carry effect version 1.
constexpr int32_t kRenderDeviceLevel = 8;
} // namespace

int32_t EffectQualityFromLevel(int32_t level)
{
    return level >= 0 && level <= kEffectQualityMedium2 ? level : kEffectQualityLow;
}

int32_t GetEffectQuality()
{
    return EffectQualityFromLevel(GetRenderQualityLevelIndex());
}

uint32_t GetAllEffectQualitiesMask()
{
    return kAllEffectQualities;
}

uint32_t CopyEffectQualityMask(uint32_t mask)
{
    return mask & kAllEffectQualities;
}

int32_t GetEffectVersion()
{
    return kRenderDeviceLevel >= 7 ? 1 : 0;
}
