#pragma once

// The platform context's binding of one parameter's views in every stage, inline in the files that
// bind textures and buffers: a draw's changed texture comes here.

#include "d3d11/D3D11.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"

#include <cstdint>

namespace gfx_view_binding
{
using SetStageShaderResources = void (ID3D11DeviceContext::*)(UINT, UINT, ID3D11ShaderResourceView* const*);

inline void RaiseViewHighWater(uint32_t& mark, uint32_t slot)
{
    if (mark < slot + 1)
        mark = slot + 1;
}

// One stage's shader-resource slot: the device is called only when its cache holds another view.
template <SetStageShaderResources Set>
inline void BindStageView(ID3D11DeviceContext1* context, ID3D11ShaderResourceView** cache, uint32_t& mark,
                          uint32_t slot, ID3D11ShaderResourceView* view)
{
    if (slot >= kGFXShaderResourceSlots || cache[slot] == view)
        return;
    (context->*Set)(slot, 1, &view);
    cache[slot] = view;
    RaiseViewHighWater(mark, slot);
}

// GFXPlatformContext_DX11::BindResources, inline where a draw's texture and buffer binds call it.
[[gnu::always_inline]] inline void BindParameterViews(GFXPlatformContext_DX11& context,
                                                      const GFXProgramParameterEntry& program,
                                                      const GFXShaderParameterEntry& compute,
                                                      ID3D11ShaderResourceView* view,
                                                      ID3D11UnorderedAccessView* unorderedView)
{
    // Stage by stage in context stage order (vertex, pixel, geometry, compute), each straight to its
    // own call: a texture or buffer bind of a draw comes here.
    if (program.mVertexSlot != kGFXUnusedSlot)
        BindStageView<&ID3D11DeviceContext::VSSetShaderResources>(
            context.mpContext, context.mShaderResourceViews[eGFXContextStage_Vertex],
            context.mHighWater[eGFXContextStage_Vertex], program.mVertexSlot, view);
    if (program.mPixelSlot != kGFXUnusedSlot)
    {
        const uint32_t slot = program.mPixelSlot;
        if (program.mPixelUnorderedAccess == 0)
            BindStageView<&ID3D11DeviceContext::PSSetShaderResources>(
                context.mpContext, context.mShaderResourceViews[eGFXContextStage_Pixel],
                context.mHighWater[eGFXContextStage_Pixel], slot, view);
        // A slot past the unordered-access registers is not bindable: nothing is called.
        else if (slot < kGFXUnorderedAccessSlots && context.mPixelUnorderedAccessViews[slot] != unorderedView)
        {
            context.mpContext->OMSetRenderTargetsAndUnorderedAccessViews(
                D3D11_KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL, nullptr, nullptr, slot, 1, &unorderedView, nullptr);
            context.mPixelUnorderedAccessViews[slot] = unorderedView;
            RaiseViewHighWater(context.mHighWater[eGFXHighWater_PixelUAV], slot);
        }
    }
    if (program.mGeometrySlot != kGFXUnusedSlot)
        BindStageView<&ID3D11DeviceContext::GSSetShaderResources>(
            context.mpContext, context.mShaderResourceViews[eGFXContextStage_Geometry],
            context.mHighWater[eGFXContextStage_Geometry], program.mGeometrySlot, view);
    if (compute.mSlot != kGFXUnusedSlot)
    {
        const uint32_t slot = compute.mSlot;
        if (compute.mUnorderedAccess == 0)
            BindStageView<&ID3D11DeviceContext::CSSetShaderResources>(
                context.mpContext, context.mShaderResourceViews[eGFXContextStage_Compute],
                context.mHighWater[eGFXContextStage_Compute], slot, view);
        else if (slot < kGFXUnorderedAccessSlots && context.mComputeUnorderedAccessViews[slot] != unorderedView)
        {
            context.mpContext->CSSetUnorderedAccessViews(slot, 1, &unorderedView, nullptr);
            context.mComputeUnorderedAccessViews[slot] = unorderedView;
            RaiseViewHighWater(context.mHighWater[eGFXHighWater_ComputeUAV], slot);
        }
    }
}
} // namespace gfx_view_binding
