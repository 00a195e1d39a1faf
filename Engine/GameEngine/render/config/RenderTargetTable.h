#pragma once

// The built-in render targets (ids 0 to 49): one fixed table of sizes, formats and clear values that
// the frame graph addresses by id. Sizes are fractions of the render view; a few usages and
// fractions follow the quality level, the depth-of-field, bokeh and HBAO preferences and platform
// feature bit 19, so the table is rebuilt with the post-effect table (BuildPostEffectTable).
//
// Rebuilt in place on the main thread, read by the game and render threads without a lock.

#include <cstdint>

enum RenderTargetConstantID : int32_t
{
    eRenderTargetID_BackBuffer = 0,
    eRenderTargetID_BackBufferUnscaled = 1,
    eRenderTargetID_BackBufferHDR = 2,
    eRenderTargetID_BackBufferRGBM = 3,
    eRenderTargetID_DepthBuffer = 4,
    eRenderTargetID_DepthBufferUnscaled = 5,
    eRenderTargetID_GBuffer0 = 6,
    eRenderTargetID_GBuffer1 = 7,
    eRenderTargetID_Velocity = 8,
    eRenderTargetID_LinearDepth = 9,
    eRenderTargetID_AlphaMeshLinearDepth = 10,
    eRenderTargetID_LinearDepthExtruded = 11,
    eRenderTargetID_Occlusion = 12,
    eRenderTargetID_EnvLightShadows = 13,
    eRenderTargetID_BackBufferQuarter = 14,
    eRenderTargetID_DepthBufferQuarter = 15,
    eRenderTargetID_LinearDepthQuarter = 16,
    eRenderTargetID_OutlineSrc = 17,
    eRenderTargetID_OutlineSrcQuarter = 18,
    eRenderTargetID_Outline = 19,
    eRenderTargetID_OutlineBlur1x = 20,
    eRenderTargetID_OutlineBlur2x = 21,
    eRenderTargetID_OutlineBlur3x = 22,
    eRenderTargetID_BrushOffset = 23,
    eRenderTargetID_GlowBlur1x = 24,
    eRenderTargetID_GlowBlur2x = 25,
    eRenderTargetID_GlowBlur3x = 26,
    eRenderTargetID_GlowBlur4x = 27,
    eRenderTargetID_DepthOfField = 28,
    eRenderTargetID_DofBlur1x = 29,
    eRenderTargetID_DofBlur2x = 30,
    eRenderTargetID_DofBlur3x = 31,
    eRenderTargetID_NewDepthOfField = 32,
    eRenderTargetID_NewDepthOfFieldHalf = 33,
    eRenderTargetID_NewDofNearH = 34,
    eRenderTargetID_NewDofNearV = 35,
    eRenderTargetID_NewDofFarH1x = 36,
    eRenderTargetID_NewDofFarV1x = 37,
    eRenderTargetID_HBAO = 40,
    eRenderTargetID_Bokeh = 41,
    eRenderTargetID_RadialBlur = 42,
    eRenderTargetID_SMAA_Edges = 43,
    eRenderTargetID_SMAA_Blend = 44,
    // The line targets, one per multisample setting (1, 2, 4, 8, 16 samples).
    eRenderTargetID_Lines_1x = 45,
    eRenderTargetID_BuiltInCount = 50,
};

struct RenderTargetConstantDesc
{
    const char* mpName;    // null for the two unused ids
    int32_t mUsage;        // render target usage (11 half-float single channel, 12 float single channel)
    uint32_t mSceneTarget; // 1: drawn by the scene passes; 0: produced by post effects
    float mClearColor[4];  // r, g, b, a
    float mClearDepth;
    uint32_t mClearStencil;
    float mWidthScale; // fractions of the render view size
    float mHeightScale;
    int32_t mMultisample;       // 0 to 4 for 1, 2, 4, 8, 16 samples
    uint8_t mbResolutionScaled; // 1: the render resolution scale applies to the size

    // The size at a view size, resolution scale and mip level: truncated products, then halved per
    // mip level (GetMipSize).
    void GetSize(int32_t viewWidth, int32_t viewHeight, float resolutionScale, int32_t mipLevel, int32_t& width,
                 int32_t& height) const;
};

// Fills the 50 entries for the quality level, the current depth-of-field, bokeh and HBAO preferences
// and the platform feature mask.
void BuildRenderTargetTable(int32_t level);
// Counts the builds of the table: what is derived from its entries is made again when this moves.
uint32_t GetRenderTargetTableGeneration();
// The entry of a built-in id (0 to 49).
const RenderTargetConstantDesc& GetRenderTargetConstantDesc(int32_t id);
