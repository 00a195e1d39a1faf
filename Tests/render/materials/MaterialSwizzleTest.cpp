#include "render/materials/MaterialSwizzle.h"

#include <gtest/gtest.h>

namespace
{

constexpr MaterialSwizzleComponent kSwzN = eMaterialSwizzle_None;
constexpr MaterialSwizzleComponent kSwzX = eMaterialSwizzle_X;
constexpr MaterialSwizzleComponent kSwzY = eMaterialSwizzle_Y;
constexpr MaterialSwizzleComponent kSwzZ = eMaterialSwizzle_Z;
constexpr MaterialSwizzleComponent kSwzW = eMaterialSwizzle_W;
constexpr MaterialSwizzleComponent kSwz0 = eMaterialSwizzle_Zero;
constexpr MaterialSwizzleComponent kSwz1 = eMaterialSwizzle_One;
constexpr MaterialSwizzleComponent kSwzBad = static_cast<MaterialSwizzleComponent>(9);

struct SwizzleCase
{
    MaterialSwizzle swizzle;
    int32_t valueType;
    int32_t highest;
};

TEST(MaterialSwizzleTest, ValueTypeAndHighestComponentStopAtTheFirstNone)
{
    const SwizzleCase cases[] = {
        {{{kSwzZ, kSwzX, kSwzN, kSwzW}}, 1, 2},   {{{kSwzN, kSwzW, kSwzW, kSwzW}}, -1, -1},
        {{{kSwzX, kSwzY, kSwzZ, kSwzW}}, 3, 3},   {{{kSwzW, kSwzX, kSwzN, kSwzN}}, 1, 3},
        {{{kSwz1, kSwz0, kSwzN, kSwzN}}, 1, -1},  {{{kSwz0, kSwzY, kSwz1, kSwzN}}, 2, 1},
        {{{kSwzBad, kSwzX, kSwzN, kSwzN}}, 1, 0},
    };
    for (const SwizzleCase& c : cases)
    {
        EXPECT_EQ(GetSwizzleValueType(c.swizzle), c.valueType) << c.swizzle.mComponent[0];
        EXPECT_EQ(GetSwizzleHighestComponent(c.swizzle), c.highest) << c.swizzle.mComponent[0];
    }
}

TEST(MaterialSwizzleTest, ConstantsAreWrittenUpToTheFirstNone)
{
    float out[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    EXPECT_EQ(GetSwizzleConstant(out, {{kSwz1, kSwz0, kSwzN, kSwzN}}), 1);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 7.0f);

    float mixed[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    EXPECT_EQ(GetSwizzleConstant(mixed, {{kSwz1, kSwzX, kSwzN, kSwzN}}), -1);
    EXPECT_EQ(GetSwizzleConstant(mixed, {{kSwzBad, kSwzN, kSwzN, kSwzN}}), -1);

    float empty[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    EXPECT_EQ(GetSwizzleConstant(empty, {{kSwzN, kSwzN, kSwzN, kSwzN}}), 0);
    EXPECT_EQ(empty[0], 0.0f);
    EXPECT_EQ(empty[1], 7.0f);

    float full[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    EXPECT_EQ(GetSwizzleConstant(full, {{kSwz0, kSwz1, kSwz1, kSwz0}}), 3);
    EXPECT_EQ(full[0], 0.0f);
    EXPECT_EQ(full[2], 1.0f);
    EXPECT_EQ(full[3], 0.0f);

    // A None ends the walk even when constants follow it.
    float cut[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    EXPECT_EQ(GetSwizzleConstant(cut, {{kSwz0, kSwzN, kSwz1, kSwzX}}), 0);
    EXPECT_EQ(cut[0], 0.0f);
    EXPECT_EQ(cut[2], 7.0f);
}

TEST(MaterialSwizzleTest, DefaultSwizzlesAreIdentities)
{
    const MaterialSwizzle expected[] = {
        {{kSwzX, kSwzN, kSwzN, kSwzN}},
        {{kSwzX, kSwzY, kSwzN, kSwzN}},
        {{kSwzX, kSwzY, kSwzZ, kSwzN}},
        {{kSwzX, kSwzY, kSwzZ, kSwzW}},
    };
    for (int32_t type = -1; type <= 5; ++type)
    {
        const MaterialSwizzle swizzle = GetDefaultSwizzle(type);
        for (int32_t i = 0; i < 4; ++i)
        {
            const MaterialSwizzleComponent want = type >= 0 && type <= 3 ? expected[type].mComponent[i] : kSwzN;
            EXPECT_EQ(swizzle.mComponent[i], want) << type << " " << i;
        }
        if (type >= 0 && type <= 3)
        {
            EXPECT_EQ(GetSwizzleValueType(swizzle), type);
        }
    }
}

TEST(MaterialSwizzleTest, ComponentsAreValidForWideEnoughValueTypes)
{
    // Rows: None, X, Y, Z, W, Zero, One, 9; columns: value types -1 to 4.
    const bool valid[8][6] = {
        {false, false, false, false, false, false}, {false, true, true, true, true, false},
        {false, false, true, true, true, false},    {false, false, false, true, true, false},
        {false, false, false, false, true, false},  {true, true, true, true, true, true},
        {true, true, true, true, true, true},       {false, false, false, false, false, false},
    };
    const int32_t components[8] = {kSwzN, kSwzX, kSwzY, kSwzZ, kSwzW, kSwz0, kSwz1, kSwzBad};
    for (int32_t row = 0; row < 8; ++row)
    {
        for (int32_t type = -1; type <= 4; ++type)
        {
            EXPECT_EQ(IsSwizzleComponentValid(components[row], type), valid[row][type + 1])
                << components[row] << " " << type;
        }
    }
}

} // namespace
