#include "render/effects/EffectQuality.h"

#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"

namespace
{
constexpr uint32_t kAllEffectQualities = (1u << 4) - 1;
} // namespace

int32_t EffectQualityFromLevel(int32_t level)
{
    return level >= 0 && level <= kEffectQualityMedium2 ? level : kEffectQualityLow;
}

int32_t GetEffectQuality()
{
    return EffectQualityFromLevel(RenderFeatures::GetQualityLevel());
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
    return RenderDevice::IsAtLeastLevel7() ? 1 : 0;
}
