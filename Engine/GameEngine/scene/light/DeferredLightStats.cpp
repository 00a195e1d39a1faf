#include "scene/light/DeferredLightStats.h"

#include "core/diag/EngineClock.h"
#include "scene/light/DeferredLightEntry.h"

namespace
{
int32_t sStatsFrame = -1;
double sStatsMilliseconds = 0.0;
} // namespace

void NoteDeferredLightTime(DeferredLightFrame& frame)
{
    frame.mNotedTime = GetPerformanceCounter();
}

void RecordDeferredLightTime(const DeferredLightFrame& frame, int32_t frameNumber)
{
    if (frameNumber != sStatsFrame)
    {
        sStatsFrame = frameNumber;
        sStatsMilliseconds = 0.0;
    }
    sStatsMilliseconds += ElapsedSecondsSince(frame.mNotedTime) * 1000.0;
}

double GetDeferredLightMilliseconds(int32_t frameNumber)
{
    return frameNumber == sStatsFrame ? sStatsMilliseconds : 0.0;
}
