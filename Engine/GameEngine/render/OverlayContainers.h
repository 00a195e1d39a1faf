#pragma once

// The containers of the overlay records and sprite sheets, compiled once in
// render/OverlayContainers.cpp (see render/OverlayContainerList.inl).

#include "containers/DCArray.h"
#include "containers/SArray.h"
#include "meta/ContainerInstantiations.h"
#include "render/ParticleSprite.h"
#include "render/QXOverlayData.h"
#include "render/QXTexture.h"
#include "resources/HandleTypeSupport.h"

#define CONTAINER_LIST "render/OverlayContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterOverlayContainers();
