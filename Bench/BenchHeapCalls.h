#pragma once

// Counting the heap calls (malloc and its family, which operator new reaches through the engine
// heap) that a benchmark's measured loop makes. The C library's functions are stood in front of
// once for the whole program (type_registration.cpp); this header is what the benchmark files see.
// Sanitizers own malloc themselves; under them nothing is counted.

#include <atomic>
#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define BENCH_NO_HEAP_COUNT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__GLIBC__)
#define BENCH_NO_HEAP_COUNT 1
#endif

// Counting is switched on by the measuring thread for itself only: other threads' calls (job
// workers, the audio thread, the benchmark library) are not the measured code's.
inline thread_local bool tCountHeapCalls = false;
inline std::atomic<uint64_t> gHeapCalls{0};

inline void CountHeapCall()
{
    if (tCountHeapCalls)
        gHeapCalls.fetch_add(1, std::memory_order_relaxed);
}

// The heap calls the calling thread makes while alive.
class HeapCallCount
{
public:
    HeapCallCount() : mStart(gHeapCalls.load()) { tCountHeapCalls = true; }
    ~HeapCallCount() { tCountHeapCalls = false; }
    HeapCallCount(const HeapCallCount&) = delete;
    HeapCallCount& operator=(const HeapCallCount&) = delete;
    uint64_t Calls() const { return gHeapCalls.load() - mStart; }

private:
    uint64_t mStart;
};

// The number as a benchmark counter; -1 where the calls cannot be counted.
inline double HeapCallsCounted(const HeapCallCount& count)
{
#if defined(BENCH_NO_HEAP_COUNT)
    (void)count;
    return -1.0;
#else
    return static_cast<double>(count.Calls());
#endif
}
