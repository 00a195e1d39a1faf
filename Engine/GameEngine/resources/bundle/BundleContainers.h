#pragma once
// The container descriptions of the bundles, compiled once in resources/bundle/BundleContainers.cpp
// (see resources/bundle/BundleContainerList.inl).
#include "meta/ContainerInstantiations.h"
#include "resources/bundle/ResourceBundle.h"

#define CONTAINER_LIST "resources/bundle/BundleContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterBundleContainers();
