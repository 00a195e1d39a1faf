#pragma once

// The container descriptions of the walking layer, compiled once in movement/LocomotionContainers.cpp
// (see movement/LocomotionContainerList.inl).

#include "meta/ContainerInstantiations.h"
#include "movement/BlendGraph.h"
#include "movement/LocomotionDB.h"

#define CONTAINER_LIST "movement/LocomotionContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterLocomotionContainers();
