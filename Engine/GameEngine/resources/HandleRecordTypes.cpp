#include "resources/HandleRecordTypes.h"

#include "containers/Map.h"
#include "meta/ContainerRegistrationTable.h"
#include "streams/ContainerSerialize.h"
#include "streams/ContainerSerializeRegistration.h"

#define CONTAINER META_CONTAINER_INSTANTIATE
#define SORTED_CONTAINER META_CONTAINER_INSTANTIATE
#include "resources/HandleRecordContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER

namespace
{
#define CONTAINER META_CONTAINER_GETTER
#define SORTED_CONTAINER META_CONTAINER_GETTER
const ContainerDescriptionGetter kHandleRecordContainerGetters[] = {
#include "resources/HandleRecordContainerList.inl"
};
#undef SORTED_CONTAINER
#undef CONTAINER
} // namespace

void RegisterHandleRecordTypes()
{
    RegisterContainerDescriptions(kHandleRecordContainerGetters,
                                  sizeof(kHandleRecordContainerGetters) / sizeof(kHandleRecordContainerGetters[0]));
#define CONTAINER STREAM_CONTAINER_SERIALIZE
#define SORTED_CONTAINER STREAM_CONTAINER_SERIALIZE
#include "resources/HandleRecordContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER
}
