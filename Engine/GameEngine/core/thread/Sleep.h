#pragma once

#include <cstdint>

// Suspends the calling thread for at least ms milliseconds (0 gives up the rest of the time slice).
void SleepMilliseconds(uint32_t ms);
