#pragma once

// The container descriptions of input mappers, compiled once in app/input/InputMapperContainers.cpp
// (see app/input/InputMapperContainerList.inl).

#include "app/input/InputMapper.h"
#include "containers/DCArray.h"
#include "meta/ContainerInstantiations.h"

#define CONTAINER_LIST "app/input/InputMapperContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterInputMapperContainers();
