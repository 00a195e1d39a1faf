// The spherical-harmonic helpers: the basis weights, adding a light, the wrap factor and pulling
// the dominant light back out of a set.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scene/light/SHLighting.h"

namespace
{
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

struct SHSet
{
    float f[kSHFloatCount] = {};
    float At(int coefficient, int channel) const { return f[coefficient * kSHChannelCount + channel]; }
};
} // namespace

TEST(SHLightingTest, AWhiteLightAlongZRoundTripsThroughTheSet)
{
    SHSet sh;
    AddDirectionalLightToSH(sh.f, Vector3(0.0f, 0.0f, 1.0f), kWhite, 0.0f);
    const float expected[kSHCoefficientCount] = {0.235294f, 0, 0.470588f, 0, 0, 0, 0.147059f, 0, 0};
    for (int i = 0; i < kSHCoefficientCount; ++i)
        for (int c = 0; c < kSHChannelCount; ++c)
            EXPECT_NEAR(sh.At(i, c), expected[i], 1e-6f) << i << " " << c;
    // The constant weight is the float written to nine digits, one unit off the nearest of 4/17.
    EXPECT_EQ(sh.At(0, 0), 0.235294104f);
    EXPECT_NE(sh.At(0, 0), 4.0f / 17.0f);

    Vector3 direction;
    float color[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    ExtractSHDominantLight(sh.f, direction, color);
    EXPECT_EQ(direction, Vector3(0.0f, 0.0f, 1.0f));
    for (int c = 0; c < kSHChannelCount; ++c)
        EXPECT_NEAR(color[c], 0.260641f, 1e-6f) << c;
}

TEST(SHLightingTest, ExtractionNormalisesTheBandOneDirection)
{
    SHSet sh;
    const Vector3 along(0.6f, -0.8f, 0.0f);
    const float reddish[4] = {2.0f, 0.5f, 0.25f, 1.0f};
    AddDirectionalLightToSH(sh.f, along, reddish, 0.0f);
    AddDirectionalLightToSH(sh.f, along, reddish, 0.0f); // twice as bright, same direction

    Vector3 direction;
    float color[4];
    ExtractSHDominantLight(sh.f, direction, color);
    EXPECT_NEAR(direction.x, 0.6f, 1e-6f);
    EXPECT_NEAR(direction.y, -0.8f, 1e-6f);
    EXPECT_EQ(direction.z, 0.0f);

    // The colour is the set evaluated in that direction (w = 0), scaled.
    float basis[kSHCoefficientCount] = {};
    EvaluateSHBasis(basis, direction, 1.0f, 0.0f);
    for (int c = 0; c < kSHChannelCount; ++c)
    {
        float sum = 0.0f;
        for (int i = 0; i < kSHCoefficientCount; ++i)
            sum += basis[i] * sh.At(i, c);
        EXPECT_FLOAT_EQ(color[c], sum * 0.873337567f) << c;
    }
}

TEST(SHLightingTest, AnEmptySetGivesForwardAndNoColour)
{
    SHSet sh;
    // Only the alpha channel and the band-2 terms are set: the luminance ignores alpha, so the
    // direction is still zero.
    for (int i = 0; i < kSHCoefficientCount; ++i)
        sh.f[i * kSHChannelCount + 3] = 5.0f;
    sh.f[6 * kSHChannelCount] = 1.0f;
    Vector3 direction(3.0f, 3.0f, 3.0f);
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ExtractSHDominantLight(sh.f, direction, color);
    EXPECT_EQ(direction, Vector3(0.0f, 0.0f, 1.0f));
    for (float channel : color)
        EXPECT_EQ(channel, 0.0f);
}

TEST(SHLightingTest, WrapScalesTheBands)
{
    struct Case
    {
        float wrap;
        float band0, band1, band2;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 2.0f / 3.0f, 0.25f}, {1.0f, 1.5f, 0.5f, 0.0f}, {0.5f, 1.25f, 7.0f / 12.0f, 0.125f}};
    const Vector3 d(0.48f, 0.6f, 0.64f); // unit length
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.wrap);
        float basis[kSHCoefficientCount];
        for (float& b : basis)
            b = 1.0f; // the basis is added to what is there
        EvaluateSHBasis(basis, d, 2.0f, c.wrap);
        const float k0 = 0.235294104f, k1 = 0.705882311f, k2 = 3.52941179f, k6 = 0.294117659f, k8 = 0.882352948f;
        EXPECT_NEAR(basis[0] - 1.0f, 2.0f * k0 * c.band0, 1e-6f);
        EXPECT_NEAR(basis[1] - 1.0f, 2.0f * k1 * c.band1 * d.y, 1e-6f);
        EXPECT_NEAR(basis[2] - 1.0f, 2.0f * k1 * c.band1 * d.z, 1e-6f);
        EXPECT_NEAR(basis[3] - 1.0f, 2.0f * k1 * c.band1 * d.x, 1e-6f);
        EXPECT_NEAR(basis[4] - 1.0f, 2.0f * k2 * c.band2 * d.x * d.y, 1e-6f);
        EXPECT_NEAR(basis[5] - 1.0f, 2.0f * k2 * c.band2 * d.y * d.z, 1e-6f);
        EXPECT_NEAR(basis[6] - 1.0f, 2.0f * k6 * c.band2 * (3.0f * d.z * d.z - 1.0f), 1e-6f);
        EXPECT_NEAR(basis[7] - 1.0f, 2.0f * k2 * c.band2 * d.x * d.z, 1e-6f);
        EXPECT_NEAR(basis[8] - 1.0f, 2.0f * k8 * c.band2 * (d.x * d.x - d.y * d.y), 1e-6f);
    }
}

TEST(SHLightingTest, FullWrapLeavesBandTwoAlone)
{
    SHSet sh;
    for (int i = 0; i < kSHFloatCount; ++i)
        sh.f[i] = 0.125f * static_cast<float>(i);
    SHSet before = sh;
    const float color[4] = {0.5f, 1.5f, -2.0f, 3.0f};
    AddDirectionalLightToSH(sh.f, Vector3(0.48f, 0.6f, 0.64f), color, 1.0f);
    EXPECT_EQ(
        std::memcmp(sh.f + 4 * kSHChannelCount, before.f + 4 * kSHChannelCount, 5 * kSHChannelCount * sizeof(float)),
        0);
    // Band 0 moved by 1.5 K0 times each channel, alpha included.
    for (int c = 0; c < kSHChannelCount; ++c)
        EXPECT_NEAR(sh.At(0, c) - before.At(0, c), 1.5f * 0.235294104f * color[c], 1e-6f) << c;
}
