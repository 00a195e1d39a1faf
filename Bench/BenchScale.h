#pragma once

// The size of a benchmark's data set: in full when measuring, and a hundredth of it (at least one
// item) when CTest runs each benchmark once only to show that it still builds and runs
// (ENGINE_BENCH_SMOKE set), so that the sanitizer build spends seconds, not minutes, making data.

#include <cstddef>
#include <cstdlib>

inline size_t BenchSize(size_t full)
{
    static const bool smoke = std::getenv("ENGINE_BENCH_SMOKE") != nullptr;
    if (!smoke)
        return full;
    return full / 100 > 0 ? full / 100 : 1;
}
