#pragma once

// The type descriptions that come with the handle records: the container instantiations of
// resources/HandleRecordContainerList.inl, compiled once in resources/HandleRecordTypes.cpp.

#include "meta/ContainerInstantiations.h"

#define CONTAINER_LIST "resources/HandleRecordContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Start-up: builds the descriptions of the list in order and adds their container stream operations.
void RegisterHandleRecordTypes();
