#pragma once

// The arrays of the legacy light probe records (older files held the cells and the probes as
// arrays of them), compiled once in scene/light/LightProbeDataDescriptions.cpp.

#include "containers/DCArray.h"
#include "meta/ContainerInstantiations.h"
#include "scene/light/LightProbeData.h"

#define CONTAINER_LIST "scene/light/LightProbeContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Start-up: builds the descriptions of the list in order and adds their container stream operations.
void RegisterLightProbeContainers();
