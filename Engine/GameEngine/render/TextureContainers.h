#pragma once

// The container descriptions of textures, compiled once in render/TextureContainers.cpp (see
// render/TextureContainerList.inl).

#include "containers/DCArray.h"
#include "containers/List.h"
#include "meta/ContainerInstantiations.h"
#include "render/QXTexture.h"
#include "resources/HandleTypeSupport.h"

#define CONTAINER_LIST "render/TextureContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterTextureContainers();
// The texture records' places in the engine's order of description getters, then the containers.
void ContributeTextureMetaTypes();
