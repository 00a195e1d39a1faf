#pragma once

#include <cstdint>

namespace os
{

// A monotonic high-resolution counter (never goes back, unaffected by changes of the wall clock).
uint64_t MonotonicTicks();
// Ticks per second of MonotonicTicks.
uint64_t MonotonicFrequency();
uint64_t MonotonicMilliseconds();

} // namespace os
