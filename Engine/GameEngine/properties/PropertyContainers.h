#pragma once

// The container descriptions of the property layer, compiled once in
// properties/PropertyContainers.cpp (see properties/PropertyContainerList.inl). The two stacks of
// the JSON import (Deque<int>, Deque<PropertySet*>) are described there as well; they are never
// stored, so they carry no stream operations.

#include "meta/ContainerInstantiations.h"
#include "properties/PropertySet.h"
#include "resources/HandleTypeSupport.h"

#define CONTAINER META_CONTAINER_EXTERN
#define SORTED_CONTAINER META_CONTAINER_EXTERN
#include "properties/PropertyContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER

// Builds the descriptions of the list (and of the two stacks) in order and adds the container
// stream operations of the list.
void RegisterPropertyContainers();
