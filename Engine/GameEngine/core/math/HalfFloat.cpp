#include "core/math/HalfFloat.h"

#include <cstring>

uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint32_t sign = (bits >> 16) & 0x8000u;
    uint32_t a = bits & 0x7FFFFFFFu;

    // From 65536 (0x47800000) up nothing rounds to a finite half; below it the rounding decides, so
    // 65504 < x < 65520 stays the largest half and the tie at 65520 goes to infinity (the even side).
    if (a >= 0x47800000u)
        return static_cast<uint16_t>(sign | (a > 0x7F800000u ? 0x7FFFu : 0x7C00u));

    if (a <= 0x387FFFFFu)
    {
        // Below the smallest normal half: line the significand up with the denormal grid.
        const uint32_t shift = 113u - (a >> 23);
        const uint32_t significand = (a & 0x007FFFFFu) | 0x00800000u;
        a = shift >= 32u ? 0u : significand >> shift;
    }
    else
    {
        a -= 0x38000000u; // rebias the exponent from 127 to 15
    }
    // Round to nearest, ties to even.
    return static_cast<uint16_t>(sign | (((a + 0x0FFFu + ((a >> 13) & 1u)) >> 13) & 0x7FFFu));
}

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t mantissa = half & 0x03FFu;
    const uint32_t exponentField = (half >> 10) & 0x1Fu;
    uint32_t bits;
    if (exponentField == 31u)
    {
        bits = sign | (255u << 23) | (mantissa << 13);
    }
    else if (exponentField != 0u)
    {
        bits = sign | ((exponentField + 112u) << 23) | (mantissa << 13);
    }
    else if (mantissa != 0u)
    {
        int exponent = 1;
        while ((mantissa & 0x0400u) == 0u)
        {
            mantissa <<= 1;
            --exponent;
        }
        mantissa &= 0x03FFu;
        bits = sign | (static_cast<uint32_t>(exponent + 112) << 23) | (mantissa << 13);
    }
    else
    {
        bits = sign;
    }
    float result;
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}
