#include "render/config/RenderTargetTable.h"

#include "core/math/GetMipSize.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderPrefs.h"

#include <atomic>

namespace
{
// How a row's usage is decided.
enum class TargetUsage : uint8_t
{
    Fixed,
    HDR,            // 5 with platform feature bit 19, else 2
    DepthOfField,   // 5 with depth-of-field quality 2 or more and platform feature bit 19, else 2
    LinearDepth,    // 12 at level 0, else 11
    OutlineQuarter, // 1 at level 0, else 11
};

// How a row's scale is decided.
enum class TargetScale : uint8_t
{
    Fixed,
    DepthOfField, // 0.25, 0.5, 0.5 for quality 0, 1, 2; else 1
    Bokeh,        // 0.25, 0.5 for quality 0, 1; else 1
    HBAO,         // 1, 0.5, 0.25 for resolution 0, 1, 2; else 1
};

enum TargetRowFlags : uint8_t
{
    kTargetScene = 1,       // drawn by the scene passes
    kTargetUnscaled = 2,    // the resolution scale does not apply
    kTargetOpaqueClear = 4, // clear alpha 1
};

struct TargetRow
{
    int32_t id;
    const char* name;
    TargetUsage usageRule;
    int32_t usage;
    TargetScale scaleRule;
    float scale;
    uint8_t flags;
};

constexpr TargetUsage kFixed = TargetUsage::Fixed;
constexpr TargetUsage kH = TargetUsage::HDR;
constexpr TargetUsage kD = TargetUsage::DepthOfField;
constexpr TargetUsage kZ = TargetUsage::LinearDepth;
constexpr TargetScale kAt = TargetScale::Fixed;
constexpr TargetScale kSd = TargetScale::DepthOfField;
constexpr TargetScale kSb = TargetScale::Bokeh;
constexpr TargetScale kSh = TargetScale::HBAO;
constexpr uint8_t kSceneTarget = kTargetScene;

// Ids 38 and 39 are unused and stay all zero; 45 to 49 are the line targets, written below.
constexpr TargetRow kTargetRows[] = {
    {0, "eRenderTargetID_BackBuffer", kFixed, 2, kAt, 1.0f, kSceneTarget},
    {1, "eRenderTargetID_BackBufferUnscaled", kFixed, 2, kAt, 1.0f, kSceneTarget | kTargetUnscaled},
    {2, "eRenderTargetID_BackBufferHDR", kH, 0, kAt, 1.0f, kSceneTarget},
    {3, "eRenderTargetID_BackBufferRGBM", kFixed, 1, kAt, 1.0f, kSceneTarget},
    {4, "eRenderTargetID_DepthBuffer", kFixed, 22, kAt, 1.0f, kSceneTarget},
    {5, "eRenderTargetID_DepthBufferUnscaled", kFixed, 22, kAt, 1.0f, kSceneTarget | kTargetUnscaled},
    {6, "eRenderTargetID_GBuffer0", kFixed, 1, kAt, 1.0f, kSceneTarget},
    {7, "eRenderTargetID_GBuffer1", kFixed, 1, kAt, 1.0f, kSceneTarget},
    {8, "eRenderTargetID_Velocity", kFixed, 1, kAt, 1.0f, kSceneTarget},
    {9, "eRenderTargetID_LinearDepth", kZ, 0, kAt, 1.0f, kSceneTarget},
    {10, "eRenderTargetID_AlphaMeshLinearDepth", kFixed, 1, kAt, 1.0f, kSceneTarget},
    {11, "eRenderTargetID_LinearDepthExtruded", kZ, 0, kAt, 1.0f, 0},
    {12, "eRenderTargetID_Occlusion", kFixed, 2, kAt, 1.0f, kSceneTarget},
    {13, "eRenderTargetID_EnvLightShadows", kFixed, 2, kAt, 1.0f, kSceneTarget},
    {14, "eRenderTargetID_BackBufferQuarter", kFixed, 2, kAt, 0.5f, kSceneTarget | kTargetOpaqueClear},
    {15, "eRenderTargetID_DepthBufferQuarter", kZ, 0, kAt, 0.5f, kSceneTarget},
    {16, "eRenderTargetID_LinearDepthQuarter", kZ, 0, kAt, 0.5f, kSceneTarget},
    {17, "eRenderTargetID_OutlineSrc", kFixed, 1, kAt, 1.0f, 0},
    {18, "eRenderTargetID_OutlineSrcQuarter", TargetUsage::OutlineQuarter, 0, kAt, 0.5f, 0},
    {19, "eRenderTargetID_Outline", kFixed, 1, kAt, 0.5f, 0},
    {20, "eRenderTargetID_OutlineBlur1x", kFixed, 1, kAt, 0.25f, 0},
    {21, "eRenderTargetID_OutlineBlur2x", kFixed, 1, kAt, 0.125f, 0},
    {22, "eRenderTargetID_OutlineBlur3x", kFixed, 1, kAt, 0.0625f, 0},
    {23, "eRenderTargetID_BrushOffset", kFixed, 10, kAt, 1.0f, 0},
    {24, "eRenderTargetID_GlowBlur1x", kFixed, 2, kAt, 0.5f, 0},
    {25, "eRenderTargetID_GlowBlur2x", kH, 0, kAt, 0.25f, 0},
    {26, "eRenderTargetID_GlowBlur3x", kH, 0, kAt, 0.125f, 0},
    {27, "eRenderTargetID_GlowBlur4x", kH, 0, kAt, 0.0625f, 0},
    {28, "eRenderTargetID_DepthOfField", kD, 0, kAt, 1.0f, 0},
    {29, "eRenderTargetID_DofBlur1x", kD, 0, kAt, 0.5f, 0},
    {30, "eRenderTargetID_DofBlur2x", kD, 0, kAt, 0.25f, 0},
    {31, "eRenderTargetID_DofBlur3x", kD, 0, kAt, 0.125f, 0},
    {32, "eRenderTargetID_NewDepthOfField", kD, 0, kAt, 1.0f, 0},
    {33, "eRenderTargetID_NewDepthOfFieldHalf", kD, 0, kAt, 0.5f, 0},
    {34, "eRenderTargetID_NewDofNearH", kD, 0, kSd, 0.0f, 0},
    {35, "eRenderTargetID_NewDofNearV", kD, 0, kSd, 0.0f, 0},
    {36, "eRenderTargetID_NewDofFarH1x", kD, 0, kSd, 0.0f, 0},
    {37, "eRenderTargetID_NewDofFarV1x", kD, 0, kSd, 0.0f, 0},
    {40, "eRenderTargetID_HBAO", kFixed, 1, kSh, 0.0f, 0},
    {41, "eRenderTargetID_Bokeh", kD, 0, kSb, 0.0f, 0},
    {42, "eRenderTargetID_RadialBlur", kFixed, 1, kAt, 0.5f, 0},
    {43, "eRenderTargetID_SMAA_Edges", kFixed, 1, kAt, 1.0f, 0},
    {44, "eRenderTargetID_SMAA_Blend", kFixed, 1, kAt, 1.0f, 0},
};

// Every line target carries the same name (the id is computed from the multisample setting).
constexpr const char* kLineTargetName = "(QXRenderTargetConstantID)(eRenderTargetID_Lines_1x + msaaTypeId)";
constexpr int32_t kLineTargetCount = 5;

constexpr int32_t kPlatformHalfFloatTargets = 19;

RenderTargetConstantDesc gTargets[eRenderTargetID_BuiltInCount];
std::atomic<uint32_t> gTableGeneration{0};

int32_t UsageOf(const TargetRow& row, int32_t level)
{
    const bool halfFloat = RenderDevice::HasPlatformFeature(kPlatformHalfFloatTargets);
    switch (row.usageRule)
    {
    case TargetUsage::HDR: return halfFloat ? 5 : 2;
    case TargetUsage::DepthOfField: return halfFloat && RenderPrefs::GetDOFQuality() >= 2 ? 5 : 2;
    case TargetUsage::LinearDepth: return level == 0 ? 12 : 11;
    case TargetUsage::OutlineQuarter: return level == 0 ? 1 : 11;
    case TargetUsage::Fixed: break;
    }
    return row.usage;
}

float ScaleOf(const TargetRow& row)
{
    switch (row.scaleRule)
    {
    case TargetScale::DepthOfField:
    {
        const int32_t quality = RenderPrefs::GetDOFQuality();
        return quality == 0 ? 0.25f : quality == 1 || quality == 2 ? 0.5f : 1.0f;
    }
    case TargetScale::Bokeh:
    {
        const int32_t quality = RenderPrefs::GetBokehQuality();
        return quality == 0 ? 0.25f : quality == 1 ? 0.5f : 1.0f;
    }
    case TargetScale::HBAO:
    {
        const int32_t resolution = RenderPrefs::GetHBAOResolution();
        return resolution == 1 ? 0.5f : resolution == 2 ? 0.25f : 1.0f;
    }
    case TargetScale::Fixed: break;
    }
    return row.scale;
}

RenderTargetConstantDesc MakeTarget(const char* name, int32_t usage, float scale, uint8_t flags, int32_t multisample)
{
    RenderTargetConstantDesc desc{};
    desc.mpName = name;
    desc.mUsage = usage;
    desc.mSceneTarget = (flags & kTargetScene) != 0 ? 1u : 0u;
    desc.mClearColor[3] = (flags & kTargetOpaqueClear) != 0 ? 1.0f : 0.0f;
    desc.mClearDepth = 1.0f;
    desc.mClearStencil = 0;
    desc.mWidthScale = scale;
    desc.mHeightScale = scale;
    desc.mMultisample = multisample;
    desc.mbResolutionScaled = (flags & kTargetUnscaled) != 0 ? 0 : 1;
    return desc;
}
} // namespace

void BuildRenderTargetTable(int32_t level)
{
    for (RenderTargetConstantDesc& desc : gTargets)
        desc = RenderTargetConstantDesc{};
    for (const TargetRow& row : kTargetRows)
        gTargets[row.id] = MakeTarget(row.name, UsageOf(row, level), ScaleOf(row), row.flags, 0);
    for (int32_t multisample = 0; multisample < kLineTargetCount; ++multisample)
        gTargets[eRenderTargetID_Lines_1x + multisample] =
            MakeTarget(kLineTargetName, 1, 1.0f, kSceneTarget, multisample);
    gTableGeneration.fetch_add(1, std::memory_order_release);
}

uint32_t GetRenderTargetTableGeneration()
{
    return gTableGeneration.load(std::memory_order_acquire);
}

const RenderTargetConstantDesc& GetRenderTargetConstantDesc(int32_t id)
{
    return gTargets[id];
}

void RenderTargetConstantDesc::GetSize(int32_t viewWidth, int32_t viewHeight, float resolutionScale, int32_t mipLevel,
                                       int32_t& width, int32_t& height) const
{
    const float scale = mbResolutionScaled != 0 ? resolutionScale : 1.0f;
    const auto scaledWidth = static_cast<int32_t>(static_cast<float>(viewWidth) * mWidthScale * scale);
    const auto scaledHeight = static_cast<int32_t>(static_cast<float>(viewHeight) * mHeightScale * scale);
    GetMipSize(scaledWidth, scaledHeight, mipLevel, width, height);
}
