#pragma once

// The type descriptions that come with the handle records: the container instantiations of
// resources/HandleRecordContainerList.inl, compiled once in resources/HandleRecordTypes.cpp.

#include "meta/ContainerInstantiations.h"

#define CONTAINER META_CONTAINER_EXTERN
#define SORTED_CONTAINER META_CONTAINER_EXTERN
#include "resources/HandleRecordContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER

// Start-up: builds the descriptions of the list in order and adds their container stream operations.
void RegisterHandleRecordTypes();
