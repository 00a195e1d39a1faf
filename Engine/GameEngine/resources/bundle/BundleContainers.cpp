#include "resources/bundle/BundleContainers.h"

#define CONTAINER_LIST "resources/bundle/BundleContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterBundleContainers
#include "streams/ContainerListDefinitions.inl"
