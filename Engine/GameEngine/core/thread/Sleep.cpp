#include "core/thread/Sleep.h"

#include "os/Sleep.h"

void SleepMilliseconds(uint32_t ms)
{
    os::SleepMilliseconds(ms);
}
