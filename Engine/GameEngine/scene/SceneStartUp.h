#pragma once

// The scene layer's rows of the start-up table, after the sound layer's: the scene type
// descriptions, the script host's agent and scene slots, the scene module's key bindings, the scene
// handle types and containers, the scene script functions, the camera module's set-up, the
// selectable module's and the trigger module's.

#include "scene/camera/Camera.h"
#include "scene/PathSegment.h"
#include "scene/SceneHandleTypes.h"
#include "scene/SceneInstData.h"
#include "scene/functions/SceneScriptFunctions.h"
#include "scene/SceneScriptHooks.h"
#include "scene/SceneTypes.h"
#include "scene/logic/Rules.h"
#include "scene/select/Selectable.h"
#include "scene/logic/Trigger.h"
#include "sound/SoundStartUp.h"

inline constexpr std::array kSceneStartUpRows = JoinStartUpRows(
    kSoundStartUpRows,
    std::array{
        EngineStartUpRow{"scene types", &RegisterSceneTypes, &InstallSceneScriptHooks, &RemoveSceneScriptHooks},
        EngineStartUpRow{"scene keys", nullptr, &InstallSceneModuleSetup, &RemoveSceneModuleSetup},
        EngineStartUpRow{"scene handles and containers", &RegisterSceneHandleTypes, nullptr, nullptr},
        EngineStartUpRow{"scene script functions", nullptr, &ContributeSceneScriptFunctions,
                         &RemoveSceneScriptFunctions},
        EngineStartUpRow{"camera module", nullptr, &InstallCameraModule, &RemoveCameraModule},
        EngineStartUpRow{"selectable module", nullptr, &InstallSelectableModule, &RemoveSelectableModule},
        EngineStartUpRow{"trigger module", nullptr, &InstallTriggerModule, &RemoveTriggerModule},
        EngineStartUpRow{"logic groups and rules", &RegisterLogicTypes, nullptr, nullptr},
        EngineStartUpRow{"path segments", &RegisterPathSegmentTypes, nullptr, nullptr},
    });

inline bool StartUpToScene()
{
    return StartEngineUpTo(kSceneStartUpRows);
}

// The engine shell does not run the table: it starts the scene layer's own rows (the script host's
// agent and scene slots, the scene script functions) in its initialisation, before scripting boots,
// and stops them, last first, in its shutdown, after scripting is gone.
inline constexpr size_t kSceneOwnRowsBegin = kSoundStartUpRows.size();

inline bool StartSceneLayerRows()
{
    bool all = true;
    for (size_t i = kSceneOwnRowsBegin; i < kSceneStartUpRows.size(); ++i)
    {
        if (kSceneStartUpRows[i].start != nullptr)
            all = kSceneStartUpRows[i].start() && all;
    }
    return all;
}

inline void StopSceneLayerRows()
{
    for (size_t i = kSceneStartUpRows.size(); i > kSceneOwnRowsBegin; --i)
    {
        if (kSceneStartUpRows[i - 1].stop != nullptr)
            kSceneStartUpRows[i - 1].stop();
    }
}
