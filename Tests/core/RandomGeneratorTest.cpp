#include "core/math/RandomGenerator.h"

#include <gtest/gtest.h>

TEST(RandomGeneratorTest, DefaultStateProducesThePublishedXorshift128Sequence)
{
    RandomGenerator random;
    EXPECT_EQ(random.x, 123456789u);
    EXPECT_EQ(random.y, 362436069u);
    EXPECT_EQ(random.z, 521288629u);
    EXPECT_EQ(random.w, 88675123u);
    const uint32_t expected[] = {3701687786u, 458299110u, 2500872618u, 3633119408u, 516391518u};
    for (uint32_t value : expected)
        EXPECT_EQ(random.Next(), value);
}

TEST(RandomGeneratorTest, SeedDerivesZeroWordsFromTheFirst)
{
    struct Case
    {
        uint32_t a, b, c, d;
        uint32_t x, y, z, w;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1, 1, 1},
        {2, 0, 0, 0, 2, 4, 8, 16},
        {3, 5, 0, 0, 3, 5, 15, 45},
        {7, 8, 9, 10, 7, 8, 9, 10},
        {0x10000u, 0, 0, 0, 0x10000u, 0, 0, 0},                 // 2^32 wraps to 0
        {0xFFFFFFFFu, 0, 0, 0, 0xFFFFFFFFu, 1, 0xFFFFFFFFu, 1}, // (-1)^2 = 1 modulo 2^32
    };
    for (const Case& c : cases)
    {
        RandomGenerator seeded;
        seeded.Seed(c.a, c.b, c.c, c.d);
        EXPECT_EQ(seeded.x, c.x);
        EXPECT_EQ(seeded.y, c.y);
        EXPECT_EQ(seeded.z, c.z);
        EXPECT_EQ(seeded.w, c.w);
        const RandomGenerator constructed(c.a, c.b, c.c, c.d);
        EXPECT_EQ(constructed.w, c.w);
        EXPECT_EQ(constructed.y, c.y);
    }
}

TEST(RandomGeneratorTest, CopiesContinueTheSameSequence)
{
    RandomGenerator a(42, 0, 0, 0);
    a.Next();
    RandomGenerator b = a;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.Next(), b.Next());
}
