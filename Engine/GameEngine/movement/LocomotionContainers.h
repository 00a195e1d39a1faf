#pragma once

// The container descriptions of the walking layer, compiled once in movement/LocomotionContainers.cpp
// (see movement/LocomotionContainerList.inl).

#include "meta/ContainerInstantiations.h"
#include "movement/LocomotionDB.h"

#define CONTAINER META_CONTAINER_EXTERN
#define SORTED_CONTAINER META_CONTAINER_EXTERN
#include "movement/LocomotionContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterLocomotionContainers();
