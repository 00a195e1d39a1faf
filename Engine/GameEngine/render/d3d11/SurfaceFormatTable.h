#pragma once

// The Direct3D 11 formats of each surface format, by the role a format plays: the device texture's
// own format (typeless where the views differ), the linear and sRGB formats of shader views and of
// target views, and the alternate view format (the stencil plane of depth-stencil formats).

#include <cstdint>

enum SurfaceFormatRole : uint32_t
{
    eSurfaceRole_Resource = 0,
    eSurfaceRole_LinearView = 1,
    eSurfaceRole_LinearTarget = 2,
    eSurfaceRole_sRGBView = 3,
    eSurfaceRole_sRGBTarget = 4,
    eSurfaceRole_AlternateView = 5,
    eSurfaceRoleCount = 6,
};

// A DXGI_FORMAT value per role; formats without Direct3D formats have UNKNOWN (0) in each.
struct SurfaceFormatTable
{
    uint32_t mFormats[eSurfaceRoleCount] = {};

    // The row of the format; the all-UNKNOWN row outside 0 to 144.
    static const SurfaceFormatTable& Get(int32_t format);
};

// The DXGI_FORMAT of the format in the role (0, UNKNOWN, when it has none).
uint32_t GetSurfaceD3DFormat(int32_t format, SurfaceFormatRole role);
// A format has an sRGB variant when its sRGB target format differs from its linear one.
bool HasSRGBVariant(int32_t format);
// The surface format of a device texture's DXGI_FORMAT (when an existing texture is wrapped); -1
// for formats the engine does not use.
int32_t SurfaceFormatFromD3DFormat(uint32_t dxgiFormat);
