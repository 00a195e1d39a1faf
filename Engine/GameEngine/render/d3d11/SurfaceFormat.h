#pragma once

// The engine's surface formats and the enums of a texture's description, with the size of each
// format's blocks. Formats are 32-bit signed values; -1 is unknown.

#include <cstdint>

enum SurfaceFormat : int32_t
{
    eSurface_Unknown = -1,
    eSurface_ARGB8 = 0,
    eSurface_ARGB16 = 1,
    eSurface_RGB565 = 2,
    eSurface_ARGB1555 = 3,
    eSurface_ARGB4 = 4,
    eSurface_ARGB2101010 = 5,
    eSurface_R16 = 6,
    eSurface_RG16 = 7,
    eSurface_RGBA16 = 8,
    eSurface_RG8 = 9,
    eSurface_RGBA8 = 10,
    eSurface_A8 = 16,
    eSurface_L8 = 17,
    eSurface_AL8 = 18,
    eSurface_L16 = 19,
    eSurface_R16F = 32,
    eSurface_RG16F = 33,
    eSurface_RGBA16F = 34,
    eSurface_R32F = 35,
    eSurface_RG32F = 36,
    eSurface_RGBA32F = 37,
    eSurface_DepthPCF16 = 48,
    eSurface_DepthPCF24 = 49,
    eSurface_Depth16 = 50,
    eSurface_Depth24 = 51,
    eSurface_DepthStencil32 = 52,
    eSurface_Depth32F = 53,
    eSurface_Depth32F_Stencil8 = 54,
    eSurface_DXT1 = 64,
    eSurface_DXT3 = 65,
    eSurface_DXT5 = 66,
    eSurface_DXT5A = 67,
    eSurface_DXN = 68,
    eSurface_CTX1 = 69,
    eSurface_BC6 = 70,
    eSurface_BC7 = 71,
    eSurface_PVRTC2 = 80,
    eSurface_PVRTC4 = 81,
    eSurface_PVRTC2a = 82,
    eSurface_PVRTC4a = 83,
};

// Values 0 to 144 have a row of the format table.
constexpr int32_t kSurfaceFormatCount = 145;

enum TextureLayout : int32_t
{
    eTextureLayout_Unknown = -1,
    eTextureLayout_2D = 0,
    eTextureLayout_Cube = 1,
    eTextureLayout_3D = 2,
    eTextureLayout_2DArray = 3,
    eTextureLayout_CubeArray = 4,
};

enum SurfaceGamma : int32_t
{
    eSurfaceGamma_Unknown = -1,
    eSurfaceGamma_Linear = 0,
    eSurfaceGamma_sRGB = 1,
};

enum SurfaceMultisample : int32_t
{
    eSurfaceMultisample_None = 0,
    eSurfaceMultisample_2x = 1,
    eSurfaceMultisample_4x = 2,
    eSurfaceMultisample_8x = 3,
    eSurfaceMultisample_16x = 4,
};

// 3 and 4 have no names: render targets and unordered-access targets.
enum ResourceUsage : int32_t
{
    eResourceUsage_Static = 0,
    eResourceUsage_Dynamic = 1,
    eResourceUsage_System = 2,
    eResourceUsage_RenderTarget = 3,
    eResourceUsage_UnorderedAccessTarget = 4,
};

// The size of a format's blocks; uncompressed formats have 1x1 blocks.
struct SurfaceFormatInfo
{
    int32_t mBlockWidth = 1;
    int32_t mBlockHeight = 1;
    int32_t mBitsPerBlock = 0;
    int32_t mBitsPerPixel = 0;
    int32_t mBytesPerBlock = 1;
};

// Formats without a row (and values outside the table) have no size: 0 bits, 1x1 blocks, 1 byte.
SurfaceFormatInfo GetSurfaceFormatInfo(int32_t format);

// Block-compressed: 64 to 71, 80 to 83 and 128.
bool IsCompressedSurfaceFormat(int32_t format);
// Depth formats: 48 to 54.
bool IsDepthSurfaceFormat(int32_t format);
