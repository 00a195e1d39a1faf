#include "d3d11/DxgiFormat.h"
#include "render/d3d11/RenderTargetUsage.h"
#include "render/d3d11/SurfaceFormat.h"
#include "render/d3d11/SurfaceFormatTable.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(SurfaceFormatTableTest, SizeDescriptions)
{
    struct Case
    {
        int32_t format;
        int32_t blockWidth, blockHeight, bitsPerBlock, bitsPerPixel, bytesPerBlock;
    };
    const Case cases[] = {
        {eSurface_ARGB8, 1, 1, 32, 32, 4},
        {eSurface_RGBA32F, 1, 1, 128, 128, 16},
        {eSurface_A8, 1, 1, 8, 8, 1},
        {eSurface_DXT1, 4, 4, 64, 4, 8},
        {eSurface_DXT5, 4, 4, 128, 8, 16},
        {eSurface_PVRTC2, 4, 8, 64, 2, 32},
        {eSurface_PVRTC4a, 4, 4, 64, 4, 32},
        {128, 4, 4, 128, 8, 16},
        {144, 1, 1, 32, 32, 4},
        {14, 1, 1, 0, 0, 1}, // listed without a size
        {15, 1, 1, 0, 0, 1}, // not listed
        {eSurface_Unknown, 1, 1, 0, 0, 1},
        {145, 1, 1, 0, 0, 1},
        {-7, 1, 1, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        const SurfaceFormatInfo info = GetSurfaceFormatInfo(c.format);
        EXPECT_EQ(info.mBlockWidth, c.blockWidth) << c.format;
        EXPECT_EQ(info.mBlockHeight, c.blockHeight) << c.format;
        EXPECT_EQ(info.mBitsPerBlock, c.bitsPerBlock) << c.format;
        EXPECT_EQ(info.mBitsPerPixel, c.bitsPerPixel) << c.format;
        EXPECT_EQ(info.mBytesPerBlock, c.bytesPerBlock) << c.format;
    }
}

TEST(SurfaceFormatTableTest, Direct3DFormatsByRole)
{
    struct Case
    {
        int32_t format;
        DXGI_FORMAT roles[eSurfaceRoleCount];
    };
    const Case cases[] = {
        {eSurface_ARGB8,
         {DXGI_FORMAT_B8G8R8A8_TYPELESS, DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_B8G8R8A8_UNORM,
          DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, DXGI_FORMAT_B8G8R8A8_UNORM}},
        {eSurface_R16,
         {DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_R16_UNORM, DXGI_FORMAT_R16_UNORM, DXGI_FORMAT_R16_UNORM,
          DXGI_FORMAT_R16_UNORM, DXGI_FORMAT_R16_UNORM}},
        {eSurface_RG16F,
         {DXGI_FORMAT_R16G16_FLOAT, DXGI_FORMAT_R16G16_FLOAT, DXGI_FORMAT_R16G16_FLOAT, DXGI_FORMAT_R16G16_FLOAT,
          DXGI_FORMAT_R16G16_FLOAT, DXGI_FORMAT_R16G16_FLOAT}},
        {eSurface_Depth16,
         {DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_R16_UNORM, DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_R16_UNORM,
          DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_R16_UNORM}},
        {eSurface_Depth24,
         {DXGI_FORMAT_R24G8_TYPELESS, DXGI_FORMAT_R24_UNORM_X8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT,
          DXGI_FORMAT_R24_UNORM_X8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_R24_UNORM_X8_TYPELESS}},
        {eSurface_DepthStencil32,
         {DXGI_FORMAT_R24G8_TYPELESS, DXGI_FORMAT_R24_UNORM_X8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT,
          DXGI_FORMAT_R24_UNORM_X8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_X24_TYPELESS_G8_UINT}},
        // The texture's own format is the typeless family of the depth and the stencil views.
        {eSurface_Depth32F_Stencil8,
         {DXGI_FORMAT_R32G8X24_TYPELESS, DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS, DXGI_FORMAT_D32_FLOAT_S8X24_UINT,
          DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS, DXGI_FORMAT_D32_FLOAT_S8X24_UINT, DXGI_FORMAT_X32_TYPELESS_G8X24_UINT}},
        {eSurface_DXT1,
         {DXGI_FORMAT_BC1_TYPELESS, DXGI_FORMAT_BC1_UNORM, DXGI_FORMAT_BC1_UNORM, DXGI_FORMAT_BC1_UNORM_SRGB,
          DXGI_FORMAT_BC1_UNORM_SRGB, DXGI_FORMAT_BC1_UNORM}},
        {eSurface_DXT5A,
         {DXGI_FORMAT_BC4_TYPELESS, DXGI_FORMAT_BC4_UNORM, DXGI_FORMAT_BC4_UNORM, DXGI_FORMAT_BC4_UNORM,
          DXGI_FORMAT_BC4_UNORM, DXGI_FORMAT_BC4_UNORM}},
        {14,
         {DXGI_FORMAT_R8_UNORM, DXGI_FORMAT_R8_UNORM, DXGI_FORMAT_R8_UNORM, DXGI_FORMAT_R8_UNORM, DXGI_FORMAT_R8_UNORM,
          DXGI_FORMAT_R8_UNORM}},
    };
    for (const Case& c : cases)
        for (uint32_t role = 0; role < eSurfaceRoleCount; ++role)
            EXPECT_EQ(GetSurfaceD3DFormat(c.format, static_cast<SurfaceFormatRole>(role)), c.roles[role])
                << c.format << " role " << role;

    // Formats the device cannot create: UNKNOWN in every role.
    for (int32_t format :
         {int32_t(eSurface_BC7), int32_t(eSurface_CTX1), int32_t(eSurface_PVRTC4), 15, 38, 144, -1, 145})
        for (uint32_t role = 0; role < eSurfaceRoleCount; ++role)
            EXPECT_EQ(GetSurfaceD3DFormat(format, static_cast<SurfaceFormatRole>(role)), DXGI_FORMAT_UNKNOWN) << format;
}

TEST(SurfaceFormatTableTest, SRGBVariants)
{
    for (int32_t format : {eSurface_ARGB8, eSurface_RGBA8, eSurface_DXT1, eSurface_DXT3, eSurface_DXT5})
        EXPECT_TRUE(HasSRGBVariant(format)) << format;
    for (int32_t format :
         {eSurface_ARGB16, eSurface_DXT5A, eSurface_DXN, eSurface_DepthStencil32, eSurface_BC7, eSurface_Unknown})
        EXPECT_FALSE(HasSRGBVariant(format)) << format;
}

TEST(SurfaceFormatTableTest, SurfaceFormatOfDirect3DFormats)
{
    struct Case
    {
        DXGI_FORMAT dxgi;
        int32_t format;
    };
    const Case cases[] = {
        {DXGI_FORMAT_R32G32B32A32_FLOAT, 37},
        {DXGI_FORMAT_R16G16B16A16_UNORM, 1},
        {DXGI_FORMAT_D32_FLOAT_S8X24_UINT, 54},
        {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 10},
        {DXGI_FORMAT_D24_UNORM_S8_UINT, 51},
        {DXGI_FORMAT_D16_UNORM, 50},
        {DXGI_FORMAT_R16_UNORM, 19},
        {DXGI_FORMAT_R8_UNORM, 17},
        {DXGI_FORMAT_BC1_UNORM_SRGB, 64},
        {DXGI_FORMAT_BC5_UNORM, 68},
        {DXGI_FORMAT_B8G8R8X8_UNORM, 0},
        {DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, 0},
        {DXGI_FORMAT_B4G4R4A4_UNORM, 4},
        {DXGI_FORMAT_R8G8B8A8_TYPELESS, -1},
        {DXGI_FORMAT_BC7_UNORM, -1},
        {DXGI_FORMAT_UNKNOWN, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SurfaceFormatFromD3DFormat(c.dxgi), c.format) << c.dxgi;
}

TEST(SurfaceFormatTableTest, CompressedAndDepthFormats)
{
    for (int32_t format = -1; format <= kSurfaceFormatCount; ++format)
    {
        const bool compressed = (format >= 64 && format <= 71) || (format >= 80 && format <= 83) || format == 128;
        EXPECT_EQ(IsCompressedSurfaceFormat(format), compressed) << format;
        EXPECT_EQ(IsDepthSurfaceFormat(format), format >= 48 && format <= 54) << format;
    }
}

TEST(SurfaceFormatTableTest, RenderTargetUsageNames)
{
    struct Case
    {
        int32_t usage;
        const char* name;
    };
    const Case cases[] = {
        {-1, "eRenderTargetUsage_Unused"},
        {0, "eRenderTargetUsage_Default"},
        {2, "eRenderTargetUsage_sRGBA8"},
        {6, "eRenderTargetUsage_RGBA32F"},
        {10, "eRenderTargetUsage_RG16F"},
        {17, "eRenderTargetUsage_RGBA32"},
        {24, "eRenderTargetUsage_WriteOnlyDepthStencil"},
        {25, "eRenderTargetUsage_LinearDepth"},
        {7, "Unknown"},
        {26, "Unknown"},
        {-2, "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(GetRenderTargetUsageName(c.usage)), c.name) << c.usage;
}

} // namespace
