#include "chore/ActingContainers.h"

#include "containers/List.h"

#define CONTAINER_LIST "chore/ActingContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterActingContainers
#include "streams/ContainerListDefinitions.inl"
