#pragma once

// The clock a preload counts its times on: the object cache's, or the bottom scene's for dialogs
// that ask for the scene clock. Scenes live above the resources; their slot is filled by the scene
// subsystem, and until then there is no bottom scene.

#include <cstdint>

struct PreloadClock
{
    int32_t mClockId = 0;
    float mTime = 0.0f;
};

// The object cache's clock (id 0 and time 0 without a cache).
PreloadClock CacheClock();

// Fills the bottom scene's clock; false when there is no bottom scene.
using BottomSceneClockHook = bool (*)(PreloadClock* pClock);
void SetBottomSceneClockHook(BottomSceneClockHook hook);
// The bottom scene's clock when there is such a scene with a clock id other than 0, else the
// object cache's.
PreloadClock SceneOrCacheClock();
