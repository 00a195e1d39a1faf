#pragma once

// The container descriptions of the scene layer (the arrays and lists of scene handles, plain and
// locked, that scenes keep their referenced scenes in, and the arrays of walk boxes), compiled once in
// scene/SceneContainers.cpp (see scene/SceneContainerList.inl).

#include "containers/DCArray.h"
#include "containers/List.h"
#include "meta/ContainerInstantiations.h"
#include "resources/HandleLockDescriber.h"
#include "resources/HandleTypeSupport.h"
#include "scene/Scene.h"
#include "scene/WalkBoxes.h"

#define CONTAINER_LIST "scene/SceneContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Start-up: builds the descriptions of the list in order and adds their container stream operations.
void RegisterSceneContainers();
