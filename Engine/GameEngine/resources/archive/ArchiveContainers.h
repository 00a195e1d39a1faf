#pragma once
// The container descriptions of the archives, compiled once in
// resources/archive/ArchiveContainers.cpp (see resources/archive/ArchiveContainerList.inl).
#include "meta/ContainerInstantiations.h"
#include "resources/archive/VHArchive2.h"

#define CONTAINER META_CONTAINER_EXTERN
#include "resources/archive/ArchiveContainerList.inl"
#undef CONTAINER

// Describes the archive entry, then builds the descriptions of the list in order and adds their
// container stream operations (the archives' start-up row).
void RegisterArchiveTypes();
