#pragma once

// The object cache's per-frame low-memory check. When free main memory (or graphics memory) falls
// below its threshold it first forces a pass of the eviction pool, and when that is not enough
// runs the script collector and full evictions for up to 30 rounds. Timer-driven reclaims of one
// kind of memory are at least 5 s apart (engine clock); low-memory warnings and extra pressure
// make one due at once and raise the thresholds. A call from inside itself returns at once.
// Main thread only.

#include <cstdint>

void HandleLowMemory(int32_t extraPressure);

class MemoryReclaim
{
public:
    static constexpr double kMinSecondsBetweenReclaims = 5.0;
    static constexpr int32_t kMaxRounds = 30;
    static constexpr float kForcedPassFraction = 0.5f;

    // Forgets when the last reclaims ran (the next call counts as the first).
    static void Reset();
};
