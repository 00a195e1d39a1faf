#include "core/math/HalfFloat.h"
#include "render/materials/VertexPacking.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct ScalarCase
{
    const char* mpName;
    int32_t (*mpConvert)(float);
    float mInput;
    int32_t mExpected;
};

template <class Int, Int (*Convert)(float)>
int32_t Widened(float value)
{
    return Convert(value);
}

// Truncation after clamping; NaN is decided before any conversion.
const ScalarCase kScalarCases[] = {
    {"ToUN8 0.5", &Widened<uint8_t, &ToUN8>, 0.5f, 127},
    {"ToUN8 1", &Widened<uint8_t, &ToUN8>, 1.0f, 255},
    {"ToUN8 1.2", &Widened<uint8_t, &ToUN8>, 1.2f, 255},
    {"ToUN8 -0.1", &Widened<uint8_t, &ToUN8>, -0.1f, 0},
    {"ToUN8 NaN", &Widened<uint8_t, &ToUN8>, kNaN, 0},
    {"ToSN16 -1", &Widened<int16_t, &ToSN16>, -1.0f, -32767},
    {"ToSN16 -1.5", &Widened<int16_t, &ToSN16>, -1.5f, -32768},
    {"ToSN16 1", &Widened<int16_t, &ToSN16>, 1.0f, 32767},
    {"ToSN16 NaN", &Widened<int16_t, &ToSN16>, kNaN, -32768},
    {"ToSN16 -0.99999", &Widened<int16_t, &ToSN16>, -0.99999f, -32766},
    {"ToSN8 -1", &Widened<int8_t, &ToSN8>, -1.0f, -127},
    {"ToSN8 -inf", &Widened<int8_t, &ToSN8>, -kInf, -128},
    {"ToSN8 NaN", &Widened<int8_t, &ToSN8>, kNaN, -128},
    {"ToUN16 0.5", &Widened<uint16_t, &ToUN16>, 0.5f, 32767},
    {"ToUN16 NaN", &Widened<uint16_t, &ToUN16>, kNaN, 0},
    {"ClampToS16 -40000", &Widened<int16_t, &ClampToS16>, -40000.0f, -32768},
    {"ClampToS16 -2.9", &Widened<int16_t, &ClampToS16>, -2.9f, -2},
    {"ClampToS16 NaN", &Widened<int16_t, &ClampToS16>, kNaN, -32768},
    {"ClampToS8 200", &Widened<int8_t, &ClampToS8>, 200.0f, 127},
    {"ClampToS8 NaN", &Widened<int8_t, &ClampToS8>, kNaN, -128},
    {"ClampToU16 inf", &Widened<uint16_t, &ClampToU16>, kInf, 65535},
    {"ClampToU16 NaN", &Widened<uint16_t, &ClampToU16>, kNaN, 0},
    {"ClampToU8 254.9", &Widened<uint8_t, &ClampToU8>, 254.9f, 254},
    {"ClampToU8 -3", &Widened<uint8_t, &ClampToU8>, -3.0f, 0},
    {"ClampToU8 NaN", &Widened<uint8_t, &ClampToU8>, kNaN, 0},
    {"ClampToU8 negative NaN", &Widened<uint8_t, &ClampToU8>, -kNaN, 0},
};

TEST(VertexPackingTest, ScalarConvertersClampThenTruncate)
{
    for (const ScalarCase& c : kScalarCases)
        EXPECT_EQ(c.mpConvert(c.mInput), c.mExpected) << c.mpName;
}

TEST(VertexPackingTest, PackedFormats)
{
    // x field 1023, y field -1024 (0x400 in 11 bits), z field 0.
    EXPECT_EQ(PackSN11SN11SN10(1.0f, -1.0f, 0.0f), 0x002003FFu);
    EXPECT_EQ(PackSN11SN11SN10(0.0f, 0.0f, -1.0f), 0x200u << 22);
    EXPECT_EQ(PackSN11SN11SN10(5.0f, -5.0f, 1.0f), 0x002003FFu | (0x1FFu << 22));
    EXPECT_EQ(PackSN10x3S2(1.0f, 1.0f, 1.0f, 1.0f), 0x5FF7FDFFu);
    // -1 in every field: -511 as 10 bits (0x201), w -1 as two bits.
    EXPECT_EQ(PackSN10x3S2(-1.0f, -1.0f, -1.0f, -1.0f), 0x201u | (0x201u << 10) | (0x201u << 20) | (0x3u << 30));
    // NaN is taken as the lowest value, as the signed converters take it.
    EXPECT_EQ(PackSN11SN11SN10(kNaN, 0.0f, 0.0f), 0x400u);
    EXPECT_EQ(PackSN10x3S2(0.0f, 0.0f, kNaN, kNaN), (0x201u << 20) | (0x3u << 30));
}

TEST(VertexPackingTest, ElementsTakeTheirFormatsLayout)
{
    const float v[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    unsigned char bytes[20];

    std::memset(bytes, 0xEE, sizeof(bytes));
    ConvertToVertexFormat(bytes, v, eGFXPlatformFormat_UN8x4_BGRA);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 5), (std::vector<unsigned char>{0, 0, 255, 255, 0xEE}));

    std::memset(bytes, 0xEE, sizeof(bytes));
    ConvertToVertexFormat(bytes, v, eGFXPlatformFormat_UN8x4);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 4), (std::vector<unsigned char>{255, 0, 0, 255}));

    const float f[4] = {1.5f, -2.0f, 3.0f, 4.0f};
    std::memset(bytes, 0xEE, sizeof(bytes));
    ConvertToVertexFormat(bytes, f, eGFXPlatformFormat_F32x2);
    float back[2];
    std::memcpy(back, bytes, 8);
    EXPECT_EQ(back[0], 1.5f);
    EXPECT_EQ(back[1], -2.0f);
    for (int i = 8; i < 20; ++i)
        EXPECT_EQ(bytes[i], 0xEE) << i;

    std::memset(bytes, 0xEE, sizeof(bytes));
    ConvertToVertexFormat(bytes, f, eGFXPlatformFormat_F16x4);
    uint16_t halves[4];
    std::memcpy(halves, bytes, 8);
    EXPECT_EQ(halves[0], FloatToHalf(1.5f));
    EXPECT_EQ(halves[3], FloatToHalf(4.0f));
    EXPECT_EQ(bytes[8], 0xEE);

    const float s[4] = {-1.0f, 1.0f, 0.5f, -2.0f};
    std::memset(bytes, 0xEE, sizeof(bytes));
    ConvertToVertexFormat(bytes, s, eGFXPlatformFormat_SN16x4);
    int16_t shorts[4];
    std::memcpy(shorts, bytes, 8);
    EXPECT_EQ(shorts[0], -32767);
    EXPECT_EQ(shorts[1], 32767);
    EXPECT_EQ(shorts[2], 16383);
    EXPECT_EQ(shorts[3], -32768);

    std::memset(bytes, 0xEE, sizeof(bytes));
    ConvertToVertexFormat(bytes, v, eGFXPlatformFormat_SN11_SN11_SN10);
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    EXPECT_EQ(word, PackSN11SN11SN10(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(bytes[4], 0xEE);

    // Formats without a conversion write nothing.
    for (GFXPlatformFormat none : {eGFXPlatformFormat_None, eGFXPlatformFormat_U32, eGFXPlatformFormat_S32x4,
                                   eGFXPlatformFormat_UN16, eGFXPlatformFormat_SN8x2, eGFXPlatformFormat_U8})
    {
        std::memset(bytes, 0xEE, sizeof(bytes));
        ConvertToVertexFormat(bytes, f, none);
        for (unsigned char b : bytes)
            EXPECT_EQ(b, 0xEE) << none;
    }
}

// Half components are rounded to nearest even: just above the largest half stays finite, the tie at
// 65520 becomes infinity, not-a-number stays not-a-number.
TEST(VertexPackingTest, HalfComponentsRoundToNearestEven)
{
    const float f[4] = {65519.0f, -65520.0f, 1.0f, kNaN};
    unsigned char bytes[8];
    ConvertToVertexFormat(bytes, f, eGFXPlatformFormat_F16x4);
    uint16_t halves[4];
    std::memcpy(halves, bytes, sizeof(halves));
    EXPECT_EQ(halves[0], 0x7BFF);
    EXPECT_EQ(halves[1], 0xFC00);
    EXPECT_EQ(halves[2], 0x3C00);
    EXPECT_EQ(halves[3] & 0x7C00, 0x7C00);
    EXPECT_NE(halves[3] & 0x03FF, 0);
}

TEST(VertexPackingTest, StridedConversionWritesEachElementAtItsPlace)
{
    const float sources[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}};
    std::vector<unsigned char> bytes(3 * 12 + 4, 0xEE);
    ConvertToVertexFormatStrided(bytes.data(), &sources[0][0], 3, eGFXPlatformFormat_UN8x4, 12, 4);
    for (uint32_t i = 0; i < 3; ++i)
    {
        const unsigned char* element = bytes.data() + 4 + i * 12;
        for (uint32_t c = 0; c < 4; ++c)
            EXPECT_EQ(element[c], sources[i][c] == 1 ? 255 : 0) << i << " " << c;
        EXPECT_EQ(element[4], 0xEE);
    }
    EXPECT_EQ(bytes[0], 0xEE);
}

// Elements packed back to back (stride = element size) give the bytes of converting each alone.
TEST(VertexPackingTest, PackedRunsMatchElementByElement)
{
    const float kNaNValue = std::numeric_limits<float>::quiet_NaN();
    const float sources[3][4] = {
        {1.2f, -0.5f, 0.5f, kNaNValue}, {-1.5f, 0.25f, 1.0f, 0.0f}, {0.75f, -1.0f, 2.0f, -0.1f}};
    const struct
    {
        GFXPlatformFormat format;
        uint32_t size;
    } formats[] = {{eGFXPlatformFormat_UN8x4, 4}, {eGFXPlatformFormat_SN16x4, 8},     {eGFXPlatformFormat_F16x4, 8},
                   {eGFXPlatformFormat_S8x4, 4},  {eGFXPlatformFormat_UN8x4_BGRA, 4}, {eGFXPlatformFormat_F32x3, 12}};
    for (const auto& f : formats)
    {
        std::vector<unsigned char> run(3 * f.size + 4, 0xEE), single(3 * f.size + 4, 0xEE);
        ConvertToVertexFormatStrided(run.data(), &sources[0][0], 3, f.format, f.size, 0);
        for (uint32_t i = 0; i < 3; ++i)
            ConvertToVertexFormat(single.data() + i * f.size, sources[i], f.format);
        EXPECT_EQ(run, single) << f.format;
        EXPECT_EQ(run[3 * f.size], 0xEE) << f.format;
    }
}

TEST(VertexPackingTest, EndianTypesAndSwaps)
{
    EXPECT_EQ(GetPlatformEndianType(4), 2);
    for (int32_t bigEndian : {3, 5, 13})
        EXPECT_EQ(GetPlatformEndianType(bigEndian), 1);
    for (int32_t little : {0, 1, 2, 6, 14})
        EXPECT_EQ(GetPlatformEndianType(little), 0);

    unsigned char four[4] = {1, 2, 3, 4};
    SwapVertexElementEndian(four, 4, 0, 1);
    EXPECT_EQ(std::vector<unsigned char>(four, four + 4), (std::vector<unsigned char>{1, 2, 3, 4}));
    SwapVertexElementEndian(four, 4, 0, 2);
    EXPECT_EQ(std::vector<unsigned char>(four, four + 4), (std::vector<unsigned char>{4, 3, 2, 1}));

    unsigned char shorts[6] = {1, 2, 3, 4, 5, 6};
    SwapVertexElementEndian(shorts, 2, 1, 1);
    EXPECT_EQ(std::vector<unsigned char>(shorts, shorts + 6), (std::vector<unsigned char>{2, 1, 4, 3, 5, 6}));

    unsigned char words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SwapVertexElementEndian(words, 2, 2, 1);
    EXPECT_EQ(std::vector<unsigned char>(words, words + 8), (std::vector<unsigned char>{4, 3, 2, 1, 8, 7, 6, 5}));
    SwapVertexElementEndian(words, 4, 3, 1);
    EXPECT_EQ(std::vector<unsigned char>(words, words + 8), (std::vector<unsigned char>{1, 2, 3, 4, 8, 7, 6, 5}));
}

} // namespace
