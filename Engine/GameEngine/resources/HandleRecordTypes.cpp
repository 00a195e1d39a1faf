#include "resources/HandleRecordTypes.h"

#include "containers/Map.h"

#define CONTAINER_LIST "resources/HandleRecordContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterHandleRecordTypes
#include "streams/ContainerListDefinitions.inl"
