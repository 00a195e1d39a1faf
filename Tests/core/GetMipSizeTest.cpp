#include "core/math/GetMipSize.h"

#include <gtest/gtest.h>

TEST(GetMipSizeTest, HalvesPerLevelDownToOne)
{
    struct Case
    {
        int32_t width, height, level;
        int32_t outWidth, outHeight;
    };
    const Case cases[] = {
        {256, 64, 0, 256, 64}, {256, 64, 1, 128, 32}, {256, 64, 6, 4, 1}, {256, 64, 8, 1, 1}, {256, 64, 40, 1, 1},
        {5, 7, 1, 2, 3},       {5, 7, 2, 1, 1},       {3, 2, 1, 1, 1},    {1, 1, 3, 1, 1},    {100, 100, -1, 100, 100},
    };
    for (const Case& c : cases)
    {
        int32_t w = -1, h = -1;
        GetMipSize(c.width, c.height, c.level, w, h);
        EXPECT_EQ(w, c.outWidth) << c.width << "x" << c.height << " level " << c.level;
        EXPECT_EQ(h, c.outHeight) << c.width << "x" << c.height << " level " << c.level;
    }
}
