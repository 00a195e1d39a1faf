#include "render/d3d11/TextureLock.h"

#include "render/d3d11/SurfaceFormat.h"
#include "render/d3d11/TextureDescription.h"

#include <algorithm>
#include <cstdint>

namespace
{
uint64_t BlocksCovering(uint32_t texels, int32_t blockSize)
{
    const uint64_t size = blockSize > 0 ? static_cast<uint64_t>(blockSize) : 1;
    return (texels + size - 1) / size;
}
} // namespace

SurfaceBlockLayout ComputeSurfaceBlockLayout(const SurfaceFormatInfo& info, uint32_t width, uint32_t height)
{
    SurfaceBlockLayout layout;
    layout.mBlocksPerRow = std::max<uint64_t>(BlocksCovering(std::max(width, 1u), info.mBlockWidth), 1);
    layout.mBlockRows = BlocksCovering(std::max(height, 1u), info.mBlockHeight);
    layout.mRowPitch = (static_cast<uint64_t>(info.mBitsPerBlock) * layout.mBlocksPerRow + 7) / 8;
    layout.mSlicePitch = layout.mRowPitch * layout.mBlockRows;
    return layout;
}

bool ComputeTextureLockLayout(const TextureDescription& texture, const QXTextureLockParams& request,
                              QXTextureLockedRegion& region, TextureLockLayout& layout)
{
    region = QXTextureLockedRegion();
    layout = TextureLockLayout();
    const int32_t level = request.mMipLevel;
    if (level < 0 || level >= kMaxTextureMipLevels)
        return false;
    const bool hasFaces = texture.mTextureLayout == eTextureLayout_Cube || texture.mArraySize > 1;
    const int32_t face = hasFaces ? request.mFace : 0;
    if (face < 0 || static_cast<uint32_t>(face) >= std::max(texture.GetFaceCount(), 1u))
        return false;

    const SurfaceFormatInfo info = GetSurfaceFormatInfo(request.mSurfaceFormat);
    const uint32_t width = std::max(texture.mWidth >> level, 1u);
    const uint32_t height = std::max(texture.mHeight >> level, 1u);
    const uint32_t depth = std::max(texture.mDepth >> level, 1u);
    const SurfaceBlockLayout surface = ComputeSurfaceBlockLayout(info, width, height);
    const uint64_t blocksPerRow = surface.mBlocksPerRow;
    const uint64_t blockRows = surface.mBlockRows;
    const uint64_t rowPitch = surface.mRowPitch;
    const uint64_t slicePitch = surface.mSlicePitch;
    // Allocators and the device take 32-bit signed sizes.
    if (slicePitch * depth > static_cast<uint64_t>(INT32_MAX))
        return false;

    const int64_t deviceMip =
        static_cast<int64_t>(texture.mNumMipLevelsAllocated) - static_cast<int64_t>(texture.mNumMipLevels) + level;
    layout.mDeviceMip = static_cast<int32_t>(std::clamp<int64_t>(deviceMip, INT32_MIN, INT32_MAX));
    layout.mSubresource = static_cast<int32_t>(std::clamp<int64_t>(
        static_cast<int64_t>(face) * texture.mNumMipLevelsAllocated + deviceMip, INT32_MIN, INT32_MAX));
    layout.mRowPitch = static_cast<uint32_t>(rowPitch);
    layout.mSlicePitch = static_cast<uint32_t>(slicePitch);
    layout.mBufferBytes = static_cast<uint32_t>(slicePitch * depth);

    region.mSurfaceFormat = request.mSurfaceFormat;
    region.mMipLevel = level;
    region.mFace = face;
    region.mSurfaceCount = 1;
    region.mBlocksPerRow = static_cast<uint32_t>(blocksPerRow);
    region.mBlockRows = static_cast<uint32_t>(blockRows);
    region.mDepth = depth;
    region.mBitsPerBlock = static_cast<uint32_t>(info.mBitsPerBlock);
    region.mRead = request.mRead;
    region.mUpload = request.mUpload;
    return true;
}
