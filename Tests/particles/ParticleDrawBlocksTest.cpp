// The sheet grid a particle draw hands its program: columns, rows and their reciprocals, a single
// cell (the whole texture) for no sheet or a sheet without cells; colour white and the identity
// texture transform before it.

#include <gtest/gtest.h>

#include "particles/ParticleDrawBlocks.h"
#include "render/ParticleSprite.h"

namespace
{

TEST(ParticleDrawBlocksTest, TheSheetBlockHoldsTheGridOrASingleCell)
{
    struct Case
    {
        const char* name;
        bool sheet;
        int32_t x;
        int32_t y;
        float columns;
        float rows;
    };
    const Case cases[] = {
        {"4 x 2 cells", true, 4, 2, 4.0f, 2.0f}, {"one cell", true, 1, 1, 1.0f, 1.0f},
        {"no columns", true, 0, 3, 1.0f, 1.0f},  {"negative rows", true, 2, -1, 1.0f, 1.0f},
        {"no sheet", false, 0, 0, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSprite sprite;
        sprite.mTextureX = c.x;
        sprite.mTextureY = c.y;
        float block[kParticleSimpleBlockFloats];
        for (float& word : block)
            word = -7.0f;
        FillParticleSheetBlock(block, c.sheet ? &sprite : nullptr);
        EXPECT_EQ(block[kParticleSheetGridWord], c.columns);
        EXPECT_EQ(block[kParticleSheetGridWord + 1], c.rows);
        EXPECT_EQ(block[kParticleSheetGridWord + 2], 1.0f / c.columns);
        EXPECT_EQ(block[kParticleSheetGridWord + 3], 1.0f / c.rows);
        const float before[12] = {1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 1};
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(block[i], before[i]) << i;
        for (uint32_t i = kParticleSheetGridWord + 4; i < kParticleSimpleBlockFloats; ++i)
            EXPECT_EQ(block[i], 0.0f) << i;
    }
}

} // namespace
