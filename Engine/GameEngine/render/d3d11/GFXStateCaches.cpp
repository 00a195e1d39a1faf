#include "render/d3d11/GFXPlatformContext_DX11.h"

#include "d3d11/D3D11.h"
#include "render/config/ReversedDepth.h"
#include "render/d3d11/GFXStateObjectDescs.h"

#include <cstring>

namespace
{
uint64_t RenderStateHash(const QXRenderStateBlock& key)
{
    return uint64_t{key.mData[0]} + uint64_t{key.mData[1]} + uint64_t{key.mData[2]};
}

// The first index whose element's value is not below `value` (the size when there is none).
template <class T, class ValueOf>
int32_t LowerBound(const DArray<T>& array, uint64_t value, ValueOf valueOf)
{
    int32_t low = 0;
    int32_t high = array.GetSize();
    while (low < high)
    {
        const int32_t middle = low + (high - low) / 2;
        if (valueOf(array[middle]) < value)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Inserts at `index`, moving the tail up by one; false (array unchanged) when it cannot grow.
template <class T>
bool InsertAt(DArray<T>& array, int32_t index, const T& value)
{
    if (!array.Push(value))
        return false;
    const int32_t last = array.GetSize() - 1;
    if (index < last)
    {
        std::memmove(static_cast<void*>(&array[index + 1]), &array[index],
                     sizeof(T) * static_cast<size_t>(last - index));
        array[index] = value;
    }
    return true;
}

template <class T>
void ReleaseIfMade(T* object)
{
    if (object != nullptr)
        object->Release();
}
} // namespace

void GFXPlatformContext_DX11::SetRenderState(const QXRenderStateBlock& key, const GFXScissorRect& scissor)
{
    if (!(scissor == mScissor))
    {
        const D3D11_RECT rect{scissor.mX, scissor.mY, scissor.mX + scissor.mWidth, scissor.mY + scissor.mHeight};
        mpContext->RSSetScissorRects(1, &rect);
        mScissor = scissor;
    }
    if (mCurrentRenderState != kNoRenderState && mCurrentRenderState == key)
        return;

    const uint64_t hash = RenderStateHash(key);
    const int32_t position = LowerBound(mRenderStates, hash, [](const RenderState& state) { return state.mHash; });
    const RenderState* found = nullptr;
    for (int32_t i = position; i < mRenderStates.GetSize() && mRenderStates[i].mHash == hash; ++i)
        if (mRenderStates[i].mKey == key)
        {
            found = &mRenderStates[i];
            break;
        }

    RenderState made;
    if (found == nullptr)
    {
        const bool reversed = IsReversedDepthInUse();
        const D3D11_RASTERIZER_DESC rasterizer = BuildRasterizerDesc(key, reversed);
        const D3D11_BLEND_DESC blend = BuildBlendDesc(key);
        const D3D11_DEPTH_STENCIL_DESC depthStencil = BuildDepthStencilDesc(key, reversed);
        mpDevice->CreateRasterizerState(&rasterizer, &made.mpRasterizer);
        mpDevice->CreateBlendState(&blend, &made.mpBlend);
        mpDevice->CreateDepthStencilState(&depthStencil, &made.mpDepthStencil);
        made.mKey = key;
        made.mHash = hash;
        const bool complete = made.mpRasterizer != nullptr && made.mpBlend != nullptr && made.mpDepthStencil != nullptr;
        if (!complete || !InsertAt(mRenderStates, position, made))
        {
            // Not cached and not bound: the draw goes on with the states bound before.
            ReleaseIfMade(made.mpRasterizer);
            ReleaseIfMade(made.mpBlend);
            ReleaseIfMade(made.mpDepthStencil);
            return;
        }
        found = &made;
    }

    mpContext->RSSetState(found->mpRasterizer);
    mpContext->OMSetDepthStencilState(found->mpDepthStencil, QXRenderStateBlock::GetField(key, eRSField_StencilRef));
    mpContext->OMSetBlendState(found->mpBlend, nullptr, 0xFFFFFFFFu);
    mCurrentRenderState = key;
}

ID3D11SamplerState* GFXPlatformContext_DX11::FindSamplerState(uint32_t key)
{
    SamplerState& recent = mRecentSamplers[RecentSamplerIndex(key)];
    const auto keyOf = [](const SamplerState& state) { return uint64_t{state.mKey}; };
    const int32_t position = LowerBound(mSamplerStates, key, keyOf);
    if (position < mSamplerStates.GetSize() && mSamplerStates[position].mKey == key)
    {
        recent = mSamplerStates[position];
        return recent.mpSampler;
    }

    const D3D11_SAMPLER_DESC desc = BuildSamplerDesc(key);
    SamplerState made;
    made.mKey = key;
    if (FAILED(mpDevice->CreateSamplerState(&desc, &made.mpSampler)) || made.mpSampler == nullptr)
        return nullptr;
    if (!InsertAt(mSamplerStates, LowerBound(mSamplerStates, key, keyOf), made))
    {
        made.mpSampler->Release();
        return nullptr;
    }
    recent = made;
    return made.mpSampler;
}
