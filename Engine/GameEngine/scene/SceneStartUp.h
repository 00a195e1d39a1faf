#pragma once

// The scene layer's rows of the start-up table, after the sound layer's. Scenes and agents add their
// rows here as they land.

#include "sound/SoundStartUp.h"

inline constexpr std::array kSceneStartUpRows = kSoundStartUpRows;

inline bool StartUpToScene()
{
    return StartEngineUpTo(kSceneStartUpRows);
}
