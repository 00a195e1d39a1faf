#include "core/hashing/CRC.h"

#include <cstring>

// Every table is computed at compile time, so the checksums work from any static constructor.
// The table-driven loops process sixteen (CRC-64) or eight (CRC-32) bytes per step ("slicing"):
// table k holds the checksum contribution of a byte followed by k zero bytes, so independent
// lookups replace a chain of dependent byte steps.

namespace
{
constexpr uint64_t kPoly64 = 0x42F0E1EBA9EA3693ull;
constexpr uint32_t kPoly32 = 0xEDB88320u;

struct Crc64Tables
{
    uint64_t t[16][256];
};

struct Crc32Tables
{
    uint32_t t[8][256];
};

constexpr Crc64Tables MakeCrc64Tables()
{
    Crc64Tables tables{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint64_t crc = static_cast<uint64_t>(i) << 56;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000000000000000ull) ? (crc << 1) ^ kPoly64 : (crc << 1);
        tables.t[0][i] = crc;
    }
    for (int k = 1; k < 16; ++k)
        for (uint32_t i = 0; i < 256; ++i)
        {
            const uint64_t prev = tables.t[k - 1][i];
            tables.t[k][i] = (prev << 8) ^ tables.t[0][prev >> 56];
        }
    return tables;
}

constexpr Crc32Tables MakeCrc32Tables()
{
    Crc32Tables tables{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? (crc >> 1) ^ kPoly32 : (crc >> 1);
        tables.t[0][i] = crc;
    }
    for (int k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i)
        {
            const uint32_t prev = tables.t[k - 1][i];
            tables.t[k][i] = (prev >> 8) ^ tables.t[0][prev & 0xFFu];
        }
    return tables;
}

struct FoldTable
{
    uint8_t map[256];
};

constexpr FoldTable MakeFoldTable()
{
    FoldTable table{};
    for (uint32_t i = 0; i < 256; ++i)
        table.map[i] = static_cast<uint8_t>((i >= 'A' && i <= 'Z') ? i + ('a' - 'A') : i);
    return table;
}

constexpr Crc64Tables kCrc64 = MakeCrc64Tables();
constexpr Crc32Tables kCrc32 = MakeCrc32Tables();
constexpr FoldTable kFold = MakeFoldTable();

inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint64_t ToBigEndian(uint64_t v)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap64(v);
#else
    return v;
#endif
}

inline uint64_t ToLittleEndian(uint64_t v)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return v;
#else
    return __builtin_bswap64(v);
#endif
}

// Lower-cases the ASCII letters of eight bytes at once; bytes at or above 0x80 stay as they are.
inline uint64_t FoldWord(uint64_t w)
{
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t high = 0x8080808080808080ull;
    const uint64_t low7 = w & ~high;                     // each byte below 0x80, no carries below
    const uint64_t aboveZ = low7 + ones * (0x7F - 'Z');  // high bit set when byte > 'Z'
    const uint64_t fromA = low7 + ones * (0x80 - 'A');   // high bit set when byte >= 'A'
    const uint64_t upper = (fromA ^ aboveZ) & ~w & high; // 'A'..'Z' and the byte itself is ASCII
    return w | (upper >> 2);                             // 0x80 >> 2 == 0x20
}

inline uint64_t Crc64Step8(uint64_t crc, uint64_t bigEndianWord)
{
    const uint64_t x = crc ^ bigEndianWord;
    return kCrc64.t[7][x >> 56] ^ kCrc64.t[6][(x >> 48) & 0xFF] ^ kCrc64.t[5][(x >> 40) & 0xFF] ^
           kCrc64.t[4][(x >> 32) & 0xFF] ^ kCrc64.t[3][(x >> 24) & 0xFF] ^ kCrc64.t[2][(x >> 16) & 0xFF] ^
           kCrc64.t[1][(x >> 8) & 0xFF] ^ kCrc64.t[0][x & 0xFF];
}

// Sixteen bytes: the first word (with the running checksum) has eight more bytes to travel.
inline uint64_t Crc64Step16(uint64_t crc, uint64_t first, uint64_t second)
{
    const uint64_t x = crc ^ first;
    const uint64_t y = second;
    return kCrc64.t[15][x >> 56] ^ kCrc64.t[14][(x >> 48) & 0xFF] ^ kCrc64.t[13][(x >> 40) & 0xFF] ^
           kCrc64.t[12][(x >> 32) & 0xFF] ^ kCrc64.t[11][(x >> 24) & 0xFF] ^ kCrc64.t[10][(x >> 16) & 0xFF] ^
           kCrc64.t[9][(x >> 8) & 0xFF] ^ kCrc64.t[8][x & 0xFF] ^ kCrc64.t[7][y >> 56] ^ kCrc64.t[6][(y >> 48) & 0xFF] ^
           kCrc64.t[5][(y >> 40) & 0xFF] ^ kCrc64.t[4][(y >> 32) & 0xFF] ^ kCrc64.t[3][(y >> 24) & 0xFF] ^
           kCrc64.t[2][(y >> 16) & 0xFF] ^ kCrc64.t[1][(y >> 8) & 0xFF] ^ kCrc64.t[0][y & 0xFF];
}

inline uint64_t Crc64Byte(uint64_t crc, uint8_t byte)
{
    return (crc << 8) ^ kCrc64.t[0][(crc >> 56) ^ byte];
}

template <bool Fold>
uint64_t Crc64Sliced(uint64_t crc, const uint8_t* p, size_t count)
{
    while (count >= 16)
    {
        uint64_t w0 = Load64(p);
        uint64_t w1 = Load64(p + 8);
        if constexpr (Fold)
        {
            w0 = FoldWord(w0);
            w1 = FoldWord(w1);
        }
        crc = Crc64Step16(crc, ToBigEndian(w0), ToBigEndian(w1));
        p += 16;
        count -= 16;
    }
    while (count >= 8)
    {
        uint64_t w = Load64(p);
        if constexpr (Fold)
            w = FoldWord(w);
        crc = Crc64Step8(crc, ToBigEndian(w));
        p += 8;
        count -= 8;
    }
    while (count--)
    {
        const uint8_t b = *p++;
        crc = Crc64Byte(crc, Fold ? kFold.map[b] : b);
    }
    return crc;
}
} // namespace

uint64_t CRC64_Bytewise(uint64_t start, const void* bytes, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint64_t crc = start;
    if (!p)
        return crc;
    for (size_t i = 0; i < count; ++i)
        crc = Crc64Byte(crc, p[i]);
    return crc;
}

uint64_t CRC64LowerCase_Bytewise(uint64_t start, const void* bytes, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint64_t crc = start;
    if (!p)
        return crc;
    for (size_t i = 0; i < count; ++i)
        crc = Crc64Byte(crc, kFold.map[p[i]]);
    return crc;
}

uint32_t CRC32_Bytewise(uint32_t start, const void* bytes, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (!p)
        return 0;
    uint32_t crc = ~start;
    for (size_t i = 0; i < count; ++i)
        crc = (crc >> 8) ^ kCrc32.t[0][(crc ^ p[i]) & 0xFFu];
    return ~crc;
}

uint64_t CRC64(uint64_t start, const char* text)
{
    if (!text)
        return start;
    return Crc64Sliced<false>(start, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

uint64_t CRC64(uint64_t start, const void* bytes, uint32_t count)
{
    if (!bytes)
        return start;
    return Crc64Sliced<false>(start, static_cast<const uint8_t*>(bytes), count);
}

uint64_t CRC64LowerCase(uint64_t start, const char* text)
{
    if (!text)
        return start;
    return Crc64Sliced<true>(start, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

uint64_t CRC64LowerCase(uint64_t start, const void* bytes, size_t count)
{
    if (!bytes)
        return start;
    return Crc64Sliced<true>(start, static_cast<const uint8_t*>(bytes), count);
}

uint32_t CRC32(uint32_t start, const void* bytes, uint32_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (!p)
        return 0;
    uint32_t crc = ~start;
    while (count >= 8)
    {
        const uint64_t w = ToLittleEndian(Load64(p)) ^ crc;
        crc = kCrc32.t[7][w & 0xFF] ^ kCrc32.t[6][(w >> 8) & 0xFF] ^ kCrc32.t[5][(w >> 16) & 0xFF] ^
              kCrc32.t[4][(w >> 24) & 0xFF] ^ kCrc32.t[3][(w >> 32) & 0xFF] ^ kCrc32.t[2][(w >> 40) & 0xFF] ^
              kCrc32.t[1][(w >> 48) & 0xFF] ^ kCrc32.t[0][w >> 56];
        p += 8;
        count -= 8;
    }
    while (count--)
        crc = (crc >> 8) ^ kCrc32.t[0][(crc ^ *p++) & 0xFFu];
    return ~crc;
}
