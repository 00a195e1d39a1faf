#include "core/math/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ColorTest, NewColourIsOpaqueBlack)
{
    EXPECT_EQ(Color(), Color(0, 0, 0, 1));
}

TEST(ColorTest, GammaConversions)
{
    Color c(0.5f, 0.25f, 1.0f, 0.3f);
    Color linear;
    c.LinearCopy(linear);
    EXPECT_EQ(linear, Color(std::pow(0.5f, 2.2f), std::pow(0.25f, 2.2f), 1.0f, 0.3f));
    Color inPlace = c;
    inPlace.GammaToLinear();
    EXPECT_EQ(inPlace, linear);
    inPlace.LinearToGamma();
    EXPECT_NEAR(inPlace.r, 0.5f, 1e-6f);
    EXPECT_NEAR(inPlace.g, 0.25f, 1e-6f);
    EXPECT_EQ(inPlace.a, 0.3f);
    Color pow11;
    c.PowCopy1_1(pow11);
    EXPECT_EQ(pow11, Color(std::pow(0.5f, 1.1f), std::pow(0.25f, 1.1f), 1.0f, 0.3f));
}

TEST(ColorTest, ToPackedTruncatesWithoutClamping)
{
    struct Case
    {
        Color c;
        uint32_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {Color(1, 0, 0, 1), 0xFF0000FFu},     {Color(0, 0.5f, 1, 0), 0x00FF7F00u}, // 127.5 truncates to 127
        {Color(1.5f, 0, 0, 0), 0x0000007Eu},                                       // 382 keeps its low byte
        {Color(-0.5f, 0, 0, 0), 0x00000081u},                                      // -127 in two's complement
        {Color(nan, 0, 0, 1e30f), 0u}, // out of the integer range: low byte 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.c.ToPacked(), c.expected);
}

TEST(ColorTest, ValidityDesaturationAndOverbright)
{
    EXPECT_TRUE(Color(1, 2, 3, 4).IsValid());
    EXPECT_FALSE(Color(1, std::nanf(""), 3, 4).IsValid());
    EXPECT_FALSE(Color(1, 2, 3, 1e30f).IsValid());
    EXPECT_FALSE(Color(-INFINITY, 2, 3, 4).IsValid());

    Color grey(1, 0.5f, 0, 1);
    grey.Desaturate(0.0f);
    const float l = 0.3f * 1 + 0.59f * 0.5f;
    EXPECT_EQ(grey, Color(l, l, l, 1));
    Color same(1, 0.5f, 0, 1);
    same.Desaturate(1.0f);
    EXPECT_EQ(same, Color(1, 0.5f, 0, 1));

    Color bright(2, 1, 0.5f, 3);
    bright.NormalizeOverbright();
    EXPECT_EQ(bright, Color(1, 0.5f, 0.25f, 1));
    Color blue(0.5f, 0.5f, 4, 0.5f);
    blue.NormalizeOverbright();
    EXPECT_EQ(blue, Color(0.125f, 0.125f, 1, 0.5f));
    Color normal(0.5f, 1, 0.25f, 1);
    normal.NormalizeOverbright();
    EXPECT_EQ(normal, Color(0.5f, 1, 0.25f, 1));
}

namespace
{
void LumaChroma(float r, float g, float b, float& y, float& c)
{
    y = 0.299f * r + 0.587f * g + 0.114f * b;
    const float v = (r - y) * 0.877f, u = (b - y) * 0.492f;
    const float i = 0.83867055f * v - 0.54463905f * u, q = 0.54463905f * v + 0.83867055f * u;
    c = std::sqrt(i * i + q * q);
}
} // namespace

TEST(ColorTest, LimitChromaKeepsLumaPlusChromaInRange)
{
    Color inRange(0.4f, 0.5f, 0.6f, 1);
    inRange.LimitChroma();
    EXPECT_EQ(inRange, Color(0.4f, 0.5f, 0.6f, 1));

    for (const Color& start : {Color(1, 0, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 0, 1), Color(0, 1, 1, 1)})
    {
        Color c = start;
        c.LimitChroma();
        float y, chroma;
        LumaChroma(c.r, c.g, c.b, y, chroma);
        EXPECT_GE(y + chroma, -0.2f);
        EXPECT_LE(y + chroma, 1.2f);
        EXPECT_GE(y - chroma, -0.2f - 1e-3f);
        EXPECT_TRUE(std::fabs(y + chroma - 1.199f) < 2e-3f || std::fabs(y - chroma + 0.199f) < 2e-3f);
        EXPECT_EQ(c.a, 1.0f);
    }

    // An over-bright grey has no chroma to scale: it stays as it is (no not-a-number).
    float r = 2, g = 2, b = 2;
    LimitCompositeChroma(r, g, b);
    EXPECT_EQ(r, 2.0f);
    EXPECT_EQ(g, 2.0f);
    EXPECT_EQ(b, 2.0f);
}
