#include "render/d3d11/GFXStateObjectDescs.h"

#include "render/states/SamplerStateBlock.h"

namespace
{
uint32_t FieldOf(const QXRenderStateBlock& key, uint32_t field)
{
    return QXRenderStateBlock::GetField(key, field);
}

// Comparison codes 0-7 are Direct3D's values 1-8; the mirrored table swaps less and greater.
D3D11_COMPARISON_FUNC Comparison(uint32_t code, bool mirrored)
{
    constexpr D3D11_COMPARISON_FUNC kMirrored[8] = {
        D3D11_COMPARISON_NEVER, D3D11_COMPARISON_GREATER,   D3D11_COMPARISON_EQUAL,      D3D11_COMPARISON_GREATER_EQUAL,
        D3D11_COMPARISON_LESS,  D3D11_COMPARISON_NOT_EQUAL, D3D11_COMPARISON_LESS_EQUAL, D3D11_COMPARISON_ALWAYS,
    };
    code &= 7;
    return mirrored ? kMirrored[code] : static_cast<D3D11_COMPARISON_FUNC>(code + 1);
}

// Blend factor codes 0-10; anything else gives 0.
D3D11_BLEND BlendFactor(uint32_t code)
{
    constexpr D3D11_BLEND kFactors[11] = {
        D3D11_BLEND_ZERO,         D3D11_BLEND_ONE,
        D3D11_BLEND_SRC_COLOR,    D3D11_BLEND_INV_SRC_COLOR,
        D3D11_BLEND_SRC_ALPHA,    D3D11_BLEND_INV_SRC_ALPHA,
        D3D11_BLEND_DEST_ALPHA,   D3D11_BLEND_INV_DEST_ALPHA,
        D3D11_BLEND_DEST_COLOR,   D3D11_BLEND_INV_DEST_COLOR,
        D3D11_BLEND_BLEND_FACTOR,
    };
    return code < 11 ? kFactors[code] : static_cast<D3D11_BLEND>(0);
}

// Blend operation codes 0-4; anything else gives 0.
D3D11_BLEND_OP BlendOperation(uint32_t code)
{
    return code < 5 ? static_cast<D3D11_BLEND_OP>(code + 1) : static_cast<D3D11_BLEND_OP>(0);
}

D3D11_BLEND AlphaEquivalent(D3D11_BLEND factor)
{
    switch (factor)
    {
    case D3D11_BLEND_SRC_COLOR: return D3D11_BLEND_SRC_ALPHA;
    case D3D11_BLEND_INV_SRC_COLOR: return D3D11_BLEND_INV_SRC_ALPHA;
    case D3D11_BLEND_DEST_COLOR: return D3D11_BLEND_DEST_ALPHA;
    case D3D11_BLEND_INV_DEST_COLOR: return D3D11_BLEND_INV_DEST_ALPHA;
    case D3D11_BLEND_SRC1_COLOR: return D3D11_BLEND_SRC1_ALPHA;
    case D3D11_BLEND_INV_SRC1_COLOR: return D3D11_BLEND_INV_SRC1_ALPHA;
    default: return factor;
    }
}

D3D11_CULL_MODE CullMode(uint32_t code)
{
    constexpr D3D11_CULL_MODE kCull[4] = {D3D11_CULL_NONE, D3D11_CULL_BACK, D3D11_CULL_FRONT,
                                          static_cast<D3D11_CULL_MODE>(0)};
    return kCull[code & 3];
}

D3D11_TEXTURE_ADDRESS_MODE AddressMode(uint32_t code)
{
    switch (code)
    {
    case 0: return D3D11_TEXTURE_ADDRESS_CLAMP;
    case 1: return D3D11_TEXTURE_ADDRESS_WRAP;
    case 2: return D3D11_TEXTURE_ADDRESS_BORDER;
    default: return static_cast<D3D11_TEXTURE_ADDRESS_MODE>(0);
    }
}
} // namespace

D3D11_RASTERIZER_DESC BuildRasterizerDesc(const QXRenderStateBlock& key, bool reversedDepth)
{
    D3D11_RASTERIZER_DESC desc{};
    desc.FillMode = FieldOf(key, eRSField_Wireframe) != 0 ? D3D11_FILL_WIREFRAME : D3D11_FILL_SOLID;
    desc.CullMode = CullMode(FieldOf(key, eRSField_CullMode));
    desc.FrontCounterClockwise = FieldOf(key, eRSField_FrontClockwise) == 0;
    desc.DepthBias = FieldOf(key, eRSField_ConstantDepthBias) != 0 ? 16 : 0;
    desc.DepthBiasClamp = 0.0f;
    desc.SlopeScaledDepthBias = FieldOf(key, eRSField_SlopeDepthBias) != 0 ? (reversedDepth ? -1.0f : 1.0f) : 0.0f;
    desc.DepthClipEnable = FieldOf(key, eRSField_DepthClip);
    desc.ScissorEnable = FieldOf(key, eRSField_Scissor);
    desc.MultisampleEnable = 1;
    desc.AntialiasedLineEnable = 0;
    return desc;
}

D3D11_BLEND_DESC BuildBlendDesc(const QXRenderStateBlock& key)
{
    D3D11_BLEND_DESC desc{};
    desc.AlphaToCoverageEnable = FieldOf(key, eRSField_AlphaToCoverage) != 0;
    desc.IndependentBlendEnable = 0;
    D3D11_RENDER_TARGET_BLEND_DESC& target = desc.RenderTarget[0];
    target.BlendEnable = FieldOf(key, eRSField_Blend);
    target.SrcBlend = BlendFactor(FieldOf(key, eRSField_SrcBlend));
    target.DestBlend = BlendFactor(FieldOf(key, eRSField_DestBlend));
    target.BlendOp = BlendOperation(FieldOf(key, eRSField_BlendOp));
    if (FieldOf(key, eRSField_SeparateAlphaBlend) != 0)
    {
        target.SrcBlendAlpha = BlendFactor(FieldOf(key, eRSField_AlphaSrcBlend));
        target.DestBlendAlpha = BlendFactor(FieldOf(key, eRSField_AlphaDestBlend));
        target.BlendOpAlpha = BlendOperation(FieldOf(key, eRSField_AlphaBlendOp));
    }
    else
    {
        target.SrcBlendAlpha = AlphaEquivalent(target.SrcBlend);
        target.DestBlendAlpha = AlphaEquivalent(target.DestBlend);
        target.BlendOpAlpha = target.BlendOp;
    }
    target.RenderTargetWriteMask = static_cast<UINT8>(FieldOf(key, eRSField_ColorWriteMask) & 0xF);
    return desc;
}

D3D11_DEPTH_STENCIL_DESC BuildDepthStencilDesc(const QXRenderStateBlock& key, bool reversedDepth)
{
    D3D11_DEPTH_STENCIL_DESC desc{};
    desc.DepthEnable = FieldOf(key, eRSField_DepthTest);
    desc.DepthWriteMask =
        FieldOf(key, eRSField_DepthWrite) != 0 ? D3D11_DEPTH_WRITE_MASK_ALL : D3D11_DEPTH_WRITE_MASK_ZERO;
    desc.DepthFunc = Comparison(FieldOf(key, eRSField_DepthFunc), false);
    desc.StencilEnable = FieldOf(key, eRSField_Stencil);
    desc.StencilReadMask = static_cast<UINT8>(FieldOf(key, eRSField_StencilReadMask));
    desc.StencilWriteMask = static_cast<UINT8>(FieldOf(key, eRSField_StencilWriteMask));
    D3D11_DEPTH_STENCILOP_DESC face{};
    face.StencilFailOp = static_cast<D3D11_STENCIL_OP>(FieldOf(key, eRSField_StencilFailOp) + 1);
    face.StencilDepthFailOp = static_cast<D3D11_STENCIL_OP>(FieldOf(key, eRSField_StencilDepthFailOp) + 1);
    face.StencilPassOp = static_cast<D3D11_STENCIL_OP>(FieldOf(key, eRSField_StencilPassOp) + 1);
    face.StencilFunc = Comparison(FieldOf(key, eRSField_StencilFunc), reversedDepth);
    desc.FrontFace = face;
    desc.BackFace = face;
    return desc;
}

D3D11_SAMPLER_DESC BuildSamplerDesc(uint32_t samplerKey)
{
    D3D11_SAMPLER_DESC desc{};
    desc.AddressU = AddressMode(QXSamplerStateBlock::GetField(samplerKey, eSSField_AddressU));
    desc.AddressV = AddressMode(QXSamplerStateBlock::GetField(samplerKey, eSSField_AddressV));
    desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    desc.MipLODBias = 0.0f;
    desc.MinLOD = 0.0f;
    desc.MaxLOD = 3.4028235e38f;
    const float border = QXSamplerStateBlock::GetField(samplerKey, eSSField_BorderColor) == 1 ? 1.0f : 0.0f;
    for (float& channel : desc.BorderColor)
        channel = border;
    desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    desc.MaxAnisotropy = 0;

    const bool comparison = (samplerKey & kSamplerKeyComparisonBit) != 0;
    const bool filtered = QXSamplerStateBlock::GetField(samplerKey, eSSField_Filtered) != 0;
    const uint32_t filterMode = (samplerKey >> kSamplerKeyFilterModeShift) & 3u;
    if (filtered && !comparison && filterMode == 1)
    {
        desc.Filter = D3D11_FILTER_ANISOTROPIC;
        desc.MaxAnisotropy = 16;
        return desc;
    }
    desc.Filter = filtered ? D3D11_FILTER_MIN_MAG_MIP_LINEAR : D3D11_FILTER_MIN_MAG_MIP_POINT;
    if (comparison)
    {
        desc.Filter = filtered ? D3D11_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR : D3D11_FILTER_COMPARISON_MIN_MAG_MIP_POINT;
        desc.ComparisonFunc = D3D11_COMPARISON_LESS;
    }
    return desc;
}
