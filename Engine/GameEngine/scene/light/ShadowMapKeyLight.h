#pragma once

// What the key-light cascades share with their tests: the light's shadow range in a view and the
// slot size class of the GPU cascades.

#include <cstdint>

struct KeyLightShadowRecord;
struct LightKeyShadowCascade;
struct RenderView;
struct ShadowRange;

// The range of the view's camera (limited to the CPU cascades' far limit when asked); false when
// the view has no camera or no range.
bool GetKeyLightRange(ShadowRange& out, const RenderView& view, bool bLimitFar);

// Cache level of the GPU cascades' slots: 1 at shadow qualities 0 and 1, the high-quality class
// (whole slices) above.
inline int32_t GetGpuCascadeSizeClass(int32_t shadowQuality)
{
    return shadowQuality <= 1 ? 1 : 0;
}

// The cascades a key light's shadow left for the lit programs of its groups: each drawn cascade's
// matrix, end distance and place in the shadow cache (its slot's rectangle and slice). A cascade
// without a cache slot is left with no end, so no lookup falls in it. Answers the cascade count
// (0 to 4).
uint32_t FillKeyLightCascades(LightKeyShadowCascade (&out)[4], const KeyLightShadowRecord& key);
