#pragma once

// The container descriptions of the legacy dialog elements, compiled once in
// dialog/DialogElementRegistration.cpp (see dialog/DialogContainerList.inl).

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "dialog/DialogResource.h"

#define CONTAINER_LIST "dialog/DialogContainerList.inl"
#include "streams/ContainerListDeclarations.inl"
