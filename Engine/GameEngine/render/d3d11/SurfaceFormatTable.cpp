#include "render/d3d11/SurfaceFormatTable.h"

#include "d3d11/DxgiFormat.h"
#include "render/d3d11/SurfaceFormat.h"

#include <array>
#include <cstddef>

namespace
{

struct FormatRow
{
    int32_t format;
    int32_t bitsPerPixel;
    int32_t blockWidth;
    int32_t blockHeight;
    int32_t bitsPerBlock;
    int32_t bytesPerBlock; // 0: (bits per block + 7) / 8, at least 1
    DXGI_FORMAT roles[eSurfaceRoleCount];
};

// One format in all six roles.
#define ALL(f)                                                                                               \
    {                                                                                                        \
        DXGI_FORMAT_##f, DXGI_FORMAT_##f, DXGI_FORMAT_##f, DXGI_FORMAT_##f, DXGI_FORMAT_##f, DXGI_FORMAT_##f \
    }
// A typeless resource format with one view format for the other five roles.
#define TYPELESS(r, v)                                                                                       \
    {                                                                                                        \
        DXGI_FORMAT_##r, DXGI_FORMAT_##v, DXGI_FORMAT_##v, DXGI_FORMAT_##v, DXGI_FORMAT_##v, DXGI_FORMAT_##v \
    }
// A typeless resource format with linear and sRGB views and targets.
#define SRGB(r, v, s)                                                                                        \
    {                                                                                                        \
        DXGI_FORMAT_##r, DXGI_FORMAT_##v, DXGI_FORMAT_##v, DXGI_FORMAT_##s, DXGI_FORMAT_##s, DXGI_FORMAT_##v \
    }
#define ROLES(a, b, c, d, e, f)                                                                              \
    {                                                                                                        \
        DXGI_FORMAT_##a, DXGI_FORMAT_##b, DXGI_FORMAT_##c, DXGI_FORMAT_##d, DXGI_FORMAT_##e, DXGI_FORMAT_##f \
    }

const FormatRow kRows[] = {
    {0, 32, 1, 1, 32, 4, SRGB(B8G8R8A8_TYPELESS, B8G8R8A8_UNORM, B8G8R8A8_UNORM_SRGB)},
    {1, 64, 1, 1, 64, 8, ALL(R16G16B16A16_UNORM)},
    {2, 16, 1, 1, 16, 2, ALL(B5G6R5_UNORM)},
    {3, 16, 1, 1, 16, 2, ALL(B5G5R5A1_UNORM)},
    {4, 16, 1, 1, 16, 2, ALL(B4G4R4A4_UNORM)},
    {5, 32, 1, 1, 32, 4, ALL(R10G10B10A2_UNORM)},
    {6, 16, 1, 1, 16, 2, TYPELESS(R16_TYPELESS, R16_UNORM)},
    {7, 32, 1, 1, 32, 4, ALL(R16G16_UNORM)},
    {8, 64, 1, 1, 64, 8, ALL(R16G16B16A16_UNORM)},
    {9, 16, 1, 1, 16, 2, ALL(R8G8_UNORM)},
    {10, 32, 1, 1, 32, 4, SRGB(R8G8B8A8_TYPELESS, R8G8B8A8_UNORM, R8G8B8A8_UNORM_SRGB)},
    {11, 32, 1, 1, 32, 4, ALL(R32_UINT)},
    {12, 64, 1, 1, 64, 8, ALL(R32G32_UINT)},
    {13, 128, 1, 1, 128, 16, ALL(R32G32B32A32_UINT)},
    // No size: its pitches and memory estimate come out 0.
    {14, 0, 1, 1, 0, 1, ALL(R8_UNORM)},
    {16, 8, 1, 1, 8, 1, ALL(A8_UNORM)},
    {17, 8, 1, 1, 8, 1, ALL(R8_UNORM)},
    {18, 16, 1, 1, 16, 2, ALL(R8G8_UNORM)},
    {19, 16, 1, 1, 16, 2, ALL(R16_UNORM)},
    {32, 16, 1, 1, 16, 2, ALL(R16_FLOAT)},
    {33, 32, 1, 1, 32, 4, ALL(R16G16_FLOAT)},
    {34, 64, 1, 1, 64, 8, ALL(R16G16B16A16_FLOAT)},
    {35, 32, 1, 1, 32, 4, ALL(R32_FLOAT)},
    {36, 64, 1, 1, 64, 8, ALL(R32G32_FLOAT)},
    {37, 128, 1, 1, 128, 16, ALL(R32G32B32A32_FLOAT)},
    {38, 32, 1, 1, 32, 4, ALL(UNKNOWN)},
    {48, 16, 1, 1, 16, 2, ROLES(R16_TYPELESS, R16_UNORM, D16_UNORM, R16_UNORM, D16_UNORM, R16_UNORM)},
    {49, 32, 1, 1, 32, 4,
     ROLES(R24G8_TYPELESS, R24_UNORM_X8_TYPELESS, D24_UNORM_S8_UINT, R24_UNORM_X8_TYPELESS, D24_UNORM_S8_UINT,
           R24_UNORM_X8_TYPELESS)},
    {50, 16, 1, 1, 16, 2, ROLES(R16_TYPELESS, R16_UNORM, D16_UNORM, R16_UNORM, D16_UNORM, R16_UNORM)},
    {51, 32, 1, 1, 32, 4,
     ROLES(R24G8_TYPELESS, R24_UNORM_X8_TYPELESS, D24_UNORM_S8_UINT, R24_UNORM_X8_TYPELESS, D24_UNORM_S8_UINT,
           R24_UNORM_X8_TYPELESS)},
    {52, 32, 1, 1, 32, 4,
     ROLES(R24G8_TYPELESS, R24_UNORM_X8_TYPELESS, D24_UNORM_S8_UINT, R24_UNORM_X8_TYPELESS, D24_UNORM_S8_UINT,
           X24_TYPELESS_G8_UINT)},
    {53, 32, 1, 1, 32, 4, ROLES(R32_TYPELESS, R32_FLOAT, D32_FLOAT, R32_FLOAT, D32_FLOAT, R32_FLOAT)},
    // The device texture must be of the typeless family of both the depth-stencil view
    // (D32_FLOAT_S8X24_UINT) and the shader views: R32G8X24_TYPELESS. A view format as the texture's
    // own would leave it without depth-stencil views.
    {54, 64, 1, 1, 64, 8,
     ROLES(R32G8X24_TYPELESS, R32_FLOAT_X8X24_TYPELESS, D32_FLOAT_S8X24_UINT, R32_FLOAT_X8X24_TYPELESS,
           D32_FLOAT_S8X24_UINT, X32_TYPELESS_G8X24_UINT)},
    {64, 4, 4, 4, 64, 8, SRGB(BC1_TYPELESS, BC1_UNORM, BC1_UNORM_SRGB)},
    {65, 8, 4, 4, 128, 16, SRGB(BC2_TYPELESS, BC2_UNORM, BC2_UNORM_SRGB)},
    {66, 8, 4, 4, 128, 16, SRGB(BC3_TYPELESS, BC3_UNORM, BC3_UNORM_SRGB)},
    {67, 4, 4, 4, 64, 8, TYPELESS(BC4_TYPELESS, BC4_UNORM)},
    {68, 8, 4, 4, 128, 16, TYPELESS(BC5_TYPELESS, BC5_UNORM)},
    {69, 4, 4, 4, 64, 8, ALL(UNKNOWN)},
    {70, 8, 4, 4, 128, 16, ALL(UNKNOWN)},
    {71, 8, 4, 4, 128, 16, ALL(UNKNOWN)},
    {80, 2, 4, 8, 64, 32, ALL(UNKNOWN)},
    {81, 4, 4, 4, 64, 32, ALL(UNKNOWN)},
    {82, 2, 4, 8, 64, 32, ALL(UNKNOWN)},
    {83, 4, 4, 4, 64, 32, ALL(UNKNOWN)},
    {96, 4, 4, 4, 64, 8, ALL(UNKNOWN)},
    {97, 8, 4, 4, 128, 16, ALL(UNKNOWN)},
    {98, 8, 4, 4, 128, 16, ALL(UNKNOWN)},
    {112, 4, 4, 4, 64, 8, ALL(UNKNOWN)},
    {113, 4, 4, 4, 64, 8, ALL(UNKNOWN)},
    {114, 4, 4, 4, 64, 8, ALL(UNKNOWN)},
    {115, 8, 4, 4, 128, 16, ALL(UNKNOWN)},
    {116, 4, 4, 4, 64, 8, ALL(UNKNOWN)},
    {117, 8, 4, 4, 128, 16, ALL(UNKNOWN)},
    {128, 8, 4, 4, 128, 16, ALL(UNKNOWN)},
    {144, 32, 1, 1, 32, 4, ALL(UNKNOWN)},
};

#undef ALL
#undef TYPELESS
#undef SRGB
#undef ROLES

// The rows by format value, built once from the list above.
struct Tables
{
    std::array<SurfaceFormatTable, kSurfaceFormatCount> d3d{};
    std::array<SurfaceFormatInfo, kSurfaceFormatCount> info{};

    Tables()
    {
        for (const FormatRow& row : kRows)
        {
            SurfaceFormatTable& formats = d3d[static_cast<size_t>(row.format)];
            for (uint32_t role = 0; role < eSurfaceRoleCount; ++role)
                formats.mFormats[role] = row.roles[role];
            SurfaceFormatInfo& size = info[static_cast<size_t>(row.format)];
            size.mBitsPerPixel = row.bitsPerPixel;
            size.mBlockWidth = row.blockWidth;
            size.mBlockHeight = row.blockHeight;
            size.mBitsPerBlock = row.bitsPerBlock;
            size.mBytesPerBlock = row.bytesPerBlock;
        }
    }
};

const Tables& GetTables()
{
    static const Tables tables;
    return tables;
}

bool InTable(int32_t format)
{
    return format >= 0 && format < kSurfaceFormatCount;
}

// The way back from a device texture's format.
struct BackRow
{
    DXGI_FORMAT dxgi;
    int32_t format;
};
const BackRow kBackRows[] = {
    {DXGI_FORMAT_R32G32B32A32_FLOAT, 37},
    {DXGI_FORMAT_R32G32B32A32_UINT, 13},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, 34},
    {DXGI_FORMAT_R16G16B16A16_UNORM, 1},
    {DXGI_FORMAT_R32G32_FLOAT, 36},
    {DXGI_FORMAT_R32G32_UINT, 12},
    {DXGI_FORMAT_D32_FLOAT_S8X24_UINT, 54},
    {DXGI_FORMAT_R10G10B10A2_UNORM, 5},
    {DXGI_FORMAT_R8G8B8A8_UNORM, 10},
    {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 10},
    {DXGI_FORMAT_R16G16_FLOAT, 33},
    {DXGI_FORMAT_R16G16_UNORM, 7},
    {DXGI_FORMAT_D32_FLOAT, 53},
    {DXGI_FORMAT_R32_FLOAT, 35},
    {DXGI_FORMAT_R32_UINT, 11},
    {DXGI_FORMAT_D24_UNORM_S8_UINT, 51},
    {DXGI_FORMAT_R8G8_UNORM, 9},
    {DXGI_FORMAT_R16_FLOAT, 32},
    {DXGI_FORMAT_D16_UNORM, 50},
    {DXGI_FORMAT_R16_UNORM, 19},
    {DXGI_FORMAT_R8_UNORM, 17},
    {DXGI_FORMAT_A8_UNORM, 16},
    {DXGI_FORMAT_BC1_UNORM, 64},
    {DXGI_FORMAT_BC1_UNORM_SRGB, 64},
    {DXGI_FORMAT_BC2_UNORM, 65},
    {DXGI_FORMAT_BC2_UNORM_SRGB, 65},
    {DXGI_FORMAT_BC3_UNORM, 66},
    {DXGI_FORMAT_BC3_UNORM_SRGB, 66},
    {DXGI_FORMAT_BC4_UNORM, 67},
    {DXGI_FORMAT_BC5_UNORM, 68},
    {DXGI_FORMAT_B5G6R5_UNORM, 2},
    {DXGI_FORMAT_B5G5R5A1_UNORM, 3},
    {DXGI_FORMAT_B8G8R8A8_UNORM, 0},
    {DXGI_FORMAT_B8G8R8X8_UNORM, 0},
    {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, 0},
    {DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, 0},
    {DXGI_FORMAT_B4G4R4A4_UNORM, 4},
};

} // namespace

const SurfaceFormatTable& SurfaceFormatTable::Get(int32_t format)
{
    static const SurfaceFormatTable kNone;
    return InTable(format) ? GetTables().d3d[static_cast<size_t>(format)] : kNone;
}

uint32_t GetSurfaceD3DFormat(int32_t format, SurfaceFormatRole role)
{
    return role < eSurfaceRoleCount ? SurfaceFormatTable::Get(format).mFormats[role] : 0;
}

bool HasSRGBVariant(int32_t format)
{
    const SurfaceFormatTable& row = SurfaceFormatTable::Get(format);
    return row.mFormats[eSurfaceRole_sRGBTarget] != row.mFormats[eSurfaceRole_LinearTarget];
}

int32_t SurfaceFormatFromD3DFormat(uint32_t dxgiFormat)
{
    for (const BackRow& row : kBackRows)
        if (row.dxgi == dxgiFormat)
            return row.format;
    return eSurface_Unknown;
}

SurfaceFormatInfo GetSurfaceFormatInfo(int32_t format)
{
    SurfaceFormatInfo info;
    if (InTable(format))
        info = GetTables().info[static_cast<size_t>(format)];
    if (info.mBitsPerBlock == 0)
    {
        info.mBitsPerBlock = info.mBitsPerPixel;
        info.mBlockWidth = 1;
        info.mBlockHeight = 1;
    }
    if (info.mBytesPerBlock == 0)
        info.mBytesPerBlock = info.mBitsPerBlock + 7 >= 8 ? (info.mBitsPerBlock + 7) / 8 : 1;
    return info;
}

bool IsCompressedSurfaceFormat(int32_t format)
{
    return (format >= 64 && format <= 71) || (format >= 80 && format <= 83) || format == 128;
}

bool IsDepthSurfaceFormat(int32_t format)
{
    return format >= 48 && format <= 54;
}
