#include "os/Sleep.h"

#include <cerrno>
#include <sched.h>
#include <time.h>

namespace os {

void SleepMilliseconds(uint32_t ms)
{
    if (ms == 0)
    {
        sched_yield();
        return;
    }
    timespec request{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    timespec remaining{};
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}

void YieldThread()
{
    sched_yield();
}

} // namespace os
