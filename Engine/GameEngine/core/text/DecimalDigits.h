#pragma once

// Decimal digits two at a time: the text of an unsigned number written to a buffer of the caller's
// (no terminating zero), for number printing on hot paths.

#include <cstddef>
#include <cstdint>
#include <cstring>

// The two digits of every number 0..99: those of n start at 2 * n.
inline constexpr char kDecimalDigitPairs[] = "0001020304050607080910111213141516171819"
                                             "2021222324252627282930313233343536373839"
                                             "4041424344454647484950515253545556575859"
                                             "6061626364656667686970717273747576777879"
                                             "8081828384858687888990919293949596979899";

// The two digits of n (0..99), leading zero included.
inline void WriteTwoDigits(uint32_t n, char* out)
{
    out[0] = kDecimalDigitPairs[2 * n];
    out[1] = kDecimalDigitPairs[2 * n + 1];
}

// The decimal text of value (at most 20 digits); answers its length.
inline size_t WriteDecimal(uint64_t value, char* out)
{
    char digits[20];
    char* p = digits + sizeof(digits);
    while (value >= 100)
    {
        p -= 2;
        WriteTwoDigits(static_cast<uint32_t>(value % 100), p);
        value /= 100;
    }
    if (value >= 10)
    {
        p -= 2;
        WriteTwoDigits(static_cast<uint32_t>(value), p);
    }
    else
    {
        *--p = static_cast<char>('0' + value);
    }
    const size_t length = static_cast<size_t>(digits + sizeof(digits) - p);
    std::memcpy(out, p, length);
    return length;
}
