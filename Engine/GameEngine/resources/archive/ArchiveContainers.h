#pragma once
// The container descriptions of the archives, compiled once in
// resources/archive/ArchiveContainers.cpp (see resources/archive/ArchiveContainerList.inl).
#include "meta/ContainerInstantiations.h"
#include "resources/archive/VHArchive2.h"

#define CONTAINER_LIST "resources/archive/ArchiveContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Describes the archive entry, then builds the descriptions of the list in order and adds their
// container stream operations (the archives' start-up row).
void RegisterArchiveTypes();
