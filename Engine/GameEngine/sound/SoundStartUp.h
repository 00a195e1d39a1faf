#pragma once

// The sound layer's rows of the start-up table, over the property layer's (sounds have property
// sets; the playback layer adds no rows): the descriptions of the
// sound records, of the sound resource and of the sound event resource, and the sound system's types
// and patch-set slots.

#include "properties/PropertiesStartUp.h"
#include "sound/SoundData.h"
#include "sound/SoundEventData.h"
#include "sound/SoundRecordTypes.h"
#include "sound/SoundSystemStartUp.h"

inline constexpr EngineStartUpRank kSoundStartUpRank = 80;

inline constexpr std::array kSoundOwnStartUpRows{
    EngineStartUpRow{"sound records", &RegisterSoundRecordTypes, nullptr, nullptr},
    EngineStartUpRow{"sound data", &RegisterSoundDataType, nullptr, nullptr},
    EngineStartUpRow{"sound events", &RegisterSoundEventDataType, nullptr, nullptr},
    EngineStartUpRow{"sound system", &RegisterSoundSystemTypes, &InstallSoundSystemHooks, &RemoveSoundSystemHooks},
};
inline constexpr auto kSoundStartUpRows =
    JoinStartUpRows<kSoundStartUpRank, kSoundOwnStartUpRows, kPropertiesStartUpRows>();

inline bool StartUpToSound()
{
    return StartEngineUpTo(kSoundStartUpRows);
}
