#pragma once

// A fixed pseudo-random visiting order for benchmarks, so that lookups do not run in key order and
// every run visits the same sequence.

#include <cstddef>
#include <cstdint>
#include <vector>

// count indexes below range (xorshift64 from a fixed seed).
inline std::vector<uint32_t> MakeRandomOrder(size_t count, size_t range)
{
    std::vector<uint32_t> order(count);
    uint64_t state = 0x2545F4914F6CDD1Dull;
    for (size_t i = 0; i < count; ++i)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        order[i] = static_cast<uint32_t>(state % range);
    }
    return order;
}
