#pragma once

// Process-wide tuning of the object cache: the incremental eviction of its pools and the
// thresholds of the memory reclaim. Only the script functions that set these parameters change
// them; a 0 from the script stands for that setting's script default.

#include <cstdint>

struct IncrementalEvictionSettings
{
    float mPoolTimeBudget = 0.0025f;    // seconds each pool may spend unloading per frame
    int32_t mDropCount = 128;           // candidates dropped from a ring holding 3584 or more
    int32_t mVisitCount = 128;          // records one walk step visits
    float mMainPoolPressure = 0.15f;    // main pool pressure while a graphics pool exists
    float mGraphicsPoolPressure = 0.1f; // graphics pool pressure
    float mMainOnlyPressure = 0.05f;    // main pool pressure without a graphics budget

    // The script's setter: each argument of 0 takes the script default.
    void SetFromScript(float timeBudget, int32_t dropCount, int32_t visitCount, float mainPressure,
                       float graphicsPressure, float mainOnlyPressure);
};

struct ReclaimSettings
{
    float mMainThreshold = 0.025f;   // free heap fraction below which a main reclaim starts
    float mGraphicsThreshold = 0.1f; // free budget fraction below which a graphics reclaim starts
    float mMainTarget = 0.2f;        // heap fraction a main reclaim tries to free
    float mGraphicsTarget = 0.3f;    // budget fraction a graphics reclaim tries to free

    void SetFromScript(float mainThreshold, float graphicsThreshold, float mainTarget, float graphicsTarget);
};

IncrementalEvictionSettings& GetIncrementalEvictionSettings();
ReclaimSettings& GetReclaimSettings();
