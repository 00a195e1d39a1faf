#pragma once

// Which maps a resource allows, by its usage and CPU access: DYNAMIC resources take WRITE_DISCARD and
// WRITE_NO_OVERWRITE (with CPU write access); STAGING resources take READ, WRITE and READ_WRITE as
// their CPU access allows; DEFAULT and IMMUTABLE resources are never mapped.

#include "d3d11/D3D11Enums.h"

namespace d3d11rec
{
// Why a map is refused, for the cases the inline check below does not settle.
const char* MapRefusalSlow(D3D11_USAGE usage, UINT cpuAccess, D3D11_MAP mapType);

// Null when allowed, else why not. A writable DYNAMIC resource mapped to write is every frame's
// case (the recorder and the memory device both ask): answered here without a call.
inline const char* MapRefusal(D3D11_USAGE usage, UINT cpuAccess, D3D11_MAP mapType)
{
    if (usage == D3D11_USAGE_DYNAMIC && (cpuAccess & D3D11_CPU_ACCESS_WRITE) != 0 &&
        (mapType == D3D11_MAP_WRITE_DISCARD || mapType == D3D11_MAP_WRITE_NO_OVERWRITE))
        return nullptr;
    return MapRefusalSlow(usage, cpuAccess, mapType);
}

inline bool MapWrites(D3D11_MAP mapType)
{
    return mapType != D3D11_MAP_READ;
}
inline bool MapReads(D3D11_MAP mapType)
{
    return mapType == D3D11_MAP_READ || mapType == D3D11_MAP_READ_WRITE;
}
} // namespace d3d11rec
