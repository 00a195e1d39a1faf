#pragma once

// The scene layer's rows of the start-up table, over the script host's and the sound layer's (the
// render layer adds no rows): the scene type descriptions, the script host's agent and scene slots,
// the scene module's key bindings, the scene handle types and containers, the light probe data, the
// scene and render settings script functions, the camera module's set-up, the selectable module's
// and the trigger module's, the sound modules'.

#include "scene/PathSegment.h"
#include "scene/SceneHandleTypes.h"
#include "scene/SceneInstData.h"
#include "scene/SceneScriptHooks.h"
#include "scene/SceneSoundFrameQueries.h"
#include "scene/SceneTypes.h"
#include "scene/camera/Camera.h"
#include "scene/functions/RenderScriptFunctions.h"
#include "scene/functions/SceneScriptFunctions.h"
#include "scene/light/CinematicLightModules.h"
#include "scene/light/Environment.h"
#include "scene/light/EnvironmentLightModule.h"
#include "scene/light/EnvironmentTile.h"
#include "scene/light/LightEnvFlagSets.h"
#include "scene/light/LightGroupInstance.h"
#include "scene/light/LightModule.h"
#include "scene/light/LightProbe.h"
#include "scene/light/LightProbeData.h"
#include "scene/light/LightType.h"
#include "scene/logic/Rules.h"
#include "scene/logic/Trigger.h"
#include "scene/render/AfterEffect.h"
#include "scene/render/EffectPreloadScriptFunctions.h"
#include "scene/render/EffectScriptFunctions.h"
#include "scene/render/PostEffectSceneReader.h"
#include "scene/render/SceneEffectCacheTick.h"
#include "scene/render/SceneRecordFill.h"
#include "scene/render/SceneRenderConfigHooks.h"
#include "scene/render/ViewportModule.h"
#include "scene/select/Selectable.h"
#include "scene/sound/SoundModules.h"
#include "script/ScriptStartUp.h"
#include "sound/SoundStartUp.h"

inline constexpr EngineStartUpRank kSceneStartUpRank = 90;

inline constexpr std::array kSceneOwnStartUpRows{
    EngineStartUpRow{"scene types", &RegisterSceneTypes, &InstallSceneScriptHooks, &RemoveSceneScriptHooks},
    EngineStartUpRow{"scene keys", nullptr, &InstallSceneModuleSetup, &RemoveSceneModuleSetup},
    // What the sound system's listener and user-control volumes ask of scenes.
    EngineStartUpRow{"scene sound queries", nullptr, &InstallSceneSoundQueries, &RemoveSceneSoundQueries},
    // What switching render features and render preferences asks of the open scenes.
    EngineStartUpRow{"scene render refresh", nullptr, &InstallSceneRenderConfigHooks, &RemoveSceneRenderConfigHooks},
    // What a frame graph's scene records take from their scenes: scene block values, textures and
    // the post-effect and brush blocks of camera views drawn from scene cameras.
    EngineStartUpRow{"scene render records", nullptr, &InstallSceneRecordHooks, &RemoveSceneRecordHooks},
    // What the post-effect passes read of a view's scene and its camera.
    EngineStartUpRow{"post effect scene settings", nullptr, &InstallPostEffectSceneReader,
                     &RemovePostEffectSceneReader},
    // The effect cache's tick around each scene-open request.
    EngineStartUpRow{"effect cache ticks", nullptr, &InstallSceneEffectCacheTick, &RemoveSceneEffectCacheTick},
    // The effect preload recording switches, recordings and named packs for scripts.
    EngineStartUpRow{"effect preload script functions", nullptr, &ContributeEffectPreloadScriptFunctions,
                     &RemoveEffectPreloadScriptFunctions},
    // The rest of the render settings category, after the effect preloads (their listed order).
    EngineStartUpRow{"render settings script functions", nullptr, &ContributeRenderScriptFunctions,
                     &RemoveRenderScriptFunctions},
    // The effect cache's count of programs still being created, for scripts.
    EngineStartUpRow{"effect script functions", nullptr, &ContributeEffectScriptFunctions,
                     &RemoveEffectScriptFunctions},
    EngineStartUpRow{"scene handles and containers", &RegisterSceneHandleTypes, nullptr, nullptr},
    // The light probe data ("probe"), its legacy records' arrays and its handle.
    EngineStartUpRow{"light probe data", &RegisterLightProbeTypes, nullptr, nullptr},
    EngineStartUpRow{"scene script functions", nullptr, &ContributeSceneScriptFunctions, &RemoveSceneScriptFunctions},
    EngineStartUpRow{"camera module", nullptr, &InstallCameraModule, &RemoveCameraModule},
    EngineStartUpRow{"selectable module", nullptr, &InstallSelectableModule, &RemoveSelectableModule},
    EngineStartUpRow{"trigger module", nullptr, &InstallTriggerModule, &RemoveTriggerModule},
    // The 3D sound, snapshot, event emitter and voice speaker modules and the sound interface
    // modules (ambience, music, listener, reverb, sound effects, event preload); the sound frame's
    // step that plays what the first three ask for, its ambience and music step and its reverb step.
    EngineStartUpRow{"sound modules", nullptr, &InstallSoundModules, &RemoveSoundModules},
    // The after-effect module's set-up step.
    EngineStartUpRow{"after effect module", nullptr, &InstallAfterEffectModule, &RemoveAfterEffectModule},
    // The set-up steps of the HLS movie module (a movie quad for the agents inheriting
    // "module_hls.prop") and of the viewport module (a viewport for those inheriting
    // "module_viewport.prop").
    EngineStartUpRow{"HLS movie and viewport modules", nullptr, &InstallViewportModules, &RemoveViewportModules},
    // The environment tile module's set-up step.
    EngineStartUpRow{"environment tile module", nullptr, &InstallEnvironmentTileModule, &RemoveEnvironmentTileModule},
    EngineStartUpRow{"light types", &RegisterLightTypes, nullptr, nullptr},
    // The light group instance and its spherical-harmonic entry, and their arrays.
    EngineStartUpRow{"light group instances", &RegisterLightGroupTypes, nullptr, nullptr},
    // The light module's set-up step: lights for the agents inheriting "module_light.prop".
    EngineStartUpRow{"light module", nullptr, &InstallLightModule, &RemoveLightModule},
    // The cinematic light and rig modules' descriptions and set-up steps.
    EngineStartUpRow{"cinematic light modules", &RegisterCinematicLightTypes, &InstallCinematicLightModules,
                     &RemoveCinematicLightModules},
    // The light environment's flag sets (groups, level of detail), then the set-up steps of the
    // environment lights, light probes and environments.
    EngineStartUpRow{"light environment flag sets", &RegisterLightEnvFlagSetTypes, nullptr, nullptr},
    EngineStartUpRow{"environment light module", nullptr, &InstallEnvironmentLightModule,
                     &RemoveEnvironmentLightModule},
    EngineStartUpRow{"light probe module", nullptr, &InstallLightProbeModule, &RemoveLightProbeModule},
    EngineStartUpRow{"environment module", nullptr, &InstallEnvironmentModule, &RemoveEnvironmentModule},
    EngineStartUpRow{"logic groups and rules", &RegisterLogicTypes, nullptr, nullptr},
    EngineStartUpRow{"path segments", &RegisterPathSegmentTypes, nullptr, nullptr},
};
inline constexpr auto kSceneStartUpRows =
    JoinStartUpRows<kSceneStartUpRank, kSceneOwnStartUpRows, kScriptStartUpRows, kSoundStartUpRows>();

inline bool StartUpToScene()
{
    return StartEngineUpTo(kSceneStartUpRows);
}
