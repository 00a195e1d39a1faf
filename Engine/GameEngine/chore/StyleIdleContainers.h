#pragma once

// The container descriptions of the style idle manager's maps, compiled once in
// chore/StyleIdleContainers.cpp (see chore/StyleIdleContainerList.inl).

#include "chore/IdleContainers.h"
#include "chore/StyleIdleManager.h"
#include "chore/StyleIdleTransitionsResInst.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "meta/ContainerInstantiations.h"
#include "playback/PlaybackController.h"

#define CONTAINER_LIST "chore/StyleIdleContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterStyleIdleContainers();
