#include "animation/AnimationContainers.h"

#define CONTAINER_LIST "animation/AnimationContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterAnimationContainers
#include "streams/ContainerListDefinitions.inl"
