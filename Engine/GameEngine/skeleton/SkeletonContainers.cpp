#include "skeleton/SkeletonContainers.h"

#include "core/text/String.h"
#include "core/text/Symbol.h"

#define CONTAINER_LIST "skeleton/SkeletonContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterSkeletonContainers
#include "streams/ContainerListDefinitions.inl"
