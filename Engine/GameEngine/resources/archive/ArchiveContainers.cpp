#include "resources/archive/ArchiveContainers.h"

#include "meta/ContainerRegistrationTable.h"
#include "streams/ContainerSerialize.h"
#include "streams/ContainerSerializeRegistration.h"

#define CONTAINER META_CONTAINER_INSTANTIATE
#include "resources/archive/ArchiveContainerList.inl"
#undef CONTAINER

namespace
{
#define CONTAINER META_CONTAINER_GETTER
const ContainerDescriptionGetter kArchiveContainerGetters[] = {
#include "resources/archive/ArchiveContainerList.inl"
};
#undef CONTAINER
} // namespace

void RegisterArchiveTypes()
{
    GetMetaClassDescription<VHArchive2::ResourceEntry>();
    RegisterContainerDescriptions(kArchiveContainerGetters,
                                  sizeof(kArchiveContainerGetters) / sizeof(kArchiveContainerGetters[0]));
#define CONTAINER STREAM_CONTAINER_SERIALIZE
#include "resources/archive/ArchiveContainerList.inl"
#undef CONTAINER
}
