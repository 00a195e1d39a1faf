#pragma once

// The acting rows of the start-up table, after the animation rows (one library): the descriptions of
// the agent map records.

#include "animation/AnimationStartUp.h"
#include "chore/ChoreRecordTypes.h"

inline constexpr std::array kChoreStartUpRows = JoinStartUpRows(
    kAnimationStartUpRows,
    std::array{
        EngineStartUpRow{"agent map records", &RegisterChoreRecordTypes, nullptr, nullptr},
    });

inline bool StartUpToChore()
{
    return StartEngineUpTo(kChoreStartUpRows);
}
