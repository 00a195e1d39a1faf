#pragma once

#include <cstdint>

namespace os
{

// Suspends the calling thread for at least ms milliseconds; 0 gives up the rest of its time slice.
void SleepMilliseconds(uint32_t ms);
// Suspends the calling thread for at least us microseconds (0 returns at once).
void SleepMicroseconds(uint32_t us);
// Lets another ready thread run on this processor (returns at once when there is none).
void YieldThread();
// The processor's spin-wait hint, for busy loops.
inline void CpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace os
