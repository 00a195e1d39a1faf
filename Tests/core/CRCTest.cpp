// The engine's checksums against the catalogued check values, a reference implementation and
// the byte-at-a-time definitions.

#include "core/hashing/CRC.h"
#include "core/hashing/CRC64Constant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#ifdef ENGINE_TEST_HAVE_OPENSSL
#include <openssl/crypto.h>
#endif

namespace
{
// A bit-at-a-time CRC-64/ECMA-182 written from the catalogue's definition, independent of any table.
uint64_t Crc64Bitwise(uint64_t crc, const unsigned char* p, size_t n, bool fold)
{
    for (size_t i = 0; i < n; ++i)
    {
        unsigned char b = p[i];
        if (fold && b >= 'A' && b <= 'Z')
            b = static_cast<unsigned char>(b + 32);
        crc ^= static_cast<uint64_t>(b) << 56;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 63) ? (crc << 1) ^ 0x42F0E1EBA9EA3693ull : (crc << 1);
    }
    return crc;
}

uint32_t Crc32Bitwise(uint32_t crc, const unsigned char* p, size_t n)
{
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
    {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : (crc >> 1);
    }
    return ~crc;
}

std::vector<unsigned char> RandomBytes(std::mt19937& rng, size_t n, bool textLike)
{
    // Text-like input favours the letters and the edges of the folding ranges.
    static const unsigned char kEdges[] = {'@', 'A', 'Z', '[', '`', 'a', 'z', '{', 0x7F, 0x80, 0xC1, 0xDA, 0xFF};
    std::vector<unsigned char> bytes;
    bytes.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t r = rng();
        unsigned char b =
            (textLike && (r & 3) == 0) ? kEdges[(r >> 8) % sizeof kEdges] : static_cast<unsigned char>(r >> 16);
        bytes.push_back(b == 0 ? 1 : b);
    }
    return bytes;
}
} // namespace

TEST(CRC, CatalogueCheckValues)
{
    const char* check = "123456789";
    EXPECT_EQ(CRC64(0, check), 0x6C40DF5F0B497347ull);
    EXPECT_EQ(CRC64(0, check, 9u), 0x6C40DF5F0B497347ull);
    EXPECT_EQ(CRC64LowerCase(0, check), 0x6C40DF5F0B497347ull);
    EXPECT_EQ(CRC32(0, check, 9u), 0xCBF43926u);
}

TEST(CRC, EmptyAndNullInputs)
{
    EXPECT_EQ(CRC64(0, ""), 0u);
    EXPECT_EQ(CRC64(0, static_cast<const char*>(nullptr)), 0u);
    EXPECT_EQ(CRC64(77, static_cast<const char*>(nullptr)), 77u);
    EXPECT_EQ(CRC64LowerCase(0, static_cast<const char*>(nullptr)), 0u);
    EXPECT_EQ(CRC32(0, nullptr, 10u), 0u);
    EXPECT_EQ(CRC32(0, "", 0u), 0u);
    EXPECT_EQ(CRC32(0x1234u, "", 0u), 0x1234u);
}

TEST(CRC, LowerCaseFoldsOnlyAsciiLetters)
{
    EXPECT_EQ(CRC64LowerCase(0, "HeLLo_World"), CRC64(0, "hello_world"));
    EXPECT_NE(CRC64(0, "Hello"), CRC64(0, "hello"));
    EXPECT_EQ(CRC64LowerCase(0, "0123-_.!/"), CRC64(0, "0123-_.!/"));
    EXPECT_NE(CRC64LowerCase(0, "\xC4"), CRC64LowerCase(0, "\xE4"));
    EXPECT_EQ(CRC64LowerCase(0, "@[`{"), CRC64(0, "@[`{"));
}

TEST(CRC, ChainedCallsEqualOneCall)
{
    const char* text = "The quick brown fox jumps over the lazy dog";
    const size_t n = std::strlen(text);
    for (size_t cut = 0; cut <= n; ++cut)
    {
        EXPECT_EQ(CRC32(CRC32(0, text, static_cast<uint32_t>(cut)), text + cut, static_cast<uint32_t>(n - cut)),
                  CRC32(0, text, static_cast<uint32_t>(n)));
        EXPECT_EQ(CRC64(CRC64(0, text, static_cast<uint32_t>(cut)), text + cut, static_cast<uint32_t>(n - cut)),
                  CRC64(0, text, static_cast<uint32_t>(n)));
    }
    EXPECT_EQ(CRC32(0, text, static_cast<uint32_t>(n)), 0x414FA339u);
}

TEST(CRC, TableDrivenAgreesWithBytewiseAndBitwiseDefinitions)
{
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round)
    {
        const size_t n = rng() % (round < 1000 ? 40 : 600);
        const auto bytes = RandomBytes(rng, n, round % 2 == 0);
        const uint64_t start = (round % 3 == 0) ? 0 : (static_cast<uint64_t>(rng()) << 32 | rng());
        const uint32_t start32 = static_cast<uint32_t>(start);
        // Unaligned starts exercise the eight-byte loads at every offset.
        const size_t offset = n ? rng() % (n < 8 ? n : 8) : 0;
        const unsigned char* p = bytes.data() + offset;
        const size_t count = n - offset;

        const uint64_t folded = CRC64LowerCase_Bytewise(start, p, count);
        ASSERT_EQ(CRC64LowerCase(start, p, count), folded) << "round " << round;
        ASSERT_EQ(folded, Crc64Bitwise(start, p, count, true));
        const uint64_t plain = CRC64_Bytewise(start, p, count);
        ASSERT_EQ(CRC64(start, p, static_cast<uint32_t>(count)), plain);
        ASSERT_EQ(plain, Crc64Bitwise(start, p, count, false));
        const uint32_t crc32 = CRC32_Bytewise(start32, p, count);
        ASSERT_EQ(CRC32(start32, p, static_cast<uint32_t>(count)), crc32);
        ASSERT_EQ(crc32, p ? Crc32Bitwise(start32, p, count) : 0u); // a null buffer gives 0

        // The zero-terminated forms see the same bytes.
        std::vector<char> text(p, p + count);
        text.push_back('\0');
        ASSERT_EQ(CRC64LowerCase(start, text.data()), folded);
        ASSERT_EQ(CRC64LowerCaseConstant(text.data(), start), folded);
        ASSERT_EQ(CRC64(start, text.data()), plain);
    }
}

TEST(CRC, EveryByteValueFoldsAsTheMapSays)
{
    for (int b = 1; b < 256; ++b)
    {
        const char one[2] = {static_cast<char>(b), 0};
        const char lower = (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : static_cast<char>(b);
        const char expected[2] = {lower, 0};
        // Also inside an eight-byte block, where the folding works on whole words.
        char block[9];
        char blockExpected[9];
        for (int i = 0; i < 8; ++i)
        {
            block[i] = one[0];
            blockExpected[i] = lower;
        }
        block[8] = blockExpected[8] = 0;
        EXPECT_EQ(CRC64LowerCase(0, one), CRC64(0, expected)) << b;
        EXPECT_EQ(CRC64LowerCase(0, block), CRC64(0, blockExpected)) << b;
    }
}
