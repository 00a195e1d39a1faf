// The built-in render targets: usages and sizes that follow the level, the preferences and the
// platform, and the size computation.

#include <cstring>
#include <string>

#include "RenderConfigTestSupport.h"
#include "meta/EnumWrapperTables.h"
#include "render/config/PostEffectTable.h"
#include "render/config/RenderTargetTable.h"

namespace
{
using RenderTargetTableTest = RenderConfigTest;

const RenderTargetConstantDesc& Target(int32_t id)
{
    return GetRenderTargetConstantDesc(id);
}

TEST_F(RenderTargetTableTest, LinearDepthAndTheQuarterOutlineSourceFollowTheLevel)
{
    struct Case
    {
        int32_t level;
        int32_t linearDepthUsage;
        int32_t outlineQuarterUsage;
    };
    const Case cases[] = {{0, 12, 1}, {1, 11, 11}, {2, 11, 11}, {3, 11, 11}};
    for (const Case& c : cases)
    {
        BuildRenderTargetTable(c.level);
        for (int32_t id : {eRenderTargetID_LinearDepth, eRenderTargetID_LinearDepthExtruded,
                           eRenderTargetID_DepthBufferQuarter, eRenderTargetID_LinearDepthQuarter})
            EXPECT_EQ(Target(id).mUsage, c.linearDepthUsage) << c.level << " " << id;
        EXPECT_EQ(Target(eRenderTargetID_OutlineSrcQuarter).mUsage, c.outlineQuarterUsage) << c.level;
    }
}

TEST_F(RenderTargetTableTest, HalfFloatTargetsNeedPlatformBit19)
{
    BuildRenderTargetTable(0);
    for (int32_t id : {eRenderTargetID_BackBufferHDR, eRenderTargetID_GlowBlur2x, eRenderTargetID_GlowBlur3x,
                       eRenderTargetID_GlowBlur4x})
        EXPECT_EQ(Target(id).mUsage, 5) << id;
    EXPECT_EQ(Target(eRenderTargetID_GlowBlur1x).mUsage, 2);
    // Depth of field at the default medium quality stays at usage 2; high quality takes half floats.
    EXPECT_EQ(Target(eRenderTargetID_DepthOfField).mUsage, 2);
    SetPref("Render - DOF Quality", EnumDOFQualityLevel{{}, 2});
    BuildRenderTargetTable(0);
    EXPECT_EQ(Target(eRenderTargetID_DepthOfField).mUsage, 5);
    EXPECT_EQ(Target(eRenderTargetID_Bokeh).mUsage, 5);

    SetBackEndFeaturesWithout({19});
    BuildRenderTargetTable(0);
    for (int32_t id : {eRenderTargetID_BackBufferHDR, eRenderTargetID_GlowBlur2x, eRenderTargetID_GlowBlur3x,
                       eRenderTargetID_GlowBlur4x, eRenderTargetID_DepthOfField, eRenderTargetID_NewDofFarV1x})
        EXPECT_EQ(Target(id).mUsage, 2) << id;
}

TEST_F(RenderTargetTableTest, PreferencesScaleTheDepthOfFieldBokehAndHBAOTargets)
{
    struct Case
    {
        int32_t dof, bokeh, hbao;
        float dofScale, bokehScale, hbaoScale;
    };
    // Values outside the named ones give full size.
    const Case cases[] = {
        {0, 0, 0, 0.25f, 0.25f, 1.0f}, {1, 1, 1, 0.5f, 0.5f, 0.5f},   {2, 2, 2, 0.5f, 1.0f, 0.25f},
        {3, 3, 3, 1.0f, 1.0f, 1.0f},   {-1, -1, 9, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SetPref("Render - DOF Quality", EnumDOFQualityLevel{{}, c.dof});
        SetPref("Render - Bokeh Quality", EnumBokehQualityLevel{{}, c.bokeh});
        SetPref("Render - HBAO Resolution", EnumHBAOResolution{{}, c.hbao});
        BuildRenderTargetTable(0);
        for (int32_t id = eRenderTargetID_NewDofNearH; id <= eRenderTargetID_NewDofFarV1x; ++id)
        {
            EXPECT_EQ(Target(id).mWidthScale, c.dofScale) << c.dof << " " << id;
            EXPECT_EQ(Target(id).mHeightScale, c.dofScale) << c.dof << " " << id;
        }
        EXPECT_EQ(Target(eRenderTargetID_Bokeh).mWidthScale, c.bokehScale) << c.bokeh;
        EXPECT_EQ(Target(eRenderTargetID_HBAO).mWidthScale, c.hbaoScale) << c.hbao;
        EXPECT_EQ(Target(eRenderTargetID_HBAO).mHeightScale, c.hbaoScale) << c.hbao;
    }
}

TEST_F(RenderTargetTableTest, SizesTakeTheResolutionScaleWhereItApplies)
{
    BuildRenderTargetTable(0);
    struct Case
    {
        int32_t id;
        float scale;
        int32_t mip;
        int32_t width, height;
    };
    const Case cases[] = {
        {eRenderTargetID_BackBuffer, 0.5f, 0, 960, 540},
        {eRenderTargetID_BackBuffer, 0.5f, 1, 480, 270},
        {eRenderTargetID_BackBufferUnscaled, 0.5f, 0, 1920, 1080},
        {eRenderTargetID_DepthBufferUnscaled, 0.5f, 0, 1920, 1080},
        {eRenderTargetID_BackBufferQuarter, 1.0f, 0, 960, 540},
        {eRenderTargetID_OutlineBlur3x, 1.0f, 0, 120, 67}, // 67.5 truncated
        {eRenderTargetID_OutlineBlur3x, 0.3f, 0, 36, 20},  // 20.25 truncated
        {eRenderTargetID_BackBuffer, 1.0f, 11, 1, 1},      // never below 1
    };
    for (const Case& c : cases)
    {
        int32_t width = -1;
        int32_t height = -1;
        Target(c.id).GetSize(1920, 1080, c.scale, c.mip, width, height);
        EXPECT_EQ(width, c.width) << c.id << " " << c.scale << " " << c.mip;
        EXPECT_EQ(height, c.height) << c.id << " " << c.scale << " " << c.mip;
    }
}

TEST_F(RenderTargetTableTest, TheTableHoldsItsInvariants)
{
    BuildRenderTargetTable(1);
    for (int32_t id = 0; id < eRenderTargetID_BuiltInCount; ++id)
    {
        const RenderTargetConstantDesc& desc = Target(id);
        if (id == 38 || id == 39)
        {
            // Unused ids are zero through and through.
            const RenderTargetConstantDesc zero{};
            EXPECT_EQ(std::memcmp(&desc, &zero, sizeof(zero)), 0) << id;
            continue;
        }
        ASSERT_NE(desc.mpName, nullptr) << id;
        EXPECT_EQ(desc.mClearDepth, 1.0f) << id;
        EXPECT_EQ(desc.mClearStencil, 0u) << id;
        EXPECT_EQ(desc.mWidthScale, desc.mHeightScale) << id;
        EXPECT_GT(desc.mUsage, 0) << id;
        EXPECT_EQ(desc.mbResolutionScaled, id == 1 || id == 5 ? 0 : 1) << id;
        EXPECT_EQ(desc.mClearColor[3], id == eRenderTargetID_BackBufferQuarter ? 1.0f : 0.0f) << id;
        const bool lines = id >= eRenderTargetID_Lines_1x;
        EXPECT_EQ(desc.mMultisample, lines ? id - eRenderTargetID_Lines_1x : 0) << id;
        if (!lines)
        {
            EXPECT_EQ(std::string(desc.mpName).rfind("eRenderTargetID_", 0), 0u) << id;
        }
    }
    EXPECT_STREQ(Target(eRenderTargetID_SMAA_Blend).mpName, "eRenderTargetID_SMAA_Blend");
    EXPECT_STREQ(Target(49).mpName, "(QXRenderTargetConstantID)(eRenderTargetID_Lines_1x + msaaTypeId)");
    EXPECT_EQ(Target(eRenderTargetID_BrushOffset).mUsage, 10);
    EXPECT_EQ(Target(eRenderTargetID_DepthBuffer).mUsage, 22);
    EXPECT_EQ(Target(eRenderTargetID_LinearDepthExtruded).mSceneTarget, 0u);
    EXPECT_EQ(Target(eRenderTargetID_EnvLightShadows).mSceneTarget, 1u);
}
} // namespace
