#pragma once

// What the key-light cascades share with their tests: the light's shadow range in a view and the
// slot size class of the GPU cascades.

#include <cstdint>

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
