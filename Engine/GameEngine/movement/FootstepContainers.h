#pragma once

// The container descriptions of the footstep modules, compiled once in movement/FootstepContainers.cpp
// (see movement/FootstepContainerList.inl).

#include "meta/ContainerInstantiations.h"
#include "movement/FootSteps.h"
#include "movement/Footsteps2.h"

#define CONTAINER_LIST "movement/FootstepContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterFootstepContainers();
