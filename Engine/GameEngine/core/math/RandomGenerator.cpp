#include "core/math/RandomGenerator.h"

RandomGenerator::RandomGenerator() : x(123456789u), y(362436069u), z(521288629u), w(88675123u) {}

RandomGenerator::RandomGenerator(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    Seed(a, b, c, d);
}

void RandomGenerator::Seed(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    x = a;
    y = b != 0 ? b : a * a;
    z = c != 0 ? c : a * y;
    w = d != 0 ? d : a * z;
}

uint32_t RandomGenerator::Next()
{
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}
