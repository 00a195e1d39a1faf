// Texture parameters bound through the platform context: the sampler state each sampling stage
// gets, and the texture's views, which go through the per-slot caches.

#include "d3d11/D3D11.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/d3d11/GFXResourceViewBinding.h"
#include "render/d3d11/GFXStateObjectDescs.h"
#include "render/d3d11/QXTexture_DX11.h"
#include "render/d3d11/SurfaceFormat.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/states/SamplerStateBlock.h"

namespace
{
// The sampler key of a sampler word for a parameter type: comparison for the shadow-map formats,
// and the type's filter mode where the word filters.
uint32_t MakeSamplerKey(uint32_t samplerWord, uint32_t type, const QXTexture_DX11* texture)
{
    uint32_t key = samplerWord;
    if (texture != nullptr &&
        (texture->mSurfaceFormat == eSurface_DepthPCF16 || texture->mSurfaceFormat == eSurface_DepthPCF24))
        key |= kSamplerKeyComparisonBit;
    if (QXSamplerStateBlock::GetField(samplerWord, eSSField_Filtered) != 0)
    {
        const EffectParameterDesc* desc = GetEffectParameterDesc(static_cast<int32_t>(type));
        const int32_t mode = desc != nullptr && desc->mFilterQuality > 0 ? desc->mFilterQuality : 0;
        key |= (static_cast<uint32_t>(mode) & 3u) << kSamplerKeyFilterModeShift;
    }
    return key;
}
} // namespace

void GFXPlatformContext_DX11::BindTexture(uint32_t type, QXTexture_DX11* texture, uint32_t samplerWord,
                                          const QXTextureViewParams& view)
{
    if (type >= kGFXParameterTypeCount)
        return;
    // Copies: the device calls could change any memory for all the compiler knows, and would have
    // the entries read again after each.
    const GFXProgramParameterEntry program =
        mpCurrentProgram != nullptr ? mpCurrentProgram->mParameters[type] : kUnusedProgramParameterEntry;
    const GFXShaderParameterEntry compute =
        mpCurrentComputeShader != nullptr ? mpCurrentComputeShader->mParameters[type] : kUnusedShaderParameterEntry;

    // Each sampling stage gets the sampler, in context stage order (vertex, pixel, geometry,
    // compute), straight to its own call.
    const bool samples = program.mVertexSamplerSlot != kGFXUnusedSlot || program.mPixelSamplerSlot != kGFXUnusedSlot ||
                         program.mGeometrySamplerSlot != kGFXUnusedSlot || compute.mSamplerSlot != kGFXUnusedSlot;
    if (samples)
        if (ID3D11SamplerState* sampler = GetSamplerState(MakeSamplerKey(samplerWord, type, texture)))
        {
            if (program.mVertexSamplerSlot != kGFXUnusedSlot)
                mpContext->VSSetSamplers(program.mVertexSamplerSlot, 1, &sampler);
            if (program.mPixelSamplerSlot != kGFXUnusedSlot)
                mpContext->PSSetSamplers(program.mPixelSamplerSlot, 1, &sampler);
            if (program.mGeometrySamplerSlot != kGFXUnusedSlot)
                mpContext->GSSetSamplers(program.mGeometrySamplerSlot, 1, &sampler);
            if (compute.mSamplerSlot != kGFXUnusedSlot)
                mpContext->CSSetSamplers(compute.mSamplerSlot, 1, &sampler);
        }

    ID3D11ShaderResourceView* shaderView = nullptr;
    ID3D11UnorderedAccessView* unorderedView = nullptr;
    if (texture != nullptr)
    {
        // Unordered-access views are made only for a parameter some stage writes.
        if (program.mPixelUnorderedAccess != 0 || compute.mUnorderedAccess != 0)
            unorderedView = texture->GetUnorderedAccessView(mpDevice, view);
        shaderView = texture->GetShaderResourceView(mpDevice, view, RenderDevice::IsAboveLevel6());
    }
    gfx_view_binding::BindParameterViews(*this, program, compute, shaderView, unorderedView);
}
