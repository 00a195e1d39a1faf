#pragma once

// The scene layer's rows of the start-up table, after the sound layer's: the scene type
// descriptions, the script host's agent and scene slots, and the scene script functions.

#include "scene/Camera.h"
#include "scene/SceneScriptFunctions.h"
#include "scene/SceneScriptHooks.h"
#include "scene/SceneTypes.h"
#include "sound/SoundStartUp.h"

inline constexpr std::array kSceneStartUpRows = JoinStartUpRows(
    kSoundStartUpRows,
    std::array{
        EngineStartUpRow{"scene types", &RegisterSceneTypes, &InstallSceneScriptHooks, &RemoveSceneScriptHooks},
        EngineStartUpRow{"scene script functions", nullptr, &ContributeSceneScriptFunctions,
                         &RemoveSceneScriptFunctions},
        EngineStartUpRow{"camera module", nullptr, &InstallCameraModule, &RemoveCameraModule},
    });

inline bool StartUpToScene()
{
    return StartEngineUpTo(kSceneStartUpRows);
}
