#include "chore/StyleIdleContainers.h"

#include "core/text/String.h"
#include "core/text/Symbol.h"

#define CONTAINER_LIST "chore/StyleIdleContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterStyleIdleContainers
#include "streams/ContainerListDefinitions.inl"
