#include "movement/FootstepContainers.h"

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/text/Symbol.h"
#include "resources/HandleTypeSupport.h"

#define CONTAINER_LIST "movement/FootstepContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterFootstepContainers
#include "streams/ContainerListDefinitions.inl"
