#pragma once

#include <cstdint>

// Low-memory warnings counted per frame: the current frame's count and an 8-slot ring of the
// previous frames' counts, which EndFrame fills. Nothing on this platform reports a warning; tests
// and the memory reclaim's callers report them by hand.
class FrameStats
{
public:
    static int32_t GetLowMemoryWarnings();
    // Warnings of the previous 8 frames plus those of the current frame.
    static int32_t GetMemoryPressure();
    static void ReportLowMemoryWarning();
    // Moves the current frame's count into the ring and starts a new frame at 0.
    static void EndFrame();
    // Forgets every count (engine restart, tests).
    static void Reset();
};
