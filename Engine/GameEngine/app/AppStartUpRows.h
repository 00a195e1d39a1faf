#pragma once

// The start-up table of the whole engine: the rows of the four layers the application sits on, the
// save games (with everything below them), the meshes, the particles, the markup text and the network, in rank order.
// The application adds no rows of its own: its shell starts its parts in its own steps.

#include "mesh/MeshStartUp.h"
#include "network/NetworkStartUp.h"
#include "particles/ParticlesStartUp.h"
#include "save/SaveStartUp.h"
#include "text/TextStartUp.h"

inline constexpr EngineStartUpRank kAppStartUpRank = 130;

inline constexpr std::array<EngineStartUpRow, 0> kAppOwnStartUpRows{};
inline constexpr auto kAppStartUpRows =
    JoinStartUpRows<kAppStartUpRank, kAppOwnStartUpRows, kSaveStartUpRows, kMeshStartUpRows, kParticlesStartUpRows,
                    kTextStartUpRows, kNetworkStartUpRows>();
