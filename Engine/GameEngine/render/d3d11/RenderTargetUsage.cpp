#include "render/d3d11/RenderTargetUsage.h"

namespace
{
struct UsageName
{
    int32_t usage;
    const char* name;
};

const UsageName kUsageNames[] = {
    {eRenderTargetUsage_Unused, "eRenderTargetUsage_Unused"},
    {eRenderTargetUsage_Default, "eRenderTargetUsage_Default"},
    {eRenderTargetUsage_RGBA8, "eRenderTargetUsage_RGBA8"},
    {eRenderTargetUsage_sRGBA8, "eRenderTargetUsage_sRGBA8"},
    {eRenderTargetUsage_RGB565, "eRenderTargetUsage_RGB565"},
    {eRenderTargetUsage_sRGB565, "eRenderTargetUsage_sRGB565"},
    {eRenderTargetUsage_RGBA16F, "eRenderTargetUsage_RGBA16F"},
    {eRenderTargetUsage_RGBA32F, "eRenderTargetUsage_RGBA32F"},
    {eRenderTargetUsage_RG16F, "eRenderTargetUsage_RG16F"},
    {eRenderTargetUsage_RGBA32, "eRenderTargetUsage_RGBA32"},
    {eRenderTargetUsage_ShadowMap16, "eRenderTargetUsage_ShadowMap16"},
    {eRenderTargetUsage_ShadowMap24, "eRenderTargetUsage_ShadowMap24"},
    {eRenderTargetUsage_Depth16, "eRenderTargetUsage_Depth16"},
    {eRenderTargetUsage_Depth, "eRenderTargetUsage_Depth"},
    {eRenderTargetUsage_DepthStencil, "eRenderTargetUsage_DepthStencil"},
    {eRenderTargetUsage_Depth32F, "eRenderTargetUsage_Depth32F"},
    {eRenderTargetUsage_WriteOnlyDepthStencil, "eRenderTargetUsage_WriteOnlyDepthStencil"},
    {eRenderTargetUsage_LinearDepth, "eRenderTargetUsage_LinearDepth"},
};
} // namespace

const char* GetRenderTargetUsageName(int32_t usage)
{
    for (const UsageName& entry : kUsageNames)
        if (entry.usage == usage)
            return entry.name;
    return "Unknown";
}
