#include "chore/ChoreContainers.h"

#include "core/text/String.h"
#include "core/text/Symbol.h"

#define CONTAINER_LIST "chore/ChoreContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterChoreContainers
#include "streams/ContainerListDefinitions.inl"
