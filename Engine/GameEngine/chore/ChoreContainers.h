#pragma once

// The container descriptions of the chore resource, compiled once in chore/ChoreContainers.cpp
// (see chore/ChoreContainerList.inl).

#include "animation/AnimOrChore.h"
#include "chore/ChoreResource.h"
#include "chore/ClipResourceFilter.h"
#include "chore/WalkPath.h"
#include "containers/DCArray.h"
#include "containers/List.h"
#include "containers/Map.h"
#include "containers/StringCompareCaseInsensitive.h"
#include "meta/ContainerInstantiations.h"
#include "resources/HandleTypeSupport.h"

#define CONTAINER_LIST "chore/ChoreContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterChoreContainers();
