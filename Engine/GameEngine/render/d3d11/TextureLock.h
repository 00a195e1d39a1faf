#pragma once

// The layout of a locked surface: which device subresource it is and how its bytes are laid out in
// a CPU buffer.

#include <cstdint>

struct QXTextureLockParams;
struct QXTextureLockedRegion;
struct TextureDescription;

struct TextureLockLayout
{
    // Mip of the device texture (negative when the level is not allocated).
    int32_t mDeviceMip = 0;
    // The subresource an upload of the surface goes to: face × allocated mips + device mip.
    int32_t mSubresource = 0;
    // Of a tightly packed CPU buffer.
    uint32_t mRowPitch = 0;
    uint32_t mSlicePitch = 0;
    // Slice pitch × depth.
    uint32_t mBufferBytes = 0;
};

// Fills the region's description (format, mip, face, one surface, blocks per row, block rows, depth,
// bits per block, the request's flags; no data or pitches) and the layout, for a request whose
// allocator and format are resolved. False, the region left empty, for a mip outside 0 to 31, a
// face the texture does not have, or a surface whose CPU buffer would exceed 2 GiB.
bool ComputeTextureLockLayout(const TextureDescription& texture, const QXTextureLockParams& request,
                              QXTextureLockedRegion& region, TextureLockLayout& layout);
