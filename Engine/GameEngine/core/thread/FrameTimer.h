#pragma once

#include <cstdint>

// The frame clock: the process-wide frame number and the game clock (seconds). The frame loop
// advances both once per frame; tests advance them by hand.
class FrameTimer
{
public:
    static int32_t GetFrameNumber();
    static float GetGameClock();
    // The (scaled) delta of the last frame step.
    static float GetFrameDelta();
    // One frame's timing step: the frame number rises by one, then the game clock by delta.
    static void Advance(float delta);
};
