#pragma once

// Which maps a resource allows, by its usage and CPU access: DYNAMIC resources take WRITE_DISCARD and
// WRITE_NO_OVERWRITE (with CPU write access); STAGING resources take READ, WRITE and READ_WRITE as
// their CPU access allows; DEFAULT and IMMUTABLE resources are never mapped.

#include "d3d11/D3D11Enums.h"

namespace d3d11rec
{
// Null when allowed, else why not.
const char* MapRefusal(D3D11_USAGE usage, UINT cpuAccess, D3D11_MAP mapType);

inline bool MapWrites(D3D11_MAP mapType)
{
    return mapType != D3D11_MAP_READ;
}
inline bool MapReads(D3D11_MAP mapType)
{
    return mapType == D3D11_MAP_READ || mapType == D3D11_MAP_READ_WRITE;
}
} // namespace d3d11rec
