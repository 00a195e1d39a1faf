#pragma once

// Turning the quantised codes of packed tracks back into numbers. A b-bit field has the mask
// m = 2^b - 1; widths above 32 are refused by the reader before they get here.

#include <cstdint>

inline uint32_t QuantisationMask(uint32_t bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

// Code q of b bits over [0, s]: all ones is s exactly (so 0 bits give s), 0 is 0, and the rest is
// q * s / m kept inside [0, s].
inline float UnpackFixedPoint(uint32_t code, uint32_t bits, float scale)
{
    const uint32_t mask = QuantisationMask(bits);
    code &= mask;
    if (code == mask)
        return scale;
    if (code == 0)
        return 0.0f;
    const float v = static_cast<float>(code) * scale / static_cast<float>(mask);
    if (v < 0.0f)
        return 0.0f;
    return v < scale ? v : scale;
}

// Code over [0, r], or over [-r, r] when signed; 0 bits give 0.
inline float Dequantise(uint32_t code, uint32_t bits, float range, bool isSigned)
{
    if (bits == 0)
        return 0.0f;
    const uint32_t mask = QuantisationMask(bits);
    const float unit = static_cast<float>(code & mask) / static_cast<float>(mask);
    return isSigned ? unit * 2.0f * range - range : unit * range;
}

// Code over [lo, hi]: all ones is hi (so 0 bits give hi), 0 is lo, the rest kept inside.
inline float DequantiseRange(uint32_t code, uint32_t bits, float lo, float hi)
{
    const uint32_t mask = QuantisationMask(bits);
    code &= mask;
    if (code == mask)
        return hi;
    if (code == 0)
        return lo;
    const float v = static_cast<float>(code) * (hi - lo) / static_cast<float>(mask) + lo;
    if (v < lo)
        return lo;
    return v < hi ? v : hi;
}
