#pragma once

// The mesh layer's rows of the start-up table, over the walking layer's rows: the scene's mesh
// slots (automatic focus, shadow receivers); the descriptions of the mesh render object's instance
// records and their containers; the mesh module (its key types' descriptions; at its start the
// module's set-up step and the scene's renderable preparation); the animation manager's routing to
// meshes; the agent visibility, mover, skeleton, lighting and controller script functions of the
// agents category, the shader script functions, and the meshes and the textures and photos
// categories.

#include "mesh/MeshAnimationRouting.h"
#include "mesh/MeshKeyTypes.h"
#include "mesh/MeshModule.h"
#include "mesh/MeshRecordTypes.h"
#include "mesh/MeshSceneHooks.h"
#include "mesh/MeshScriptFunctions.h"
#include "movement/MovementStartUp.h"

inline constexpr EngineStartUpRank kMeshStartUpRank = 122;

inline constexpr std::array kMeshOwnStartUpRows{
    EngineStartUpRow{"mesh scene slots", nullptr, &InstallMeshSceneHooks, &RemoveMeshSceneHooks},
    EngineStartUpRow{"mesh instance records", &RegisterMeshRecordTypes, nullptr, nullptr},
    EngineStartUpRow{"mesh module", &RegisterMeshKeyTypes, &InstallMeshModule, &RemoveMeshModule},
    EngineStartUpRow{"mesh animation routing", nullptr, &InstallMeshAnimationRouting, &RemoveMeshAnimationRouting},
    EngineStartUpRow{"mesh script functions", nullptr, &ContributeMeshScriptFunctions, &RemoveMeshScriptFunctions},
};
inline constexpr auto kMeshStartUpRows = JoinStartUpRows<kMeshStartUpRank, kMeshOwnStartUpRows, kMovementStartUpRows>();

inline bool StartUpToMesh()
{
    return StartEngineUpTo(kMeshStartUpRows);
}
