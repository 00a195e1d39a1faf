#include "resources/ObjCacheSettings.h"

namespace
{
template <class T>
T OrDefault(T value, T scriptDefault)
{
    return value != T(0) ? value : scriptDefault;
}
} // namespace

void IncrementalEvictionSettings::SetFromScript(float timeBudget, int32_t dropCount, int32_t visitCount,
                                                float mainPressure, float graphicsPressure, float mainOnlyPressure)
{
    mPoolTimeBudget = OrDefault(timeBudget, 0.001f);
    mDropCount = OrDefault(dropCount, 128);
    mVisitCount = OrDefault(visitCount, 128);
    mMainPoolPressure = OrDefault(mainPressure, 0.12f);
    mGraphicsPoolPressure = OrDefault(graphicsPressure, 0.12f);
    mMainOnlyPressure = OrDefault(mainOnlyPressure, 0.16f);
}

void ReclaimSettings::SetFromScript(float mainThreshold, float graphicsThreshold, float mainTarget,
                                    float graphicsTarget)
{
    mMainThreshold = OrDefault(mainThreshold, 0.1f);
    mGraphicsThreshold = OrDefault(graphicsThreshold, 0.1f);
    mMainTarget = OrDefault(mainTarget, 0.2f);
    mGraphicsTarget = OrDefault(graphicsTarget, 0.3f);
}

IncrementalEvictionSettings& GetIncrementalEvictionSettings()
{
    static IncrementalEvictionSettings settings;
    return settings;
}

ReclaimSettings& GetReclaimSettings()
{
    static ReclaimSettings settings;
    return settings;
}
