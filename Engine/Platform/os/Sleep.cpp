#include "os/Sleep.h"

#include <cerrno>
#include <sched.h>
#include <time.h>

namespace os
{

namespace
{

// Sleeps the whole interval, resuming after a signal.
void SleepFor(timespec request)
{
    timespec remaining{};
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}

} // namespace

void SleepMilliseconds(uint32_t ms)
{
    if (ms == 0)
    {
        sched_yield();
        return;
    }
    SleepFor(timespec{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L});
}

void SleepMicroseconds(uint32_t us)
{
    if (us == 0)
        return;
    SleepFor(timespec{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000L});
}

void YieldThread()
{
    sched_yield();
}

} // namespace os
