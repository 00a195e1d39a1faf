#include "resources/archive/ArchiveContainers.h"

#define CONTAINER_LIST "resources/archive/ArchiveContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterArchiveContainers
#include "streams/ContainerListDefinitions.inl"

void RegisterArchiveTypes()
{
    GetMetaClassDescription<VHArchive2::ResourceEntry>();
    RegisterArchiveContainers();
}
