#pragma once

// The walking layer's rows of the start-up table, after the sound layer's: the descriptions of the
// locomotion records.

#include "movement/MovementRecordTypes.h"
#include "sound/SoundStartUp.h"

inline constexpr std::array kMovementStartUpRows = JoinStartUpRows(
    kSoundStartUpRows,
    std::array{
        EngineStartUpRow{"locomotion records", &RegisterMovementRecordTypes, nullptr, nullptr},
    });

inline bool StartUpToMovement()
{
    return StartEngineUpTo(kMovementStartUpRows);
}
