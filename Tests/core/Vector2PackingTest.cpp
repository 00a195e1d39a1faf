// Packing a Vector2 into one word relative to a range, and back.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/math/Vector2Packing.h"

namespace
{

TEST(Vector2PackingTest, PacksEachComponentAsItsPlaceInTheRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        Vector2 value, min, max;
        uint32_t packed;
    } cases[] = {
        {{0.5f, 0.25f}, {0, 0}, {1, 1}, 0x3FFF7FFFu},
        {{1, 1}, {0, 0}, {1, 1}, 0xFFFFFFFFu},
        {{0, 0}, {0, 0}, {1, 1}, 0u},
        {{3, 10}, {-1, 10}, {3, 20}, 0x0000FFFFu},
        {{5, 5}, {5, 0}, {5, 10}, 0x7FFF0000u}, // an empty range packs as 0
        {{2, -1}, {0, 0}, {1, 1}, 0x0000FFFFu}, // outside the range: clamped, no spill into y
        {{-7, 9}, {0, 0}, {1, 1}, 0xFFFF0000u},
        {{nan, 0.5f}, {0, 0}, {1, 1}, 0x7FFF0000u},
        {{0.5f, 0.5f}, {1, 1}, {0, 0}, 0u}, // reversed bounds are an empty range
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value.x << "," << c.value.y);
        EXPECT_EQ(PackInRange(c.value, c.min, c.max), c.packed);
    }
}

TEST(Vector2PackingTest, UnpacksToTheRangeAndRoundTripsWithinOneStep)
{
    const Vector2 min(-2.0f, 10.0f), max(6.0f, 12.0f);
    EXPECT_EQ(UnpackFromRange(0u, min, max), min);
    const Vector2 top = UnpackFromRange(0xFFFFFFFFu, min, max);
    EXPECT_FLOAT_EQ(top.x, max.x);
    EXPECT_FLOAT_EQ(top.y, max.y);
    for (const Vector2 value : {Vector2(-1.25f, 10.5f), Vector2(0.0f, 11.0f), Vector2(5.9f, 11.99f)})
    {
        const Vector2 back = UnpackFromRange(PackInRange(value, min, max), min, max);
        EXPECT_LE(std::fabs(back.x - value.x), (max.x - min.x) / 65535.0f * 1.01f);
        EXPECT_LE(std::fabs(back.y - value.y), (max.y - min.y) / 65535.0f * 1.01f);
        EXPECT_LE(back.x, value.x + 1e-6f); // truncation never rounds up
    }
}

} // namespace
