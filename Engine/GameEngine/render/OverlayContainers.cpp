#include "render/OverlayContainers.h"

#include "render/Font.h"

#define CONTAINER_LIST "render/OverlayContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterOverlayContainers
#include "streams/ContainerListDefinitions.inl"
