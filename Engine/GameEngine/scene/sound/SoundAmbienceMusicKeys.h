#pragma once

// The keys of the ambience and music interface modules, as rows (see SoundModuleKeyValues.h). The
// modules store every key themselves; no row marks a dirty level.

#include "scene/sound/SoundModuleKeyValues.h"

namespace SoundModuleKeys
{
// "module_sound_ambience_interface.prop".
inline constexpr SoundModuleKeyRow kSoundAmbienceInterface[] = {
    {"Sound Ambience - Definition", Type::AmbienceHandle, 0.0f, 0},
    {"Sound Ambience - Wav Filename (Legacy)", Type::SoundHandle, 0.0f, 0},
    {"Sound Ambience - Volume", Type::Float, 1.0f, 0},
    {"Sound Ambience - Play", Type::Bool, 0.0f, 0},
};

// "module_sound_music_interface.prop".
inline constexpr SoundModuleKeyRow kSoundMusicInterface[] = {
    {"Sound Music - Event Name", Type::EventName, 0.0f, 0},
    {"Sound Music - Wav Filename (Legacy)", Type::SoundHandle, 0.0f, 0},
    {"Sound Music - Volume", Type::Float, 1.0f, 0},
    {"Sound Music - Fade Time", Type::Float, 0.0f, 0},
    {"Sound Music - Play", Type::Bool, 0.0f, 0},
    {"Sound Music - Event is Looping", Type::Bool, 0.0f, 0},
    {"Sound Music - Don't Drift Across Scene Loads", Type::Bool, 0.0f, 0},
};
} // namespace SoundModuleKeys
