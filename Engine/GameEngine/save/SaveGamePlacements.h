#pragma once

// Agent placements in a save game: capturing where the agents stand away from their scenes'
// placements, and applying saved placements to the agents a loaded game's scripts re-create.

#include "containers/DCArray.h"
#include "save/SaveGame.h"

// Appends a record to `record.mAgentInfo` for every agent, in the order of the global agent list,
// that stands away from where its scene places it; marks the runtime sets of agents that must not be
// saved and clears the mark of those recorded. The caller reserves room for every agent.
void CaptureAgentPlacements(SaveGame& record);

// Applies the pending records whose agent exists (in its scene when the record names one), from the
// last record to the first, storing each as the agent's runtime "Scene: Location Info"; applied
// records are removed, the others stay pending for a later set-up pass.
void ApplySavedPlacements(DCArray<SaveGame::AgentInfo>& pending);
