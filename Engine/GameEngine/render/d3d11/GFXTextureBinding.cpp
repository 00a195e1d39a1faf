// Texture parameters bound through the platform context: the sampler state each sampling stage
// gets, and the texture's views, which go through the per-slot caches.

#include "d3d11/D3D11.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/d3d11/GFXStateObjectDescs.h"
#include "render/d3d11/QXTexture_DX11.h"
#include "render/d3d11/SurfaceFormat.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/states/SamplerStateBlock.h"

namespace
{
using SetSamplers = void (ID3D11DeviceContext::*)(UINT, UINT, ID3D11SamplerState* const*);

constexpr SetSamplers kSetSamplers[eGFXContextStageCount] = {
    &ID3D11DeviceContext::VSSetSamplers,
    &ID3D11DeviceContext::PSSetSamplers,
    &ID3D11DeviceContext::GSSetSamplers,
    &ID3D11DeviceContext::CSSetSamplers,
};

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
    const GFXProgramParameterEntry& program =
        mpCurrentProgram != nullptr ? mpCurrentProgram->mParameters[type] : kUnusedProgramParameterEntry;
    const GFXShaderParameterEntry& compute =
        mpCurrentComputeShader != nullptr ? mpCurrentComputeShader->mParameters[type] : kUnusedShaderParameterEntry;

    const uint8_t samplerSlots[eGFXContextStageCount] = {program.mVertexSamplerSlot, program.mPixelSamplerSlot,
                                                         program.mGeometrySamplerSlot, compute.mSamplerSlot};
    bool samples = false;
    for (uint8_t slot : samplerSlots)
        samples = samples || slot != kGFXUnusedSlot;
    if (samples)
        if (ID3D11SamplerState* sampler = GetSamplerState(MakeSamplerKey(samplerWord, type, texture)))
            for (uint32_t stage = 0; stage < eGFXContextStageCount; ++stage)
                if (samplerSlots[stage] != kGFXUnusedSlot)
                    (mpContext->*kSetSamplers[stage])(samplerSlots[stage], 1, &sampler);

    ID3D11ShaderResourceView* shaderView = nullptr;
    ID3D11UnorderedAccessView* unorderedView = nullptr;
    if (texture != nullptr)
    {
        // Unordered-access views are made only for a parameter some stage writes.
        if (program.mPixelUnorderedAccess != 0 || compute.mUnorderedAccess != 0)
            unorderedView = texture->GetUnorderedAccessView(mpDevice, view);
        shaderView = texture->GetShaderResourceView(mpDevice, view, RenderDevice::IsAboveLevel6());
    }
    BindResources(program, compute, shaderView, unorderedView);
}
