#pragma once

// The container descriptions of the acting layer, compiled once in chore/AgentMapContainers.cpp
// (see chore/AgentMapContainerList.inl).

#include "meta/ContainerInstantiations.h"
#include "chore/AgentMap.h"

#define CONTAINER META_CONTAINER_EXTERN
#define SORTED_CONTAINER META_CONTAINER_EXTERN
#include "chore/AgentMapContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterAgentMapContainers();
