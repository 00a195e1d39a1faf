#pragma once

// What a render target of the pool is for; each usage picks a format.

#include <cstdint>

enum RenderTargetUsage : int32_t
{
    eRenderTargetUsage_Unused = -1,
    eRenderTargetUsage_Default = 0,
    eRenderTargetUsage_RGBA8 = 1,
    eRenderTargetUsage_sRGBA8 = 2,
    eRenderTargetUsage_RGB565 = 3,
    eRenderTargetUsage_sRGB565 = 4,
    eRenderTargetUsage_RGBA16F = 5,
    eRenderTargetUsage_RGBA32F = 6,
    eRenderTargetUsage_RG16F = 10,
    eRenderTargetUsage_RGBA32 = 17,
    eRenderTargetUsage_ShadowMap16 = 18,
    eRenderTargetUsage_ShadowMap24 = 19,
    eRenderTargetUsage_Depth16 = 20,
    eRenderTargetUsage_Depth = 21,
    eRenderTargetUsage_DepthStencil = 22,
    eRenderTargetUsage_Depth32F = 23,
    eRenderTargetUsage_WriteOnlyDepthStencil = 24,
    eRenderTargetUsage_LinearDepth = 25,
};

// The usage's enum name; "Unknown" for any other value.
const char* GetRenderTargetUsageName(int32_t usage);
