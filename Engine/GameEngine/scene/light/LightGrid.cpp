#include "scene/light/LightGrid.h"

#include <cmath>

namespace
{
constexpr float kLog2E = 1.442695f;
constexpr float kLog2NearestSlice = 2.321928f; // log2(5): slice 0 ends at depth 5
} // namespace

LightGridSize ComputeLightGridSize(uint32_t width, uint32_t height)
{
    LightGridSize size;
    size.mTilesX = (width + kLightGridTileSize - 1) / kLightGridTileSize;
    size.mTilesY = (height + kLightGridTileSize - 1) / kLightGridTileSize;
    return size;
}

LightGridDepthMapping ComputeLightGridDepthMapping(float farDistance)
{
    const float span = std::log(farDistance) * kLog2E - kLog2NearestSlice;
    LightGridDepthMapping mapping;
    mapping.mZScale = float(kLightGridDepthSliceCount) / span;
    mapping.mZBias = mapping.mZScale * span;
    return mapping;
}

uint32_t LightGridSliceOfDepth(float depth, float farDistance, const LightGridDepthMapping& mapping)
{
    if (!(depth > 0.0f))
        return 0;
    const float slice = std::log(depth / farDistance) * kLog2E * mapping.mZScale + mapping.mZBias;
    if (!(slice > 0.0f))
        return 0;
    if (slice >= float(kLightGridDepthSliceCount - 1))
        return kLightGridDepthSliceCount - 1;
    return uint32_t(slice);
}

void ComputeLightGridSliceBoundaries(const LightGridDepthMapping& mapping, float out[kLightGridDepthSliceCount + 1])
{
    out[0] = 0.0f;
    for (uint32_t i = 1; i < kLightGridDepthSliceCount; ++i)
        out[i] = std::exp2((float(i) - mapping.mZBias) / mapping.mZScale);
    out[kLightGridDepthSliceCount] = 1.0f;
}
