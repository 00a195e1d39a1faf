#pragma once

// The type descriptions that come with resource sets and the framer: the container instantiations
// of resources/framer/ResourceSetContainerList.inl, compiled once in resources/framer/ResourceSetTypes.cpp.

#include "address/ResourceAddress.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/ContainerInstantiations.h"
#include "resources/ResourceDirectory.h"
#include "resources/framer/ResourceFramer.h"
#include "resources/patchset/ResourcePatchSet.h"

#define CONTAINER_LIST "resources/framer/ResourceSetContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Start-up (the resource sets' row, declared in ResourceFramerStartUp.h): RegisterResourceSetTypes
// builds the descriptions of the list in order and adds their container stream operations.
