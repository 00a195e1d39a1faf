#pragma once

// The animation layer's rows of the start-up table, over the scene layer's: the layer's resource
// types and script functions. The chore records follow in chore/ChoreStartUp.h (same library).

#include "animation/AnimationLayerTypes.h"
#include "animation/AnimationScriptFunctions.h"
#include "animation/MixerValueTypes.h"
#include "scene/SceneStartUp.h"

inline constexpr EngineStartUpRank kAnimationStartUpRank = 100;

inline constexpr std::array kAnimationOwnStartUpRows{
    EngineStartUpRow{"animation resource types", &RegisterAnimationLayerTypes, nullptr, &RemoveAnimationLayerHooks},
    EngineStartUpRow{"animation script functions", nullptr, &ContributeAnimationScriptFunctions,
                     &RemoveAnimationScriptFunctions},
};
inline constexpr auto kAnimationStartUpRows =
    JoinStartUpRows<kAnimationStartUpRank, kAnimationOwnStartUpRows, kSceneStartUpRows>();

inline bool StartUpToAnimation()
{
    return StartEngineUpTo(kAnimationStartUpRows);
}
