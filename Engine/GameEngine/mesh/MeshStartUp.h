#pragma once

// The mesh layer's rows of the start-up table, over the walking layer's rows: the scene's mesh
// slots (automatic focus, shadow receivers); the descriptions of the mesh render object's instance
// records and their containers.

#include "mesh/MeshRecordTypes.h"
#include "mesh/MeshSceneHooks.h"
#include "movement/MovementStartUp.h"

inline constexpr EngineStartUpRank kMeshStartUpRank = 122;

inline constexpr std::array kMeshOwnStartUpRows{
    EngineStartUpRow{"mesh scene slots", nullptr, &InstallMeshSceneHooks, &RemoveMeshSceneHooks},
    EngineStartUpRow{"mesh instance records", &RegisterMeshRecordTypes, nullptr, nullptr},
};
inline constexpr auto kMeshStartUpRows = JoinStartUpRows<kMeshStartUpRank, kMeshOwnStartUpRows, kMovementStartUpRows>();

inline bool StartUpToMesh()
{
    return StartEngineUpTo(kMeshStartUpRows);
}
