#pragma once

#include <cstdint>

// Linear n-bit quantisation (n from 1 to 31) of [min, max] (the bounds are swapped when
// min > max). Only max itself maps to the top code 2^n - 1. A value that is not finite or of
// magnitude 1e30 or more, an empty range or a bit count outside 1..31 gives code 0.
uint32_t QuantizeFloat(float value, uint32_t bits, float min, float max);
// The value of a code, clamped to [min, max]; a bit count outside 1..31 gives min.
float DequantizeFloat(uint32_t code, uint32_t bits, float min, float max);

// The low 16 bits of v as a two's-complement fixed-point number with `fractionBits` (0 to 16)
// fraction bits; more than 16 fraction bits give 0.
float FixedToFloat(int32_t v, uint32_t fractionBits);
