#pragma once

// The array of a cinematic light's rig entries, compiled once in
// scene/light/CinematicLightDescriptions.cpp.

#include "containers/DCArray.h"
#include "meta/ContainerInstantiations.h"
#include "scene/light/CinematicLight.h"

#define CONTAINER_LIST "scene/light/CinematicLightContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Start-up: builds the descriptions of the list in order and adds their container stream operations.
void RegisterCinematicLightContainers();
