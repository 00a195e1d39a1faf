#include "resources/framer/ResourceSetTypes.h"

#include "resources/framer/ResourceFramerStartUp.h"

#define CONTAINER_LIST "resources/framer/ResourceSetContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterResourceSetTypes
#include "streams/ContainerListDefinitions.inl"
