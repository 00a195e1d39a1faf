#pragma once

// The material, light-data and lightmap records' containers, compiled once in
// render/materials/MaterialDescriptions.cpp (see render/materials/MaterialContainerList.inl).

#include "containers/DCArray.h"
#include "meta/ContainerInstantiations.h"
#include "render/MeshSceneLightmapData.h"
#include "render/materials/QXMaterialRecords.h"
#include "resources/HandleTypeSupport.h"

#define CONTAINER_LIST "render/materials/MaterialContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterMaterialContainers();

// The material records' part of the master type registration: the material data, the swizzle and
// texture-import records, the light data of light environments and scenes, the lightmap data of
// mesh scenes and the font creation parameters at their places among the description getters, and
// the containers above with the other container instantiations. Contributed from the scene layer's
// start-up row, as the render containers are.
void ContributeMaterialMetaTypes();
