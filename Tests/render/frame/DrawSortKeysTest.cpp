// The sort keys of draw and dispatch records: the documented values, the clamps of every field, the
// program keys' identity fields and the priority read back from a key.

#include "render/frame/DrawSortKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
constexpr uint64_t kBiasedZeroPriority = uint64_t{0x8000} << 46;

TEST(DrawSortKeysTest, DocumentedKeys)
{
    EXPECT_EQ(MakeDrawSortKey(0, 0, 0, 0.0f), 0x20003FF000000000ull);
    EXPECT_EQ(MakeDrawSortKey(0, 0, 0, 200.0f), 0x2000000000000000ull);
    EXPECT_EQ(MakeDepthSortKey(100.0f), 0x00001FF000000000ull);
    EXPECT_EQ(MakeDrawSortKeyNoDepth(0, 0, 0), 0x20003FF000000000ull);
}

TEST(DrawSortKeysTest, FieldsClampAsTheyPack)
{
    struct Case
    {
        int32_t layer, priority, order;
        float distance;
        int32_t sameLayer, samePriority, sameOrder;
        float sameDistance;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0, 0, 0, -5.0f, 0, 0, 0, 0.0f},        {0, 0, 0, nan, 0, 0, 0, 0.0f},
        {0, 0, 0, 1000.0f, 0, 0, 0, 200.0f},    {0, -40000, 0, 1.0f, 0, -32768, 0, 1.0f},
        {0, 40000, 0, 1.0f, 0, 32767, 0, 1.0f}, {0, 0, -5, 1.0f, 0, 0, 0, 1.0f},
        {0, 0, 5000, 1.0f, 0, 0, 1023, 1.0f},   {4, 0, 0, 1.0f, 0, 0, 0, 1.0f},
        {5, 0, 0, 1.0f, 1, 0, 0, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeDrawSortKey(c.layer, c.priority, c.order, c.distance),
                  MakeDrawSortKey(c.sameLayer, c.samePriority, c.sameOrder, c.sameDistance))
            << c.layer << " " << c.priority << " " << c.order << " " << c.distance;
    EXPECT_EQ(MakeDrawSortKey(0, -40000, 0, 200.0f), 0ull) << "biased priority 0";
    EXPECT_EQ(MakeDrawSortKey(0, 40000, 0, 200.0f), uint64_t{0xFFFF} << 46);
    EXPECT_EQ(MakeDrawSortKey(0, 0, 5000, 200.0f), kBiasedZeroPriority | (uint64_t{1023} << 26));
    EXPECT_EQ(MakeDrawSortKey(1, 0, 0, 200.0f), (uint64_t{1} << 62) | kBiasedZeroPriority);
    EXPECT_EQ(MakeDepthSortKey(nan), 0ull);
}

TEST(DrawSortKeysTest, AscendingOrderPutsFarBeforeNearAndHigherLayersLater)
{
    EXPECT_LT(MakeDrawSortKey(0, 0, 0, 150.0f), MakeDrawSortKey(0, 0, 0, 10.0f));
    EXPECT_LT(MakeDrawSortKey(0, 0, 1, 10.0f), MakeDrawSortKey(0, 0, 2, 10.0f));
    EXPECT_LT(MakeDrawSortKey(0, 5, 0, 0.0f), MakeDrawSortKey(0, 6, 0, 200.0f));
    EXPECT_LT(MakeDrawSortKey(0, 32767, 0, 0.0f), MakeDrawSortKey(1, -32768, 0, 200.0f));
    EXPECT_LT(MakeDepthSortKey(10.0f), MakeDepthSortKey(150.0f));
}

TEST(DrawSortKeysTest, PriorityReadsBackFromEveryKeyKind)
{
    for (int32_t priority : {-32768, -1000, -1, 0, 1, 77, 32767})
    {
        EXPECT_EQ(GetSortKeyPriority(MakeDrawSortKey(2, priority, 9, 33.0f)), priority);
        EXPECT_EQ(GetSortKeyPriority(MakeDrawSortKeyNoDepth(1, priority, 3)), priority);
        EXPECT_EQ(GetSortKeyPriority(MakeProgramSortKey(1, priority, 80.0f, ~0ull, ~0ull)), priority);
    }
}

TEST(DrawSortKeysTest, ProgramKeyTakesBitsEightToTwentyFiveOfEachId)
{
    const uint64_t key = MakeProgramSortKey(1, 0, 0.0f, 0x12345600u, 0xABCDEF00u);
    EXPECT_EQ(key, (uint64_t{1} << 62) | kBiasedZeroPriority | (uint64_t{0x23456} << 18) | 0x3CDEFu);
    // Depth 200 gives the twelve-bit depth 4095, its two low bits cleared for the program id.
    EXPECT_EQ(MakeProgramSortKey(0, 0, 200.0f, 0, 0), kBiasedZeroPriority | (uint64_t{4092} << 34));
    EXPECT_EQ(MakeProgramSortKey(0, 0, 0.0f, 0xFF, 0xFF), kBiasedZeroPriority) << "bits 0-7 do not enter";
}

TEST(DrawSortKeysTest, FlaggedProgramKeyKeepsItsUpperFieldsWhateverTheId)
{
    const uint64_t wide = MakeProgramSortKeyFlags(false, 5, true, 0.0f, ~0ull);
    EXPECT_EQ(GetSortKeyPriority(wide), 5) << "only 34 bits of the id are taken";
    EXPECT_EQ(wide >> 62, 0u);
    EXPECT_EQ(wide & ((uint64_t{1} << 34) - 1), (uint64_t{1} << 34) - 1);
    EXPECT_EQ(MakeProgramSortKeyFlags(true, 0, false, 0.0f, 7), (uint64_t{3} << 62) | kBiasedZeroPriority | 7u);
    // "first" records come after every other, not-normal ones after normal ones.
    EXPECT_LT(MakeProgramSortKeyFlags(false, 100, false, 0.0f, 0), MakeProgramSortKeyFlags(true, -100, true, 0.0f, 0));
    EXPECT_LT(MakeProgramSortKeyFlags(false, 100, true, 0.0f, 0), MakeProgramSortKeyFlags(false, -100, false, 0.0f, 0));
}

} // namespace
