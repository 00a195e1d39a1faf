#pragma once

// The container descriptions of the animation resource, compiled once in
// animation/AnimationContainers.cpp (see animation/AnimationContainerList.inl).

#include "animation/AnimationValueInterfaceBase.h"
#include "animation/TransitionMap.h"
#include "containers/DCArray.h"
#include "core/object/Ptr.h"
#include "meta/ContainerInstantiations.h"

#define CONTAINER_LIST "animation/AnimationContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterAnimationContainers();
