// The Direct3D descriptions built from render state and sampler keys.

#include "render/d3d11/GFXStateObjectDescs.h"
#include "render/states/SamplerStateBlock.h"

#include <gtest/gtest.h>

namespace
{
QXRenderStateBlock BlockWith(std::initializer_list<std::pair<uint32_t, uint32_t>> fields)
{
    QXRenderStateBlock block;
    for (const auto& [field, value] : fields)
        QXRenderStateBlock::SetField(block, field, value);
    return block;
}

TEST(GFXStateObjectDescsTest, DefaultBlockIsSolidBackCulledLessEqualDepth)
{
    const QXRenderStateBlock block;
    const D3D11_RASTERIZER_DESC rasterizer = BuildRasterizerDesc(block, false);
    EXPECT_EQ(rasterizer.FillMode, D3D11_FILL_SOLID);
    EXPECT_EQ(rasterizer.CullMode, D3D11_CULL_BACK);
    EXPECT_TRUE(rasterizer.FrontCounterClockwise);
    EXPECT_EQ(rasterizer.DepthBias, 0);
    EXPECT_EQ(rasterizer.SlopeScaledDepthBias, 0.0f);
    EXPECT_TRUE(rasterizer.DepthClipEnable);
    EXPECT_FALSE(rasterizer.ScissorEnable);
    EXPECT_TRUE(rasterizer.MultisampleEnable);
    const D3D11_BLEND_DESC blend = BuildBlendDesc(block);
    EXPECT_FALSE(blend.RenderTarget[0].BlendEnable);
    EXPECT_EQ(blend.RenderTarget[0].SrcBlend, D3D11_BLEND_ONE);
    EXPECT_EQ(blend.RenderTarget[0].DestBlend, D3D11_BLEND_ZERO);
    EXPECT_EQ(blend.RenderTarget[0].RenderTargetWriteMask, 0xF);
    const D3D11_DEPTH_STENCIL_DESC depth = BuildDepthStencilDesc(block, false);
    EXPECT_EQ(depth.DepthFunc, D3D11_COMPARISON_LESS_EQUAL);
    EXPECT_EQ(depth.DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ZERO);
    EXPECT_EQ(depth.FrontFace.StencilFailOp, D3D11_STENCIL_OP_KEEP);
}

TEST(GFXStateObjectDescsTest, FieldsMapThroughTheirTables)
{
    const QXRenderStateBlock block = BlockWith({{eRSField_CullMode, 2},
                                                {eRSField_FrontClockwise, 1},
                                                {eRSField_Wireframe, 1},
                                                {eRSField_ConstantDepthBias, 1},
                                                {eRSField_SlopeDepthBias, 1},
                                                {eRSField_Blend, 1},
                                                {eRSField_SrcBlend, eRSBlend_SrcColor},
                                                {eRSField_DestBlend, eRSBlend_InvDestColor},
                                                {eRSField_BlendOp, eRSBlendOp_Max},
                                                {eRSField_DepthWrite, 1},
                                                {eRSField_Stencil, 1},
                                                {eRSField_StencilFunc, eRSCompare_Less},
                                                {eRSField_StencilPassOp, eRSStencil_DecrWrap},
                                                {eRSField_StencilReadMask, 0x0F}});
    const D3D11_RASTERIZER_DESC rasterizer = BuildRasterizerDesc(block, false);
    EXPECT_EQ(rasterizer.FillMode, D3D11_FILL_WIREFRAME);
    EXPECT_EQ(rasterizer.CullMode, D3D11_CULL_FRONT);
    EXPECT_FALSE(rasterizer.FrontCounterClockwise);
    EXPECT_EQ(rasterizer.DepthBias, 16);
    EXPECT_EQ(rasterizer.SlopeScaledDepthBias, 1.0f);
    EXPECT_EQ(BuildRasterizerDesc(block, true).SlopeScaledDepthBias, -1.0f);

    const D3D11_RENDER_TARGET_BLEND_DESC target = BuildBlendDesc(block).RenderTarget[0];
    EXPECT_TRUE(target.BlendEnable);
    EXPECT_EQ(target.SrcBlend, D3D11_BLEND_SRC_COLOR);
    EXPECT_EQ(target.DestBlend, D3D11_BLEND_INV_DEST_COLOR);
    EXPECT_EQ(target.BlendOp, D3D11_BLEND_OP_MAX);
    EXPECT_EQ(target.SrcBlendAlpha, D3D11_BLEND_SRC_ALPHA) << "alpha equivalents without separate alpha";
    EXPECT_EQ(target.DestBlendAlpha, D3D11_BLEND_INV_DEST_ALPHA);
    EXPECT_EQ(target.BlendOpAlpha, D3D11_BLEND_OP_MAX);

    const D3D11_DEPTH_STENCIL_DESC depth = BuildDepthStencilDesc(block, false);
    EXPECT_EQ(depth.DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ALL);
    EXPECT_TRUE(depth.StencilEnable);
    EXPECT_EQ(depth.StencilReadMask, 0x0F);
    EXPECT_EQ(depth.FrontFace.StencilFunc, D3D11_COMPARISON_LESS);
    EXPECT_EQ(depth.BackFace.StencilPassOp, D3D11_STENCIL_OP_DECR);
    const D3D11_DEPTH_STENCIL_DESC reversed = BuildDepthStencilDesc(block, true);
    EXPECT_EQ(reversed.FrontFace.StencilFunc, D3D11_COMPARISON_GREATER) << "stencil comparison mirrored";
    EXPECT_EQ(reversed.DepthFunc, D3D11_COMPARISON_LESS_EQUAL) << "the depth comparison is not";

    const QXRenderStateBlock separate = BlockWith({{eRSField_SeparateAlphaBlend, 1},
                                                   {eRSField_AlphaSrcBlend, eRSBlend_DestAlpha},
                                                   {eRSField_AlphaDestBlend, 11},
                                                   {eRSField_AlphaBlendOp, 5}});
    const D3D11_RENDER_TARGET_BLEND_DESC alpha = BuildBlendDesc(separate).RenderTarget[0];
    EXPECT_EQ(alpha.SrcBlendAlpha, D3D11_BLEND_DEST_ALPHA);
    EXPECT_EQ(alpha.DestBlendAlpha, static_cast<D3D11_BLEND>(0)) << "factor 11 gives 0";
    EXPECT_EQ(alpha.BlendOpAlpha, static_cast<D3D11_BLEND_OP>(0)) << "operation 5 gives 0";
}

TEST(GFXStateObjectDescsTest, SamplerKeysChooseFilterAddressAndComparison)
{
    struct SamplerCase
    {
        uint32_t key;
        D3D11_FILTER filter;
        UINT anisotropy;
        D3D11_COMPARISON_FUNC comparison;
    };
    const uint32_t unfiltered = 0x0u;
    const uint32_t filtered = kDefaultSamplerState;
    const SamplerCase cases[] = {
        {unfiltered, D3D11_FILTER_MIN_MAG_MIP_POINT, 0, D3D11_COMPARISON_NEVER},
        {unfiltered | kSamplerKeyComparisonBit, D3D11_FILTER_COMPARISON_MIN_MAG_MIP_POINT, 0, D3D11_COMPARISON_LESS},
        {filtered, D3D11_FILTER_MIN_MAG_MIP_LINEAR, 0, D3D11_COMPARISON_NEVER},
        {filtered | (1u << kSamplerKeyFilterModeShift), D3D11_FILTER_ANISOTROPIC, 16, D3D11_COMPARISON_NEVER},
        {filtered | (2u << kSamplerKeyFilterModeShift), D3D11_FILTER_MIN_MAG_MIP_LINEAR, 0, D3D11_COMPARISON_NEVER},
        {filtered | (1u << kSamplerKeyFilterModeShift) | kSamplerKeyComparisonBit,
         D3D11_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR, 0, D3D11_COMPARISON_LESS},
    };
    for (const SamplerCase& c : cases)
    {
        const D3D11_SAMPLER_DESC desc = BuildSamplerDesc(c.key);
        EXPECT_EQ(desc.Filter, c.filter) << std::hex << c.key;
        EXPECT_EQ(desc.MaxAnisotropy, c.anisotropy) << std::hex << c.key;
        EXPECT_EQ(desc.ComparisonFunc, c.comparison) << std::hex << c.key;
    }
    const D3D11_SAMPLER_DESC wrap = BuildSamplerDesc(filtered);
    EXPECT_EQ(wrap.AddressU, D3D11_TEXTURE_ADDRESS_WRAP);
    EXPECT_EQ(wrap.AddressW, D3D11_TEXTURE_ADDRESS_CLAMP);
    EXPECT_EQ(wrap.MaxLOD, 3.4028235e38f);
    const uint32_t borderWhite = QXSamplerStateBlock::SetField(
        QXSamplerStateBlock::SetField(QXSamplerStateBlock::SetField(0, eSSField_AddressU, 2), eSSField_AddressV, 0),
        eSSField_BorderColor, 1);
    const D3D11_SAMPLER_DESC border = BuildSamplerDesc(borderWhite);
    EXPECT_EQ(border.AddressU, D3D11_TEXTURE_ADDRESS_BORDER);
    EXPECT_EQ(border.AddressV, D3D11_TEXTURE_ADDRESS_CLAMP);
    EXPECT_EQ(border.BorderColor[3], 1.0f);
}
} // namespace
