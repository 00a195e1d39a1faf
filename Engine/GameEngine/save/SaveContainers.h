#pragma once

// The container descriptions of the save layer, compiled once in save/SaveContainers.cpp (see
// save/SaveContainerList.inl).

#include "meta/ContainerInstantiations.h"
#include "save/SaveGame.h"

#define CONTAINER_LIST "save/SaveContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterSaveContainers();
