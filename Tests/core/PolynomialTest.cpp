#include "core/math/Polynomial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST(PolynomialTest, SolveQuadratic)
{
    struct Case
    {
        float a, b, c;
        bool solved;
        float low, high;
    };
    const Case cases[] = {
        {1, 0, -4, true, -2, 2}, {1, -3, 2, true, 1, 2},
        {2, 4, -6, true, -3, 1}, {1, 1e4f, 1, true, -1e4f, -1e-4f}, // the stable form keeps the small root accurate
        {1, 2, 1, false, 0, 0},                                     // a double root counts as none
        {1, 0, 4, false, 0, 0},  {0, 2, -4, false, 0, 0},           // not a quadratic
    };
    for (const Case& c : cases)
    {
        float r1 = 99, r2 = 99;
        EXPECT_EQ(SolveQuadratic(c.a, c.b, c.c, r1, r2), c.solved);
        if (c.solved)
        {
            EXPECT_NEAR(std::min(r1, r2), c.low, 1e-5f * std::fabs(c.low));
            EXPECT_NEAR(std::max(r1, r2), c.high, 1e-5f * std::fabs(c.high));
        }
        else
        {
            EXPECT_EQ(r1, 99.0f); // nothing written
            EXPECT_EQ(r2, 99.0f);
        }
    }
}

TEST(PolynomialTest, SolveCubic)
{
    struct Case
    {
        float a0, a1, a2, a3;
        int count;
        float roots[3];
    };
    const Case cases[] = {
        {6, -7, 0, 1, 3, {2, 1, -3}},                                        // x^3 - 7x + 6, largest first
        {2, -3, 0, 1, 2, {-2, 1, 0}},                                        // (x - 1)^2 (x + 2)
        {1, 1, 0, 1, 1, {-0.6823278f, 0, 0}}, {-6, 11, -6, 1, 3, {3, 2, 1}}, // (x - 1)(x - 2)(x - 3), shifted by A/3
        {-8, 12, -6, 1, 1, {2, 0, 0}},                                       // (x - 2)^3: a triple root
        {12, -14, 0, 2, 3, {2, 1, -3}},                                      // scaled by 2
        {5, 1, 1, 0, 0, {0, 0, 0}},                                          // not a cubic
    };
    for (const Case& c : cases)
    {
        float r[3] = {99, 99, 99};
        EXPECT_EQ(SolveCubic(c.a0, c.a1, c.a2, c.a3, r[0], r[1], r[2]), c.count);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(r[i], c.roots[i], 1e-4f) << "root " << i << " of " << c.a0 << "," << c.a1;
    }
}
