#include "scene/light/ShadowCacheSettings.h"

#include <cmath>

#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"

namespace
{
constexpr int32_t kCapabilityShadowFormat20 = 10;

int32_t LowerLevelFormat()
{
    return RenderDevice::HasCapability(kCapabilityShadowFormat20) ? 20 : 16;
}
} // namespace

void GetEnvLightShadowCacheSettings(EnvLightShadowCacheSettings& out, int32_t qualityLevel, bool bForceHighFormat)
{
    switch (qualityLevel)
    {
    case 0:
        out.mFormat = (bForceHighFormat || RenderFeatures::IsEnabled(eRenderFeature_ShadowsHQ)) ? 6 : 14;
        out.mSliceSize = 1024;
        out.mSliceCount = 16;
        out.mbFlag = true;
        return;
    case 1:
        out.mFormat = LowerLevelFormat();
        out.mSliceSize = 1024;
        out.mSliceCount = 12;
        out.mbFlag = false;
        return;
    case 3: out = EnvLightShadowCacheSettings{}; return;
    default:
        out.mFormat = LowerLevelFormat();
        out.mSliceSize = 800;
        out.mSliceCount = 8;
        out.mbFlag = false;
        return;
    }
}

float ShadowResolutionFromCoverage(int32_t shadowQuality, float coverage)
{
    static constexpr float kScaleByQuality[3] = {16.0f, 32.0f, 64.0f};
    if (shadowQuality < 0 || shadowQuality > 2 || !(coverage >= 0.0f))
        return 0.0f;
    return std::sqrt(coverage) * kScaleByQuality[shadowQuality];
}
