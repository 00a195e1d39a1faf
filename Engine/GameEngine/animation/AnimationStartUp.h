#pragma once

// The animation layer's rows of the start-up table, after the scene layer's: the layer's resource
// types. The chore records follow in chore/ChoreStartUp.h (same library).

#include "animation/AnimationLayerTypes.h"
#include "animation/MixerValueTypes.h"
#include "scene/SceneStartUp.h"

inline constexpr std::array kAnimationStartUpRows = JoinStartUpRows(
    kSceneStartUpRows,
    std::array{
        EngineStartUpRow{"animation resource types", &RegisterAnimationLayerTypes, nullptr, &RemoveAnimationLayerHooks},
    });

inline bool StartUpToAnimation()
{
    return StartEngineUpTo(kAnimationStartUpRows);
}
