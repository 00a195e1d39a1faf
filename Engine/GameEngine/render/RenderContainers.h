#pragma once

// The render layer's containers: a font's glyph table, the toon texture map (cut-off value to an
// owned texture), the texture handle lists, the toon gradient bands, the mesh data's record arrays,
// the mesh handle lists and the font tool's export configurations by language set, compiled once in
// render/RenderContainers.cpp (see render/RenderContainerList.inl).

#include "containers/DCArray.h"
#include "containers/List.h"
#include "containers/Map.h"
#include "meta/ContainerInstantiations.h"
#include "meta/IntrinsicTypes.h"
#include "render/D3DMesh.h"
#include "render/Font.h"
#include "render/FontConfig.h"
#include "render/QXTexture.h"
#include "render/QXToonGradientRegion.h"
#include "resources/HandleTypeSupport.h"

#define CONTAINER_LIST "render/RenderContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterRenderContainers();

// The render layer's part of the master type registration: the integer rectangle and the toon
// gradient band at their places among the description getters, and the containers above with the
// other container instantiations. Contributed from the scene layer's start-up row, as the render
// states' are.
void ContributeRenderContainerMetaTypes();
