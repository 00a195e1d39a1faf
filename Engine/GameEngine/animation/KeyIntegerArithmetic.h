#pragma once

// Integer key arithmetic without undefined behaviour: differences and doublings are taken in 64
// bits and wrapped to the key's width, and floats reach integers through saturating conversions.

#include <cstdint>

#include "core/math/SaturatingConvert.h"

// Two's-complement wrap of a 64-bit result to 32 bits.
inline int32_t WrapToInt32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Float to unsigned 64 bits: NaN gives 0, a negative value the two's-complement bits of its
// (saturated) 64-bit truncation, 2^64 and above the largest value.
inline uint64_t FloatToUInt64Bits(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 18446744073709551616.0f)
        return UINT64_MAX;
    if (value >= 0.0f)
        return static_cast<uint64_t>(value);
    return static_cast<uint64_t>(SaturatingFloatToInt64(value));
}

// Float to int32 toward zero, saturating.
inline int32_t TruncateToInt32(float value)
{
    return SaturatingFloatToInt32(value);
}
