#include "d3d11/recording/MapRules.h"

namespace d3d11rec
{
const char* MapRefusalSlow(D3D11_USAGE usage, UINT cpuAccess, D3D11_MAP mapType)
{
    if (mapType < D3D11_MAP_READ || mapType > D3D11_MAP_WRITE_NO_OVERWRITE)
        return "unknown map type";
    bool canRead = (cpuAccess & D3D11_CPU_ACCESS_READ) != 0;
    bool canWrite = (cpuAccess & D3D11_CPU_ACCESS_WRITE) != 0;
    switch (usage)
    {
    case D3D11_USAGE_DYNAMIC:
        if (mapType != D3D11_MAP_WRITE_DISCARD && mapType != D3D11_MAP_WRITE_NO_OVERWRITE)
            return "a DYNAMIC resource maps only with WRITE_DISCARD or WRITE_NO_OVERWRITE";
        return canWrite ? nullptr : "the resource has no CPU write access";
    case D3D11_USAGE_STAGING:
        if (mapType == D3D11_MAP_WRITE_DISCARD || mapType == D3D11_MAP_WRITE_NO_OVERWRITE)
            return "a STAGING resource maps only with READ, WRITE or READ_WRITE";
        if (MapReads(mapType) && !canRead)
            return "the resource has no CPU read access";
        if (MapWrites(mapType) && !canWrite)
            return "the resource has no CPU write access";
        return nullptr;
    default: return "only DYNAMIC and STAGING resources can be mapped";
    }
}
} // namespace d3d11rec
