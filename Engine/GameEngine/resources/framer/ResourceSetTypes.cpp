#include "resources/framer/ResourceSetTypes.h"

#include "meta/ContainerRegistrationTable.h"
#include "resources/framer/ResourceFramerStartUp.h"
#include "streams/ContainerSerialize.h"
#include "streams/ContainerSerializeRegistration.h"

#define CONTAINER META_CONTAINER_INSTANTIATE
#define SORTED_CONTAINER META_CONTAINER_INSTANTIATE
#include "resources/framer/ResourceSetContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER

namespace
{
#define CONTAINER META_CONTAINER_GETTER
#define SORTED_CONTAINER META_CONTAINER_GETTER
const ContainerDescriptionGetter kResourceSetContainerGetters[] = {
#include "resources/framer/ResourceSetContainerList.inl"
};
#undef SORTED_CONTAINER
#undef CONTAINER
} // namespace

void RegisterResourceSetTypes()
{
    RegisterContainerDescriptions(kResourceSetContainerGetters,
                                  sizeof(kResourceSetContainerGetters) / sizeof(kResourceSetContainerGetters[0]));
#define CONTAINER STREAM_CONTAINER_SERIALIZE
#define SORTED_CONTAINER STREAM_CONTAINER_SERIALIZE
#include "resources/framer/ResourceSetContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER
}
