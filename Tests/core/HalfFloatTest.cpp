#include "core/math/HalfFloat.h"

#include "core/MathTestUtil.h"

#include <cmath>
#include <limits>

using mathtest::Bits;
using mathtest::FromBits;

TEST(HalfFloatTest, FloatToHalf)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    const Case cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.5f, 0x3800},
        {65504.0f, 0x7BFF}, // the largest half
        {65504.5f, 0x7BFF}, // above it, the rounding decides: nearer to 65504 than to 65536
        {65508.0f, 0x7BFF},
        {65519.0f, 0x7BFF},
        {-65519.0f, 0xFBFF},
        {65520.0f, 0x7C00}, // the tie rounds to the even side, which is infinity
        {-65520.0f, 0xFC00},
        {65535.0f, 0x7C00},
        {70000.0f, 0x7C00},
        {-70000.0f, 0xFC00},
        {std::numeric_limits<float>::max(), 0x7C00},
        {INFINITY, 0x7C00},
        {std::ldexp(1.0f, -24), 0x0001}, // smallest denormal
        {std::ldexp(1.0f, -25), 0x0000}, // a tie rounds to even (zero)
        {std::ldexp(3.0f, -25), 0x0002}, // a tie rounds to even (two)
        {std::ldexp(1.0f, -14), 0x0400}, // smallest normal
        {1e-20f, 0x0000},
        {std::ldexp(1.0f, -46), 0x0000},
        {1.0f + std::ldexp(1.0f, -11), 0x3C00}, // tie between 1 and the next half: to even
        {1.0f + std::ldexp(3.0f, -11), 0x3C02}, // tie: to even, upwards
        {1.0f + std::ldexp(1.0f, -11) + std::ldexp(1.0f, -20), 0x3C01},
        {-1.0f - std::ldexp(3.0f, -11), 0xBC02}, // negative ties round like positive ones
        {std::ldexp(1023.5f, -24), 0x0400},      // the largest subnormal's tie rounds up into the normals
        {std::ldexp(2.5f, -24), 0x0002},         // subnormal tie to even (down)
        {std::ldexp(3.5f, -24), 0x0004},         // subnormal tie to even (up)
        {-std::ldexp(1.0f, -24), 0x8001},        // negative subnormal
        {-INFINITY, 0xFC00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
    EXPECT_EQ(FloatToHalf(std::numeric_limits<float>::quiet_NaN()), 0x7FFF);
    EXPECT_EQ(FloatToHalf(-std::numeric_limits<float>::quiet_NaN()), 0xFFFF);
}

TEST(HalfFloatTest, HalfToFloat)
{
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfToFloat(0x03FF), std::ldexp(1023.0f, -24));
    EXPECT_EQ(HalfToFloat(0x7C00), INFINITY);
    EXPECT_EQ(HalfToFloat(0xFC00), -INFINITY);
    EXPECT_EQ(Bits(HalfToFloat(0x8000)), 0x80000000u);
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(HalfToFloat(0x7BFF), 65504.0f);
    // Not-a-number payloads survive.
    EXPECT_EQ(Bits(HalfToFloat(0x7E01)), 0x7FC02000u);
}

TEST(HalfFloatTest, EveryHalfRoundTrips)
{
    for (uint32_t h = 0; h <= 0xFFFFu; ++h)
    {
        const uint16_t half = static_cast<uint16_t>(h);
        const float f = HalfToFloat(half);
        if (std::isnan(f))
        {
            EXPECT_EQ(FloatToHalf(f) & 0x7FFFu, 0x7FFFu);
            continue;
        }
        ASSERT_EQ(FloatToHalf(f), half) << std::hex << h;
    }
    (void)FromBits;
}
