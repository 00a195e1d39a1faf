#pragma once

// Sizes of textures: mip chains, the device texture's size when its largest mips are left out, and
// the memory a texture takes.

#include <cstdint>

struct TextureDescription;

// Mip levels down to the smallest that still holds a whole block in both directions: 1 when half
// the width is below the block width, else one more for each halving of both sizes that keeps them
// at least a block.
uint32_t ComputeMipCount(int32_t format, uint32_t width, uint32_t height);

// Bytes of a texture: the sum over its mips of their surfaces in whole blocks, each mip half the
// previous in every direction (at least 1), ending after the first 1x1x1 mip or after mipCount mips
// (0: ComputeMipCount of the size); times 6 for cubes and times the array size. 64-bit: a large
// array or cube array exceeds 4 GiB.
uint64_t ComputeTextureMemorySize(int32_t layout, int32_t format, uint32_t width, uint32_t height, uint32_t depth,
                                  uint32_t arraySize, uint32_t mipCount);

// The device texture of a description with its largest `skip` mips left out.
struct DeviceTextureSize
{
    // At least 1, rounded up to whole blocks.
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    // At least 1, not rounded.
    uint32_t mDepth = 0;
    uint32_t mMipLevels = 0;
};

// False when the skip leaves no mip (skip at or above the mip count, or 32 and more).
bool ComputeDeviceTextureSize(const TextureDescription& texture, uint32_t skip, DeviceTextureSize& size);
