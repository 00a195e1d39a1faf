// The post-effect descriptions: producers resolved at every level, the colour buffer the chain
// works in, the fixed options of the few effects that have them, and rebuilds.

#include <cstring>

#include "RenderConfigTestSupport.h"
#include "render/config/PostEffectTable.h"
#include "render/config/RenderTargetTable.h"

namespace
{
using PostEffectTableTest = RenderConfigTest;

bool PostEffectWrites(const PostEffectDesc& desc, int32_t target)
{
    for (int32_t slot = 0; slot < desc.mOutputCount; ++slot)
    {
        if (desc.mOutputs[slot] == target)
            return true;
    }
    return desc.mDepthTarget == target;
}

TEST_F(PostEffectTableTest, EveryInputIsProducedAtEveryLevel)
{
    for (int32_t level = 0; level < eRenderQuality_Count; ++level)
    {
        SCOPED_TRACE(level);
        BuildPostEffectTable(level);
        for (int32_t id = 0; id < kPostEffectCount; ++id)
        {
            const PostEffectDesc& desc = GetPostEffectDesc(id);
            EXPECT_NE(desc.mEffectType, kPostEffectNoEffectType) << id;
            ASSERT_LE(desc.mInputCount, kPostEffectMaxInputs);
            ASSERT_GE(desc.mOutputCount, 1) << id;
            for (int32_t slot = 0; slot < desc.mInputCount; ++slot)
            {
                const PostEffectInput& input = desc.mInputs[slot];
                ASSERT_GE(input.mTarget, 0) << id;
                ASSERT_LT(input.mTarget, eRenderTargetID_BuiltInCount) << id;
                const bool sceneTarget = GetRenderTargetConstantDesc(input.mTarget).mSceneTarget != 0;
                // Scene targets have no producer; every other input has one that writes it.
                if (sceneTarget)
                {
                    EXPECT_EQ(input.mProducer, -1) << id << " slot " << slot;
                    continue;
                }
                ASSERT_GE(input.mProducer, 0) << id << " slot " << slot;
                ASSERT_LT(input.mProducer, kPostEffectCount);
                EXPECT_NE(input.mProducer, id);
                EXPECT_TRUE(PostEffectWrites(GetPostEffectDesc(input.mProducer), input.mTarget))
                    << id << " slot " << slot;
            }
            // Unused slots keep their reset values.
            for (int32_t slot = desc.mInputCount; slot < kPostEffectMaxInputs; ++slot)
            {
                EXPECT_EQ(desc.mInputs[slot].mProducer, -1);
                EXPECT_EQ(desc.mInputs[slot].mTarget, -1);
            }
            for (int32_t slot = desc.mOutputCount; slot < kPostEffectMaxOutputs; ++slot)
                EXPECT_EQ(desc.mOutputs[slot], -1);
        }
    }
}

TEST_F(PostEffectTableTest, TheWorkedProducersOfTheTable)
{
    BuildPostEffectTable(0);
    struct Case
    {
        int32_t id;
        int32_t slot;
        int32_t target;
        int32_t producer;
    };
    const Case cases[] = {
        {0, 0, eRenderTargetID_BackBufferRGBM, -1}, // C is drawn by the scene
        {0, 1, eRenderTargetID_RadialBlur, 13},     {1, 4, eRenderTargetID_GlowBlur4x, 6},
        {10, 0, eRenderTargetID_DofBlur1x, 8},      // not itself
        {11, 0, eRenderTargetID_DofBlur1x, 9},      // given, though 8 writes it first
        {29, 1, eRenderTargetID_OutlineBlur1x, 30}, // given, though 27 writes it first
        {30, 0, eRenderTargetID_OutlineBlur1x, 27}, {44, 1, eRenderTargetID_NewDofFarH1x, 43},
        {17, 1, eRenderTargetID_SMAA_Blend, 16},
    };
    for (const Case& c : cases)
    {
        const PostEffectInput& input = GetPostEffectDesc(c.id).mInputs[c.slot];
        EXPECT_EQ(input.mTarget, c.target) << c.id;
        EXPECT_EQ(input.mProducer, c.producer) << c.id;
    }
}

TEST_F(PostEffectTableTest, LevelsDifferOnlyInTheColourBuffer)
{
    BuildPostEffectTable(0);
    PostEffectDesc high[kPostEffectCount];
    std::memcpy(high, &GetPostEffectDesc(0), sizeof(high));
    BuildPostEffectTable(3);
    EXPECT_EQ(std::memcmp(high, &GetPostEffectDesc(0), sizeof(high)), 0);
    for (int32_t level : {1, 2})
    {
        BuildPostEffectTable(level);
        for (int32_t id = 0; id < kPostEffectCount; ++id)
        {
            PostEffectDesc expected = high[id];
            for (PostEffectInput& input : expected.mInputs)
                input.mTarget =
                    input.mTarget == eRenderTargetID_BackBufferRGBM ? eRenderTargetID_BackBufferHDR : input.mTarget;
            for (int32_t& output : expected.mOutputs)
                output = output == eRenderTargetID_BackBufferRGBM ? eRenderTargetID_BackBufferHDR : output;
            // Post effect 21 makes the RGBM buffer from the HDR one at every level.
            if (id == 21)
                expected = high[id];
            EXPECT_EQ(std::memcmp(&expected, &GetPostEffectDesc(id), sizeof(expected)), 0) << level << " " << id;
        }
    }
    EXPECT_EQ(GetPostEffectDesc(21).mInputs[0].mTarget, eRenderTargetID_BackBufferHDR);
    EXPECT_EQ(GetPostEffectDesc(21).mOutputs[0], eRenderTargetID_BackBufferRGBM);
}

TEST_F(PostEffectTableTest, ClearsStatesAndPassOptions)
{
    BuildPostEffectTable(0);
    const PostEffectDesc& edges = GetPostEffectDesc(15);
    EXPECT_EQ(edges.mInputs[0].mOption, 1);
    EXPECT_TRUE(edges.mbClearColor && edges.mbClearDepth && edges.mbClearStencil);
    const PostEffectDesc& blend = GetPostEffectDesc(16);
    EXPECT_TRUE(blend.mbClearColor);
    EXPECT_FALSE(blend.mbClearDepth || blend.mbClearStencil);

    const PostEffectDesc& mark = GetPostEffectDesc(34);
    EXPECT_FALSE(mark.mbClearColor);
    EXPECT_TRUE(mark.mbClearDepth && mark.mbClearStencil);
    EXPECT_EQ(mark.mPassTag, 1);
    const RenderStateFieldValue markState[] = {{4, 0}, {19, 1}, {23, 7}, {22, 2}, {24, 0}, {25, 0x80}, {26, 0x80}};
    ASSERT_EQ(mark.mRenderStateCount, 7);
    for (int32_t i = 0; i < mark.mRenderStateCount; ++i)
    {
        EXPECT_EQ(mark.mRenderState[i].mField, markState[i].mField);
        EXPECT_EQ(mark.mRenderState[i].mValue, markState[i].mValue);
    }
    const PostEffectDesc& test = GetPostEffectDesc(35);
    EXPECT_EQ(test.mPassTag, 2);
    EXPECT_EQ(test.mFirstPassFlag, 0);
    EXPECT_EQ(test.mLaterPassFlag, 1);
    const RenderStateFieldValue testState[] = {{4, 0}, {19, 1}, {23, 5}, {22, 0}, {24, 0}, {25, 0x80}};
    ASSERT_EQ(test.mRenderStateCount, 6);
    for (int32_t i = 0; i < test.mRenderStateCount; ++i)
    {
        EXPECT_EQ(test.mRenderState[i].mField, testState[i].mField);
        EXPECT_EQ(test.mRenderState[i].mValue, testState[i].mValue);
    }

    for (int32_t id = 0; id < kPostEffectCount; ++id)
    {
        const PostEffectDesc& desc = GetPostEffectDesc(id);
        const bool lines = id >= 46;
        EXPECT_EQ(desc.mFirstPassFlag, lines || id == 20 || id == 35 ? 0 : 1) << id;
        EXPECT_EQ(desc.mLaterPassFlag, lines ? 0 : 1) << id;
        EXPECT_EQ(desc.mClearDepth, 1.0f);
        // Every effect draws without culling; only the outline blur pair touches the stencil.
        EXPECT_EQ(desc.mRenderState[0].mField, 4);
        EXPECT_EQ(desc.mRenderState[0].mValue, 0u);
        if (id != 34 && id != 35)
        {
            EXPECT_EQ(desc.mRenderStateCount, 1) << id;
        }
        if (id != 15)
        {
            EXPECT_EQ(desc.mInputs[0].mOption, 0) << id;
        }
        if (lines)
        {
            // One line resolve per multisample setting, reading the line target of that setting.
            EXPECT_EQ(desc.mEffectType, 65 + (id - 46));
            EXPECT_EQ(desc.mInputs[0].mTarget, eRenderTargetID_Lines_1x + (id - 46));
            EXPECT_EQ(desc.mOutputs[0], eRenderTargetID_BackBufferHDR);
            EXPECT_EQ(desc.mDepthTarget, eRenderTargetID_DepthBuffer);
        }
    }
    EXPECT_EQ(GetPostEffectDesc(23).mInputCount, 0);
    EXPECT_EQ(GetPostEffectDesc(37).mInputCount, 0);
    EXPECT_EQ(GetPostEffectDesc(43).mOutputCount, 2);
    EXPECT_EQ(GetPostEffectDesc(0).mEffectType, 27);
    EXPECT_EQ(GetPostEffectDesc(45).mEffectType, 108);
}

TEST_F(PostEffectTableTest, BuildingTwiceGivesTheSameTables)
{
    BuildPostEffectTable(2);
    PostEffectDesc first[kPostEffectCount];
    RenderTargetConstantDesc targets[eRenderTargetID_BuiltInCount];
    std::memcpy(first, &GetPostEffectDesc(0), sizeof(first));
    std::memcpy(targets, &GetRenderTargetConstantDesc(0), sizeof(targets));
    const uint32_t generation = GetPostEffectTableGeneration();
    BuildPostEffectTable(2);
    EXPECT_EQ(GetPostEffectTableGeneration(), generation + 1);
    EXPECT_EQ(std::memcmp(first, &GetPostEffectDesc(0), sizeof(first)), 0);
    EXPECT_EQ(std::memcmp(targets, &GetRenderTargetConstantDesc(0), sizeof(targets)), 0);
}
} // namespace
