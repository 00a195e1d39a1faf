#pragma once

// What a device knows of each DXGI format: its family (the typeless format its typed members share;
// views of a resource stay within its family), its block size and bytes per block, and which uses
// it supports. Shared by every device implementation's checks.

#include "d3d11/D3D11Enums.h"
#include "d3d11/DxgiFormat.h"

#include <cstdint>

namespace d3d11formats
{
enum class FormatKind : uint8_t
{
    Typeless,
    Float, // float, unorm and snorm: sampled, rendered and blended
    Integer,
    Depth,
    BlockCompressed,
    Packed, // shared-exponent and video-packed formats: sampled only
};

struct FormatInfo
{
    DXGI_FORMAT format;
    DXGI_FORMAT family; // the typeless format of its group, or the format itself when it has none
    uint8_t bytesPerBlock;
    uint8_t blockSize; // 1 for plain formats, 4 for block-compressed ones (4 x 4 pixels)
    FormatKind kind;
    uint8_t extras; // FormatExtra bits
};

enum FormatExtra : uint8_t
{
    kExtraSrgb = 1,
    kExtraDisplay = 2,
    kExtraTypedUav = 4,
    kExtraIndex = 8,
};

// Null for UNKNOWN and the numbers DXGI does not name.
const FormatInfo* FindFormat(DXGI_FORMAT format);

// D3D11_FORMAT_SUPPORT bits; 0 for a format the device does not know.
uint32_t FormatSupport(DXGI_FORMAT format);

// Whether a view of `viewFormat` may look at a resource of `resourceFormat`: the same format, or a
// typed member of a typeless resource's family.
bool ViewFormatFits(DXGI_FORMAT resourceFormat, DXGI_FORMAT viewFormat);

// Whether a format stores its colour channels sRGB-encoded (writes of linear values are encoded).
bool IsSrgb(DXGI_FORMAT format);
// The sRGB encoding of a linear channel value in [0, 1] (clamped; NaN is 0).
float LinearToSrgb(float linear);

// Bytes of one row of blocks and the number of block rows of a surface of the given size: block
// formats count whole blocks (a 2 x 2 BC1 surface is one 8-byte block).
uint32_t RowBytes(const FormatInfo& info, uint32_t width);
uint32_t BlockRows(const FormatInfo& info, uint32_t height);
} // namespace d3d11formats
