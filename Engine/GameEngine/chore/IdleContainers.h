#pragma once

// The container descriptions of the idle manager, its groups and instances, compiled once in
// chore/IdleContainers.cpp (see chore/IdleContainerList.inl).

#include "chore/IdleGroup.h"
#include "chore/IdleInstance.h"
#include "chore/IdleManager.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "meta/ContainerInstantiations.h"
#include "playback/PlaybackController.h"

#define CONTAINER_LIST "chore/IdleContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterIdleContainers();
