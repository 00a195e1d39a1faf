#include "scene/SceneContainers.h"

#define CONTAINER_LIST "scene/SceneContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterSceneContainers
#include "streams/ContainerListDefinitions.inl"
