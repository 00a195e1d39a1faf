#include "render/d3d11/TextureSizes.h"

#include "render/d3d11/SurfaceFormat.h"
#include "render/d3d11/TextureDescription.h"

#include <algorithm>

namespace
{
uint64_t DivideRoundingUp(uint64_t value, uint64_t divisor)
{
    return divisor != 0 ? (value + divisor - 1) / divisor : value;
}

uint32_t RoundUpToMultiple(uint32_t value, uint32_t multiple)
{
    return multiple > 1 ? static_cast<uint32_t>(DivideRoundingUp(value, multiple) * multiple) : value;
}
} // namespace

uint32_t ComputeMipCount(int32_t format, uint32_t width, uint32_t height)
{
    const SurfaceFormatInfo info = GetSurfaceFormatInfo(format);
    const uint32_t blockWidth = static_cast<uint32_t>(info.mBlockWidth);
    const uint32_t blockHeight = static_cast<uint32_t>(info.mBlockHeight);
    uint32_t count = 1;
    while (width / 2 >= blockWidth && height / 2 >= blockHeight)
    {
        width /= 2;
        height /= 2;
        ++count;
    }
    return count;
}

uint64_t ComputeTextureMemorySize(int32_t layout, int32_t format, uint32_t width, uint32_t height, uint32_t depth,
                                  uint32_t arraySize, uint32_t mipCount)
{
    const SurfaceFormatInfo info = GetSurfaceFormatInfo(format);
    if (mipCount == 0)
        mipCount = ComputeMipCount(format, width, height);
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    depth = std::max(depth, 1u);
    uint64_t total = 0;
    for (uint32_t mip = 0; mip < mipCount; ++mip)
    {
        const uint64_t blocks = DivideRoundingUp(width, static_cast<uint64_t>(info.mBlockWidth)) *
                                DivideRoundingUp(height, static_cast<uint64_t>(info.mBlockHeight)) * depth;
        total += (blocks * static_cast<uint64_t>(info.mBitsPerBlock) + 7) / 8;
        if (width == 1 && height == 1 && depth == 1)
            break;
        width = std::max(width / 2, 1u);
        height = std::max(height / 2, 1u);
        depth = std::max(depth / 2, 1u);
    }
    if (layout == eTextureLayout_Cube || layout == eTextureLayout_CubeArray)
        total *= 6;
    return total * arraySize;
}

bool ComputeDeviceTextureSize(const TextureDescription& texture, uint32_t skip, DeviceTextureSize& size)
{
    size = DeviceTextureSize();
    if (skip >= texture.mNumMipLevels || skip >= static_cast<uint32_t>(kMaxTextureMipLevels))
        return false;
    const SurfaceFormatInfo info = GetSurfaceFormatInfo(texture.mSurfaceFormat);
    // A mip is at least one texel in every direction.
    size.mWidth = RoundUpToMultiple(std::max(texture.mWidth >> skip, 1u), static_cast<uint32_t>(info.mBlockWidth));
    size.mHeight = RoundUpToMultiple(std::max(texture.mHeight >> skip, 1u), static_cast<uint32_t>(info.mBlockHeight));
    size.mDepth = std::max(texture.mDepth >> skip, 1u);
    size.mMipLevels = texture.mNumMipLevels - skip;
    return true;
}
