#pragma once

#include <cstdint>

// The engine's one monotonic clock, read as a high-resolution counter: budgets of the object
// cache and the memory reclaim, timers and the performance counters read it. Tests inject their
// own source so that time-dependent behaviour is decided by the test, never by how fast it runs.

using EngineClockSource = uint64_t (*)();

// The counter value now (ticks).
uint64_t GetPerformanceCounter();
// Seconds per tick of GetPerformanceCounter.
double GetSecondsPerCycle();
// The counter value now in whole milliseconds, rounded down exactly (no floating-point step, so a
// clock standing on a millisecond reads that millisecond).
uint64_t GetPerformanceCounterMilliseconds();
// Seconds from the counter value `start` to now (0 when the counter reads earlier than start).
double ElapsedSecondsSince(uint64_t start);

// Replaces the counter with `source` ticking `ticksPerSecond` times a second; null (or a zero
// rate) restores the operating system's monotonic clock.
void SetEngineClockSource(EngineClockSource source, uint64_t ticksPerSecond);
