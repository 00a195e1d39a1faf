#pragma once

// The container descriptions of the acting layer, compiled once in chore/AgentMapContainers.cpp
// (see chore/AgentMapContainerList.inl).

#include "chore/AgentMap.h"
#include "meta/ContainerInstantiations.h"

#define CONTAINER_LIST "chore/AgentMapContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterAgentMapContainers();
