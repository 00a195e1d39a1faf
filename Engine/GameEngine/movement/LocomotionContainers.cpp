#include "movement/LocomotionContainers.h"

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/text/String.h"

#define CONTAINER_LIST "movement/LocomotionContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterLocomotionContainers
#include "streams/ContainerListDefinitions.inl"
