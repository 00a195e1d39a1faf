#pragma once

// The container descriptions of the animation resource, compiled once in
// animation/AnimationContainers.cpp (see animation/AnimationContainerList.inl).

#include "meta/ContainerInstantiations.h"
#include "animation/AnimationValueInterfaceBase.h"
#include "animation/TransitionMap.h"
#include "containers/DCArray.h"
#include "core/object/Ptr.h"

#define CONTAINER_LIST "animation/AnimationContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterAnimationContainers();
