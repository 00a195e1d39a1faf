#pragma once

// Uniform floats from a fixed xorshift sequence: benchmark data that is the same in every run.

#include <cstdint>

class BenchRandom
{
public:
    explicit BenchRandom(uint64_t seed = 0x9E3779B97F4A7C15ull) : mState(seed) {}

    // A float in [lo, hi).
    float Next(float lo, float hi)
    {
        mState ^= mState << 13;
        mState ^= mState >> 7;
        mState ^= mState << 17;
        return lo + (hi - lo) * static_cast<float>(mState >> 40) / static_cast<float>(1ull << 24);
    }

private:
    uint64_t mState;
};
