#pragma once

// The clustered-lighting grid of one view: screen tiles of 32 x 32 pixels by 16 depth slices, each
// cell two 32-bit words holding a 64-bit mask of light cluster slots. Depth slices are logarithmic
// between 5 units and the view's light range F; everything nearer than 5 falls into slice 0.

#include <cstdint>

inline constexpr uint32_t kLightGridLog2TileSize = 5; // "sLightEnvGridLog2TileSize"
inline constexpr uint32_t kLightGridTileSize = 1u << kLightGridLog2TileSize;
inline constexpr uint32_t kLightGridDepthSliceCount = 16; // "sLightEnvGridDepthSliceCount"
inline constexpr uint32_t kLightGridCellBytes = 8;

struct LightGridSize
{
    uint32_t mTilesX = 0; // ceil(width / 32)
    uint32_t mTilesY = 0; // ceil(height / 32)
    uint32_t mSlices = kLightGridDepthSliceCount;
};
LightGridSize ComputeLightGridSize(uint32_t width, uint32_t height);

// "sLightGridZScale" and "sLightGridZBias" of a view whose light range is farDistance.
struct LightGridDepthMapping
{
    float mZScale = 0.0f;
    float mZBias = 0.0f;
};
LightGridDepthMapping ComputeLightGridDepthMapping(float farDistance);

// The slice of view depth d (0..15; a depth of zero or less, or one that is not a number, is slice 0).
uint32_t LightGridSliceOfDepth(float depth, float farDistance, const LightGridDepthMapping& mapping);
// The 17 slice boundaries as normalised depth (depth / F): 0, then 2^((i - bias) / scale), then 1.
void ComputeLightGridSliceBoundaries(const LightGridDepthMapping& mapping, float out[kLightGridDepthSliceCount + 1]);
