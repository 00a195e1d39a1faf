#pragma once

// The animation layer's rows of the start-up table, after the scene layer's. Animated values add
// their rows here as they land; the chore records follow in chore/ChoreStartUp.h (same library).

#include "scene/SceneStartUp.h"

inline constexpr std::array kAnimationStartUpRows = kSceneStartUpRows;

inline bool StartUpToAnimation()
{
    return StartEngineUpTo(kAnimationStartUpRows);
}
