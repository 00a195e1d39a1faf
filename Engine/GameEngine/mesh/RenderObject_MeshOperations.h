#pragma once

// The meta operations of the mesh render object: the preload asks for nothing (its meshes come
// through its keys), and the collection of referenced resources names every mesh it draws, after
// bringing its instances up to date, and what each mesh references.

#include <cstdint>

#include "meta/MetaFwd.h"

// Operation 54.
int32_t RenderObject_MeshPreloadReferences(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData);
// Operation 62: pUserData is the caller's Set<HandleObjectInfo*> of referenced resource records.
int32_t RenderObject_MeshCollectReferences(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData);
