#pragma once

// The meta operations that give a scene its stored form and its life as a resource. A scene file
// holds the scene's default members (mbHidden, mName, mReferencedScenes), then one block with the
// agent count and every agent record; the time scale and the active flag are never stored.
// Reading enters every record into the scene's name index, then drops the transient ones and
// points the scene at its preload package ("<mName>.preloadpackagerts").

#include "meta/MetaFwd.h"

class TetrahedralMeshData;

namespace SceneStoredForm
{
MetaOperationFn Serialize;          // 74: the default members, then the agent list
MetaOperationFn SerializeComplete;  // 75: second passes; after a read, transients and package
MetaOperationFn HandleObjectSet;    // 72: embedded resources, then the scene remembers its record
MetaOperationFn PreloadReferences;  // 54: every record's scene properties
MetaOperationFn AgentInfoSerialize; // 74 of Scene::AgentInfo: default members, then its name symbol
} // namespace SceneStoredForm

// A light probe's tetrahedral mesh: its two counts, then its cells and vertices as raw bytes
// (SceneSerializeTetrahedralMesh.cpp).
template <>
MetaClassDescription* GetMetaClassDescription<TetrahedralMeshData>();
