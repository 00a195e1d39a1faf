#pragma once

// The walking layer's rows of the start-up table, after the acting rows: the descriptions of the
// locomotion records.

#include "chore/ChoreStartUp.h"
#include "movement/MovementRecordTypes.h"

inline constexpr std::array kMovementStartUpRows = JoinStartUpRows(
    kChoreStartUpRows,
    std::array{
        EngineStartUpRow{"locomotion records", &RegisterMovementRecordTypes, nullptr, nullptr},
    });

inline bool StartUpToMovement()
{
    return StartEngineUpTo(kMovementStartUpRows);
}
