#pragma once

// The save layer's rows of the start-up table, over the walking layer's rows: the descriptions of the
// save-game record and its agent records; the save/load manager with its script functions.

#include "movement/MovementStartUp.h"
#include "save/SaveLoadManager.h"
#include "save/SaveRecordTypes.h"

inline constexpr EngineStartUpRank kSaveStartUpRank = 125;

inline constexpr std::array kSaveOwnStartUpRows{
    EngineStartUpRow{"save-game records", &RegisterSaveRecordTypes, nullptr, nullptr},
    EngineStartUpRow{"save/load manager", nullptr, &StartSaveLoadManager, &StopSaveLoadManager},
};
inline constexpr auto kSaveStartUpRows = JoinStartUpRows<kSaveStartUpRank, kSaveOwnStartUpRows, kMovementStartUpRows>();

inline bool StartUpToSave()
{
    return StartEngineUpTo(kSaveStartUpRows);
}
