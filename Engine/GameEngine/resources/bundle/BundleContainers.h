#pragma once
// The container descriptions of the bundles, compiled once in resources/bundle/BundleContainers.cpp
// (see resources/bundle/BundleContainerList.inl).
#include "meta/ContainerInstantiations.h"
#include "resources/bundle/ResourceBundle.h"

#define CONTAINER META_CONTAINER_EXTERN
#include "resources/bundle/BundleContainerList.inl"
#undef CONTAINER

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterBundleContainers();
