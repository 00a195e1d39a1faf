#pragma once

#include "os/Sleep.h"

#include <cstdint>

namespace os
{

// One step of a busy wait, counted by `attempt` from 0: a processor pause below 1000, a yield below
// 1010, a zero sleep below 1020, then 1 ms sleeps.
inline void BackOff(uint32_t attempt)
{
    if (attempt < 1000)
        CpuPause();
    else if (attempt < 1010)
        YieldThread();
    else if (attempt < 1020)
        SleepMilliseconds(0);
    else
        SleepMilliseconds(1);
}

} // namespace os
