#pragma once

// A fixed set of N * 32 bits kept in N 32-bit words, word 0 first (bit i lives in word i / 32).
// A new set is empty.

#include <cstdint>

template <int N>
struct BitSetBase
{
    bool Test(uint32_t bit) const { return bit < N * 32u && (mWords[bit >> 5] & (1u << (bit & 31))) != 0; }
    void Set(uint32_t bit)
    {
        if (bit < N * 32u)
            mWords[bit >> 5] |= 1u << (bit & 31);
    }

    uint32_t mWords[N] = {};
};
