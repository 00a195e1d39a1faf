#pragma once

// The acting layer's rows of the start-up table, after the walking layer's: the descriptions of the
// agent map records.

#include "chore/ChoreRecordTypes.h"
#include "movement/MovementStartUp.h"

inline constexpr std::array kChoreStartUpRows = JoinStartUpRows(
    kMovementStartUpRows,
    std::array{
        EngineStartUpRow{"agent map records", &RegisterChoreRecordTypes, nullptr, nullptr},
    });

inline bool StartUpToChore()
{
    return StartEngineUpTo(kChoreStartUpRows);
}
