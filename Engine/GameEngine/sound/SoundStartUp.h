#pragma once

// The sound layer's rows of the start-up table, after the script layer's (the render layer adds no
// rows of its own): the descriptions of the sound records and of the sound resource.

#include "script/ScriptStartUp.h"
#include "sound/SoundData.h"
#include "sound/SoundRecordTypes.h"

inline constexpr std::array kSoundStartUpRows = JoinStartUpRows(
    kScriptStartUpRows,
    std::array{
        EngineStartUpRow{"sound records", &RegisterSoundRecordTypes, nullptr, nullptr},
        EngineStartUpRow{"sound data", &RegisterSoundDataType, nullptr, nullptr},
    });

inline bool StartUpToSound()
{
    return StartEngineUpTo(kSoundStartUpRows);
}
