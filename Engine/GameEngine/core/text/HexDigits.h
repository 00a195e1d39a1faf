#pragma once

// Bytes as lower-case hexadecimal digits, two per byte in the order given, written to a buffer of
// the caller's (no terminating zero): for names put together without allocating.

#include <cstddef>

inline void WriteHexDigits(const void* bytes, size_t count, char* out)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        out[2 * i] = kDigits[p[i] >> 4];
        out[2 * i + 1] = kDigits[p[i] & 0xF];
    }
}
