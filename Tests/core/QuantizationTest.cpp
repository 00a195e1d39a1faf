#include "core/math/Quantization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(QuantizationTest, QuantizeFloat)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float belowOne = std::nextafter(1.0f, 0.0f);
    struct Case
    {
        float value;
        uint32_t bits;
        float min, max;
        uint32_t code;
    };
    const Case cases[] = {
        {1.0f, 8, 0, 1, 255},
        {belowOne, 8, 0, 1, 254}, // truncation: only max reaches the top code
        {0.0f, 8, 0, 1, 0},
        {0.5f, 8, 0, 1, 127},
        {5.0f, 8, 0, 1, 255}, // clamped
        {-5.0f, 8, 0, 1, 0},
        {nan, 8, 0, 1, 0},
        {1e31f, 8, 0, 1e32f, 0}, // magnitude 1e30 or more
        {INFINITY, 8, 0, 1, 0},
        {0.7f, 8, 3, 3, 0},     // empty range
        {0.0f, 10, 1, -1, 511}, // swapped bounds
        {1.0f, 31, 0, 1, 2147483647u},
        {1.0f, 0, 0, 1, 0}, // bit counts outside 1..31
        {1.0f, 32, 0, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuantizeFloat(c.value, c.bits, c.min, c.max), c.code) << c.value << " " << c.bits;
}

TEST(QuantizationTest, DequantizeFloat)
{
    EXPECT_EQ(DequantizeFloat(1023, 10, 1, -1), 1.0f);
    EXPECT_EQ(DequantizeFloat(0, 10, 1, -1), -1.0f);
    EXPECT_EQ(DequantizeFloat(255, 8, 0, 1), 1.0f);
    EXPECT_EQ(DequantizeFloat(0x1FF, 8, 0, 1), 1.0f); // only the low bits count
    EXPECT_EQ(DequantizeFloat(51, 8, 0, 1), 51.0f * 1.0f / 255.0f);
    // Round trip within one step over a signed range, as packed vectors use.
    for (float v = -2.0f; v <= 2.0f; v += 0.0625f)
    {
        const uint32_t code = QuantizeFloat(v, 10, -2.0f, 2.0f);
        EXPECT_LE(code, 1023u);
        EXPECT_NEAR(DequantizeFloat(code, 10, -2.0f, 2.0f), v, 4.0f / 1023.0f);
    }
}

TEST(QuantizationTest, FixedToFloat)
{
    struct Case
    {
        int32_t v;
        uint32_t bits;
        float expected;
    };
    const Case cases[] = {
        {0x0180, 8, 1.5f},
        {0xFE80, 8, -1.5f},
        {0x8000, 15, -1.0f},
        {0x7FFF, 15, 32767.0f / 32768.0f},
        {0x0001, 16, 1.0f / 65536.0f},
        {0x1234, 0, 4660.0f},
        {0xFFFF, 0, -1.0f},
        {0x12345, 8, 0x2345 / 256.0f}, // only the low 16 bits
        {0x0100, 17, 0.0f},            // too many fraction bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixedToFloat(c.v, c.bits), c.expected) << std::hex << c.v << " " << c.bits;
}
