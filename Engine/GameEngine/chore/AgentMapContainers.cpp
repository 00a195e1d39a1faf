#include "chore/AgentMapContainers.h"

#include "containers/Map.h"
#include "core/text/String.h"
#include "meta/ContainerRegistrationTable.h"
#include "streams/ContainerSerialize.h"
#include "streams/ContainerSerializeRegistration.h"

#define CONTAINER META_CONTAINER_INSTANTIATE
#define SORTED_CONTAINER META_CONTAINER_INSTANTIATE
#include "chore/AgentMapContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER

namespace
{
#define CONTAINER META_CONTAINER_GETTER
#define SORTED_CONTAINER META_CONTAINER_GETTER
const ContainerDescriptionGetter kAgentMapContainerGetters[] = {
#include "chore/AgentMapContainerList.inl"
};
#undef SORTED_CONTAINER
#undef CONTAINER
} // namespace

void RegisterAgentMapContainers()
{
    RegisterContainerDescriptions(kAgentMapContainerGetters,
                                  sizeof(kAgentMapContainerGetters) / sizeof(kAgentMapContainerGetters[0]));
#define CONTAINER STREAM_CONTAINER_SERIALIZE
#define SORTED_CONTAINER STREAM_CONTAINER_SERIALIZE
#include "chore/AgentMapContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER
}
