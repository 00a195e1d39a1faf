#include "mesh/MeshContainers.h"

#include "core/text/String.h"
#include "core/text/Symbol.h"

#define CONTAINER_LIST "mesh/MeshContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterMeshContainers
#include "streams/ContainerListDefinitions.inl"

bool operator==(const DCArray<Handle<D3DMesh>>& a, const DCArray<Handle<D3DMesh>>& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int32_t i = 0; i < a.GetSize(); ++i)
    {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}
