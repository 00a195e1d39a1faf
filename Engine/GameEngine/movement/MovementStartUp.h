#pragma once

// The walking layer's rows of the start-up table, over the acting rows: the descriptions of the
// locomotion records.

#include "chore/ChoreStartUp.h"
#include "movement/MovementRecordTypes.h"

inline constexpr EngineStartUpRank kMovementStartUpRank = 120;

inline constexpr std::array kMovementOwnStartUpRows{
    EngineStartUpRow{"locomotion records", &RegisterMovementRecordTypes, nullptr, nullptr},
};
inline constexpr auto kMovementStartUpRows =
    JoinStartUpRows<kMovementStartUpRank, kMovementOwnStartUpRows, kChoreStartUpRows>();

inline bool StartUpToMovement()
{
    return StartEngineUpTo(kMovementStartUpRows);
}
