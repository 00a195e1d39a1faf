#include "core/math/Quantization.h"

#include <cmath>
#include <utility>

namespace
{
bool ValidBits(uint32_t bits)
{
    return bits >= 1 && bits <= 31;
}
} // namespace

uint32_t QuantizeFloat(float value, uint32_t bits, float min, float max)
{
    if (!ValidBits(bits))
        return 0;
    if (min > max)
        std::swap(min, max);
    if (!std::isfinite(value) || !(std::fabs(value) < 1e30f))
        return 0;
    if (value < min)
        value = min;
    if (value > max)
        value = max;
    if (max == min)
        return 0;
    const uint32_t mask = (1u << bits) - 1u;
    const float scaled = ((value - min) / (max - min)) * static_cast<float>(mask);
    // A range of not-a-number bounds leaves nothing meaningful to encode.
    if (!(scaled >= 0.0f))
        return 0;
    const uint32_t code = static_cast<uint32_t>(static_cast<double>(scaled) < 4294967296.0 ? scaled : 0.0f);
    return code > mask ? mask : code;
}

float DequantizeFloat(uint32_t code, uint32_t bits, float min, float max)
{
    if (min > max)
        std::swap(min, max);
    if (!ValidBits(bits))
        return min;
    const uint32_t mask = (1u << bits) - 1u;
    float value = static_cast<float>(code & mask) * (max - min) / static_cast<float>(mask) + min;
    if (value < min)
        value = min;
    if (value > max)
        value = max;
    return value;
}

float FixedToFloat(int32_t v, uint32_t fractionBits)
{
    if (fractionBits > 16)
        return 0.0f;
    const uint32_t raw = static_cast<uint32_t>(v) & 0xFFFFu;
    const bool negative = (raw & 0x8000u) != 0;
    const uint32_t magnitude = negative ? (((raw - 1u) ^ 0xFFFFu) & 0xFFFFu) : raw;
    float result = static_cast<float>(magnitude >> fractionBits);
    for (uint32_t i = 0; i < fractionBits; ++i)
        if (magnitude & (1u << i))
            result += 1.0f / static_cast<float>(1u << (fractionBits - i));
    return negative ? -result : result;
}
