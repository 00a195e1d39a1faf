#include "render/TextureContainers.h"

#include "core/text/String.h"
#include "core/text/Symbol.h"

#define CONTAINER_LIST "render/TextureContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterTextureContainers
#include "streams/ContainerListDefinitions.inl"
