#include "render/d3d11/GFXPlatformContext_DX11.h"

#include "d3d11/D3D11.h"
#include "render/d3d11/GFXPlatformInputLayout.h"
#include "render/d3d11/GFXResourceViewBinding.h"

#include <bit>

static_assert(kGFXUniformBufferBuckets % 64 == 0, "the used buckets fill whole words of the mask");

namespace
{
using SetShaderResources = void (ID3D11DeviceContext::*)(UINT, UINT, ID3D11ShaderResourceView* const*);

// The device call of each stage's shader-resource slots, in stage order.
constexpr SetShaderResources kSetShaderResources[eGFXContextStageCount] = {
    &ID3D11DeviceContext::VSSetShaderResources,
    &ID3D11DeviceContext::PSSetShaderResources,
    &ID3D11DeviceContext::GSSetShaderResources,
    &ID3D11DeviceContext::CSSetShaderResources,
};

ID3D11Buffer* const kNullBuffers[kGFXMaxVertexStreams] = {};
const UINT kZeroes[kGFXMaxVertexStreams] = {};
ID3D11ShaderResourceView* const kNullShaderResources[kGFXShaderResourceSlots] = {};
ID3D11UnorderedAccessView* const kNullUnorderedViews[kGFXUnorderedAccessSlots] = {};
ID3D11RenderTargetView* const kNullRenderTargets[kGFXRenderTargetSlots] = {};
} // namespace

void GFXPlatformContext_DX11::BindResources(const GFXProgramParameterEntry& program,
                                            const GFXShaderParameterEntry& compute, ID3D11ShaderResourceView* view,
                                            ID3D11UnorderedAccessView* unorderedView)
{
    gfx_view_binding::BindParameterViews(*this, program, compute, view, unorderedView);
}

void GFXPlatformContext_DX11::UnbindResources()
{
    ++mViewSlotClears;
    if (mpCurrentVertexBinding != nullptr)
    {
        mpContext->IASetVertexBuffers(0, mpCurrentVertexBinding->mStreamCount, kNullBuffers, kZeroes, kZeroes);
        mpContext->IASetIndexBuffer(nullptr, DXGI_FORMAT_R16_UINT, 0);
        mpContext->IASetInputLayout(nullptr);
        mpCurrentVertexBinding = nullptr;
    }
    for (uint32_t stage = 0; stage < eGFXContextStageCount; ++stage)
    {
        const uint32_t mark = mHighWater[stage];
        if (mark == 0)
            continue;
        for (uint32_t slot = 0; slot < mark; ++slot)
            mShaderResourceViews[stage][slot] = nullptr;
        (mpContext->*kSetShaderResources[stage])(0, mark, kNullShaderResources);
        mHighWater[stage] = 0;
    }
    if (const uint32_t mark = mHighWater[eGFXHighWater_PixelUAV]; mark != 0)
    {
        for (uint32_t slot = 0; slot < mark; ++slot)
            mPixelUnorderedAccessViews[slot] = nullptr;
        mpContext->OMSetRenderTargetsAndUnorderedAccessViews(D3D11_KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL, nullptr,
                                                             nullptr, 0, mark, kNullUnorderedViews, nullptr);
        mHighWater[eGFXHighWater_PixelUAV] = 0;
    }
    if (const uint32_t mark = mHighWater[eGFXHighWater_ComputeUAV]; mark != 0)
    {
        for (uint32_t slot = 0; slot < mark; ++slot)
            mComputeUnorderedAccessViews[slot] = nullptr;
        mpContext->CSSetUnorderedAccessViews(0, mark, kNullUnorderedViews, nullptr);
        mHighWater[eGFXHighWater_ComputeUAV] = 0;
    }
}

void GFXPlatformContext_DX11::SetRenderTargets(ID3D11RenderTargetView* const* views, uint32_t count,
                                               ID3D11DepthStencilView* depth)
{
    UnbindResources();
    const uint32_t given = views == nullptr ? 0 : (count < kGFXRenderTargetSlots ? count : kGFXRenderTargetSlots);
    for (uint32_t slot = 0; slot < kGFXRenderTargetSlots; ++slot)
        mRenderTargets[slot] = slot < given ? views[slot] : nullptr;
    mpDepthStencilView = depth;
    mpContext->OMSetRenderTargets(kGFXRenderTargetSlots, mRenderTargets, depth);
}

void GFXPlatformContext_DX11::UseUniformBuffer(uint32_t bucket, GFXUniformBufferNode* node)
{
    if (bucket >= kGFXUniformBufferBuckets || node == nullptr)
        return;
    mUniformBufferLists[kGFXUniformBufferBuckets + bucket].PushFront(node);
    mUsedUniformBuckets[bucket / 64] |= uint64_t{1} << (bucket % 64);
}

void GFXPlatformContext_DX11::PrepareFrame()
{
    mpContext->HSSetShader(nullptr, nullptr, 0);
    mpContext->DSSetShader(nullptr, nullptr, 0);
}

void GFXPlatformContext_DX11::FinishFrame()
{
    UnbindResources();
    mScissor = GFXScissorRect{};
    mpCurrentProgram = nullptr;
    mpCurrentComputeShader = nullptr;
    for (ID3D11DeviceChild*& shader : mBoundShaders)
        shader = nullptr;
    mpContext->VSSetShader(nullptr, nullptr, 0);
    mpContext->PSSetShader(nullptr, nullptr, 0);
    mpContext->GSSetShader(nullptr, nullptr, 0);
    mpContext->CSSetShader(nullptr, nullptr, 0);

    for (ID3D11RenderTargetView*& target : mRenderTargets)
        target = nullptr;
    mpDepthStencilView = nullptr;
    mpContext->OMSetRenderTargets(kGFXRenderTargetSlots, kNullRenderTargets, nullptr);

    for (uint32_t word = 0; word < kGFXUniformBufferBuckets / 64; ++word)
    {
        for (uint64_t bits = mUsedUniformBuckets[word]; bits != 0; bits &= bits - 1)
        {
            const uint32_t bucket = word * 64 + static_cast<uint32_t>(std::countr_zero(bits));
            mUniformBufferLists[bucket].Prepend(mUniformBufferLists[kGFXUniformBufferBuckets + bucket]);
        }
        mUsedUniformBuckets[word] = 0;
    }

    UpdateFences(eFenceUpdate_BlockWhenFull, false);

    // The frame's fence: End on the ring entry at the write position.
    Fence& fence = mFences[mFenceWriteIndex];
    fence.mValue = mFrameFence;
    ++mFrameFence;
    mpContext->End(fence.mpQuery);
    ++mFencePendingCount;
    mFenceWriteIndex = (mFenceWriteIndex + 1) % kGFXFenceRingSize;
}
