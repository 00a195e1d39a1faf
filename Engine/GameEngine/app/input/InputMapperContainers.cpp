#include "app/input/InputMapperContainers.h"

#include "core/text/String.h"

#define CONTAINER_LIST "app/input/InputMapperContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterInputMapperContainers
#include "streams/ContainerListDefinitions.inl"
