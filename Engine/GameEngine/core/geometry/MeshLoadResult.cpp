#include "core/geometry/MeshLoadResult.h"

const char* MeshLoadResultName(MeshLoadResult result)
{
    switch (result)
    {
    case eMeshLoad_OK: return "ok";
    case eMeshLoad_Truncated: return "mesh data truncated";
    case eMeshLoad_BadCounts: return "mesh counts invalid";
    case eMeshLoad_BadIndex: return "mesh neighbour or corner index out of range";
    case eMeshLoad_OutOfMemory: return "out of memory for mesh block";
    }
    return "unknown mesh load result";
}
