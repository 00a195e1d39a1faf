#pragma once

// The layout of a locked surface: which device subresource it is and how its bytes are laid out in
// a CPU buffer.

#include <cstdint>

struct QXTextureLockParams;
struct QXTextureLockedRegion;
struct SurfaceFormatInfo;
struct TextureDescription;

// The tight layout of one surface of a format: whole blocks per row and block rows covering the
// texels, the row pitch (bits per block × blocks per row, rounded up to a byte) and the slice pitch.
struct SurfaceBlockLayout
{
    uint64_t mBlocksPerRow = 0;
    uint64_t mBlockRows = 0;
    uint64_t mRowPitch = 0;
    uint64_t mSlicePitch = 0;
};

// The layout of a surface of width × height texels (each at least 1). A lock lays its surface out
// this way, and so does every block recorded for a surface, so that a recorded surface of a
// texture's own format and sizes is laid out exactly as the texture's lock lays it out.
SurfaceBlockLayout ComputeSurfaceBlockLayout(const SurfaceFormatInfo& info, uint32_t width, uint32_t height);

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
