#include <gtest/gtest.h>

#include <cstdint>

#include "containers/ArrayCapacity.h"

TEST(ArrayCapacity, GrowthStepDoublesWithAFirstBlockAndAMinimum)
{
    struct Case
    {
        int32_t capacity;
        ArrayGrowth rule;
        int32_t step;
    };
    const Case cases[] = {
        {0, {8, 0}, 8},  {3, {8, 0}, 3},  {8, {8, 0}, 8},    {64, {8, 0}, 64},   {0, {4, 4}, 4},
        {2, {4, 4}, 4},  {5, {4, 4}, 5},  {0, {10, 10}, 10}, {7, {10, 10}, 10}, {11, {10, 10}, 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArrayGrowthStep(c.capacity, c.rule), c.step)
            << c.capacity << " " << c.rule.firstBlock << " " << c.rule.minimumStep;
}

TEST(ArrayCapacity, CapacityAfterClampsAtZeroAndRefusesOverflow)
{
    struct Case
    {
        int32_t capacity;
        int32_t delta;
        int64_t result;
    };
    const Case cases[] = {
        {8, 8, 16}, {8, -3, 5}, {8, -20, 0}, {0, 0, 0}, {INT32_MAX - 1, 1, INT32_MAX},
        {INT32_MAX, 1, -1}, {1, INT32_MAX, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArrayCapacityAfter(c.capacity, c.delta), c.result) << c.capacity << " " << c.delta;
}
