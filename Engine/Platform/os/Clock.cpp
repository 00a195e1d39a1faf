#include "os/Clock.h"

#include <time.h>

namespace os
{

uint64_t MonotonicTicks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t MonotonicFrequency()
{
    return 1000000000ull;
}

uint64_t MonotonicMilliseconds()
{
    return MonotonicTicks() / 1000000ull;
}

} // namespace os
