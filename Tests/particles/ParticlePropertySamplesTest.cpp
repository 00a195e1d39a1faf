// Sampling the baked property curves: blends between neighbours, and positions outside the samples.

#include <gtest/gtest.h>

#include <cmath>

#include "particles/ParticleProperties.h"

namespace
{

ParticlePropertySamples RampSamples(int32_t count)
{
    ParticlePropertySamples samples;
    for (int32_t i = 0; i < count; ++i)
    {
        ParticlePropertySample sample;
        for (int v = 0; v < 12; ++v)
            sample.mValues[v] = static_cast<float>(10 * i + v);
        samples.mSamples.push_back(sample);
    }
    return samples;
}

TEST(ParticlePropertySamplesTest, PositionsBlendNeighboursAndStayInsideTheSamples)
{
    const ParticlePropertySamples samples = RampSamples(3);
    struct Case
    {
        float t;
        float expectedFirstValue;
    };
    const Case cases[] = {
        {0.0f, 0.0f},  {0.5f, 5.0f},          {1.25f, 12.5f},    {2.0f, 20.0f},     {2.5f, 20.0f},   {7.0f, 20.0f},
        {-3.0f, 0.0f}, {std::nanf(""), 0.0f}, {INFINITY, 20.0f}, {-INFINITY, 0.0f}, {3.0e9f, 20.0f},
    };
    for (const Case& c : cases)
    {
        float out[12];
        samples.Sample(out, c.t);
        EXPECT_FLOAT_EQ(out[0], c.expectedFirstValue) << c.t;
        EXPECT_FLOAT_EQ(out[11], c.expectedFirstValue + 11.0f) << c.t;
    }
}

TEST(ParticlePropertySamplesTest, NoSamplesGiveTheIdentitySample)
{
    const ParticlePropertySamples none;
    float out[12];
    for (float& value : out)
        value = 7.0f;
    none.Sample(out, 0.5f);
    const float identity[12] = {0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out[i], identity[i]) << i;
}

TEST(ParticlePropertySamplesTest, OneSampleIsReadAtEveryPosition)
{
    const ParticlePropertySamples one = RampSamples(1);
    for (float t : {0.0f, 0.5f, 1.0f, 100.0f})
    {
        float out[12];
        one.Sample(out, t);
        EXPECT_EQ(out[3], 3.0f) << t;
    }
}

} // namespace
