#pragma once

// The mesh layer's rows of the start-up table, over the walking layer's rows: the scene's mesh
// slots (automatic focus, shadow receivers).

#include "mesh/MeshSceneHooks.h"
#include "movement/MovementStartUp.h"

inline constexpr EngineStartUpRank kMeshStartUpRank = 122;

inline constexpr std::array kMeshOwnStartUpRows{
    EngineStartUpRow{"mesh scene slots", nullptr, &InstallMeshSceneHooks, &RemoveMeshSceneHooks},
};
inline constexpr auto kMeshStartUpRows = JoinStartUpRows<kMeshStartUpRank, kMeshOwnStartUpRows, kMovementStartUpRows>();

inline bool StartUpToMesh()
{
    return StartEngineUpTo(kMeshStartUpRows);
}
