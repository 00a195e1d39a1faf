#pragma once

// The container descriptions of the animation resource, compiled once in
// animation/AnimationContainers.cpp (see animation/AnimationContainerList.inl).

#include "meta/ContainerInstantiations.h"
#include "animation/AnimationValueInterfaceBase.h"
#include "animation/TransitionMap.h"
#include "containers/DCArray.h"
#include "core/object/Ptr.h"

#define CONTAINER META_CONTAINER_EXTERN
#define SORTED_CONTAINER META_CONTAINER_EXTERN
#include "animation/AnimationContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterAnimationContainers();
