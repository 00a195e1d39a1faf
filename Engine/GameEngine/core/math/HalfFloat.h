#pragma once

#include <cstdint>

// IEEE 754 half-precision conversion, rounded to nearest even. Magnitudes above 65504 (the largest
// half) become infinity only when they round past it, from 65520 up; not-a-number becomes 0x7FFF with the sign; below
// the smallest normal half the value is rounded into a denormal or to a signed zero.
uint16_t FloatToHalf(float value);
// Exact; not-a-number payloads are kept.
float HalfToFloat(uint16_t half);
