#include "chore/AgentMapContainers.h"

#include "containers/Map.h"
#include "core/text/String.h"

#define CONTAINER_LIST "chore/AgentMapContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterAgentMapContainers
#include "streams/ContainerListDefinitions.inl"
