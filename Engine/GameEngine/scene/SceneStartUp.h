#pragma once

// The scene layer's rows of the start-up table, after the sound layer's: the scene type
// descriptions.

#include "scene/SceneTypes.h"
#include "sound/SoundStartUp.h"

inline constexpr std::array kSceneStartUpRows = JoinStartUpRows(
    kSoundStartUpRows,
    std::array{
        EngineStartUpRow{"scene types", &RegisterSceneTypes, nullptr, nullptr},
    });

inline bool StartUpToScene()
{
    return StartEngineUpTo(kSceneStartUpRows);
}
