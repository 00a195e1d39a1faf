#pragma once

// The container descriptions of the property layer, compiled once in
// properties/PropertyContainers.cpp (see properties/PropertyContainerList.inl). The two stacks of
// the JSON import (Deque<int>, Deque<PropertySet*>) are described there as well; they are never
// stored, so they carry no stream operations.

#include "meta/ContainerInstantiations.h"
#include "properties/PropertySet.h"
#include "resources/HandleTypeSupport.h"

#define CONTAINER_LIST "properties/PropertyContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations, then
// describes the two stacks.
void RegisterPropertyContainers();
