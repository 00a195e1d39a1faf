#pragma once

#include <cstdint>

// Where the bytes of a recorded texture upload go and how they are laid out: rows of blocks, slices
// of rows.
struct TextureSurfaceLayout
{
    void* mpData = nullptr;
    int32_t mKind = 2;
    int32_t mSurfaceFormat = -1;
    uint32_t mBlocksPerRow = 0;
    uint32_t mBlockRows = 0;
    uint32_t mSlices = 0;
    uint32_t mRowPitch = 0;
    uint32_t mSlicePitch = 0;
};
