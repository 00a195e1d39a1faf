#pragma once

// The container descriptions of skeletons, compiled once in skeleton/SkeletonContainers.cpp (see
// skeleton/SkeletonContainerList.inl).

#include "containers/DCArray.h"
#include "meta/ContainerInstantiations.h"
#include "skeleton/Procedural_LookAt.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SklNodeData.h"

#define CONTAINER_LIST "skeleton/SkeletonContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterSkeletonContainers();
