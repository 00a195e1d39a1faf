#include "save/SaveContainers.h"

#include "containers/DCArray.h"

#define CONTAINER_LIST "save/SaveContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterSaveContainers
#include "streams/ContainerListDefinitions.inl"
