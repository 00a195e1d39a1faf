#pragma once

#include <cstdint>

// The frame clock: the process-wide frame number and the game clock (seconds). The frame loop
// advances both once per frame; tests advance them by hand.
class FrameTimer
{
public:
    static int32_t GetFrameNumber();
    static float GetGameClock();
    // The (scaled) timing step of the last Advance (0 before the first).
    static float GetFrameDelta();
    // One frame's timing step: the frame number rises by one, then the game clock by delta.
    static void Advance(float delta);
};
