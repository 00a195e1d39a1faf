#pragma once

// Float to integer without undefined behaviour: NaN gives 0 and values outside the target's range
// clamp to its nearest end. Script numbers, stored floats and arguments read from scripts all reach
// integers through these, so a hostile or broken value never traps or wraps unpredictably.

#include <cstdint>

inline int32_t SaturatingFloatToInt32(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

inline int64_t SaturatingFloatToInt64(double value)
{
    if (!(value == value))
        return 0;
    // 2^63 is the first double past the range; -2^63 itself is representable.
    if (value >= 9223372036854775808.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}
