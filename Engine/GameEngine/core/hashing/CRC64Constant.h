#pragma once

// CRC64LowerCase (core/hashing/CRC.h) of a text known at compile time, for checksums that are
// constants: a table of them is then data in the executable instead of work for a static
// constructor. Bit by bit, as the definition goes; the run-time versions are table-driven.

#include <cstdint>

constexpr uint64_t CRC64LowerCaseConstant(const char* text, uint64_t start = 0)
{
    uint64_t crc = start;
    for (; *text != 0; ++text)
    {
        uint64_t byte = static_cast<unsigned char>(*text);
        if (byte >= 'A' && byte <= 'Z')
            byte += 'a' - 'A';
        crc ^= byte << 56;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000000000000000ull) ? (crc << 1) ^ 0x42F0E1EBA9EA3693ull : (crc << 1);
    }
    return crc;
}
