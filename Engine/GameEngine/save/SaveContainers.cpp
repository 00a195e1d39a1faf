#include "save/SaveContainers.h"

#include "containers/DCArray.h"
#include "save/SaveAgentInfoArraySerialize.h"

#define CONTAINER_LIST "save/SaveContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterSaveContainers
#include "streams/ContainerListDefinitions.inl"
