#include "movement/LocomotionContainers.h"

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/text/String.h"
#include "meta/ContainerRegistrationTable.h"
#include "streams/ContainerSerialize.h"
#include "streams/ContainerSerializeRegistration.h"

#define CONTAINER META_CONTAINER_INSTANTIATE
#define SORTED_CONTAINER META_CONTAINER_INSTANTIATE
#include "movement/LocomotionContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER

namespace
{
#define CONTAINER META_CONTAINER_GETTER
#define SORTED_CONTAINER META_CONTAINER_GETTER
const ContainerDescriptionGetter kLocomotionContainerGetters[] = {
#include "movement/LocomotionContainerList.inl"
};
#undef SORTED_CONTAINER
#undef CONTAINER
} // namespace

void RegisterLocomotionContainers()
{
    RegisterContainerDescriptions(kLocomotionContainerGetters,
                                  sizeof(kLocomotionContainerGetters) / sizeof(kLocomotionContainerGetters[0]));
#define CONTAINER STREAM_CONTAINER_SERIALIZE
#define SORTED_CONTAINER STREAM_CONTAINER_SERIALIZE
#include "movement/LocomotionContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER
}
