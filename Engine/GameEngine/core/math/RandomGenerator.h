#pragma once

#include <cstdint>

// xorshift128 pseudo-random generator. Callers draw their own ranges from Next().
class RandomGenerator
{
public:
    RandomGenerator();
    RandomGenerator(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

    // Zero words after the first are derived from it (products wrap modulo 2^32).
    void Seed(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

    // One xorshift128 step; returns the new w.
    uint32_t Next();

    uint32_t x;
    uint32_t y;
    uint32_t z;
    uint32_t w;
};
