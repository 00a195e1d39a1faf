#include "chore/IdleContainers.h"

#include "core/text/String.h"
#include "core/text/Symbol.h"

#define CONTAINER_LIST "chore/IdleContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterIdleContainers
#include "streams/ContainerListDefinitions.inl"
