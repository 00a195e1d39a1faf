#include "app/platform/PlatformNames.h"

#include <gtest/gtest.h>

namespace
{

TEST(PlatformNames, EveryIdRoundTripsThroughItsName)
{
    const char* const names[] = {"None",    "All",  "PC",    "Wii", "Xbox",  "PS3",  "Mac",  "iPhone",
                                 "Android", "Vita", "Linux", "PS4", "XBOne", "WiiU", "Win10"};
    static_assert(sizeof(names) / sizeof(names[0]) == Platform::kPlatformCount);
    for (int32_t id = 0; id < Platform::kPlatformCount; ++id)
    {
        EXPECT_STREQ(Platform::GetPlatformName(id), names[id]);
        EXPECT_EQ(Platform::GetPlatformFromName(String(names[id])), id);
    }
}

TEST(PlatformNames, LookupsOutsideTheTable)
{
    const struct
    {
        int32_t id;
        const char* name;
    } ids[] = {{15, "Unknown"}, {-1, "Unknown"}, {1000, "Unknown"}, {14, "Win10"}};
    for (const auto& c : ids)
        EXPECT_STREQ(Platform::GetPlatformName(c.id), c.name) << c.id;

    const struct
    {
        const char* name;
        int32_t id;
    } names[] = {{"pc", 2}, {"PC", 2}, {"xbone", 12}, {"Dreamcast", 0}, {"", 0}, {"PC ", 0}};
    for (const auto& c : names)
        EXPECT_EQ(Platform::GetPlatformFromName(String(c.name)), c.id) << c.name;
    EXPECT_EQ(GetPlatformType(), 2);
}

TEST(PlatformNames, BigEndianPlatforms)
{
    for (int32_t id = -1; id <= Platform::kPlatformCount; ++id)
        EXPECT_EQ(Platform::IsBigEndianPlatform(id), id == 3 || id == 4 || id == 5 || id == 13) << id;
}

} // namespace
