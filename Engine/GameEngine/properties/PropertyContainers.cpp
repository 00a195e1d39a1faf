#include "properties/PropertyContainers.h"

#include "containers/DCArray.h"
#include "containers/Deque.h"
#include "containers/List.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "meta/ContainerRegistrationTable.h"
#include "streams/ContainerSerialize.h"
#include "streams/ContainerSerializeRegistration.h"

#define CONTAINER META_CONTAINER_INSTANTIATE
#define SORTED_CONTAINER META_CONTAINER_INSTANTIATE
#include "properties/PropertyContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER

namespace
{
#define CONTAINER META_CONTAINER_GETTER
#define SORTED_CONTAINER META_CONTAINER_GETTER
const ContainerDescriptionGetter kGetters[] = {
#include "properties/PropertyContainerList.inl"
    &GetMetaClassDescription<Deque<int>>,
    &GetMetaClassDescription<Deque<PropertySet*>>,
};
#undef SORTED_CONTAINER
#undef CONTAINER
} // namespace

void RegisterPropertyContainers()
{
    RegisterContainerDescriptions(kGetters, sizeof(kGetters) / sizeof(kGetters[0]));
#define CONTAINER STREAM_CONTAINER_SERIALIZE
#define SORTED_CONTAINER STREAM_CONTAINER_SERIALIZE
#include "properties/PropertyContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER
}
