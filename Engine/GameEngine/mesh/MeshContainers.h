#pragma once

// The containers of the mesh render object: its record arrays, light-environment and material
// arrays, texture override maps and the set of meshes its update collects, compiled once in
// mesh/MeshContainers.cpp (see mesh/MeshContainerList.inl), with the render layer's containers
// (mesh handle lists, mesh data arrays) and the typed handles they hold. The header a holder of
// these containers includes.

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "mesh/MeshInstanceRecords.h"
#include "meta/ContainerInstantiations.h"
#include "render/RenderContainers.h"
#include "resources/HandleTypeSupport.h"

#define CONTAINER_LIST "mesh/MeshContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Two lists of meshes are equal when they hold as many handles and the handles pair up equal, in
// order: a property write that gives the render object the list it has changes nothing.
bool operator==(const DCArray<Handle<D3DMesh>>& a, const DCArray<Handle<D3DMesh>>& b);

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterMeshContainers();
