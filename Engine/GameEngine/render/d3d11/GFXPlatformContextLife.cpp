#include "render/d3d11/GFXPlatformContext_DX11.h"

#include "core/diag/Diagnostics.h"
#include "core/memory/PooledAllocation.h"
#include "d3d11/D3D11.h"
#include "render/GFXPlatform.h"
#include "render/config/RenderDevice.h"

#include <new>

namespace
{
GFXPlatformContext_DX11* gContext = nullptr;

constexpr uint32_t kAlwaysSetCapabilityBits =
    (1u << 0) | (1u << 3) | (1u << 4) | (1u << 6) | (1u << 7) | (1u << 8) | (1u << 10);
constexpr uint32_t kUniformBuffersOnGPUBit = 1u << 1;
constexpr uint32_t kUniformBuffersPerDrawBit = 1u << 2;

template <class T>
void ReleaseContextObject(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// Bit 1 when the device can keep uniform buffers on the GPU and bind them by range, else bit 2.
uint32_t UniformBufferCapability(ID3D11Device1* device)
{
    D3D11_FEATURE_DATA_D3D11_OPTIONS options{};
    const bool read = SUCCEEDED(device->CheckFeatureSupport(D3D11_FEATURE_D3D11_OPTIONS, &options, sizeof(options)));
    const bool ranges = read && options.ConstantBufferOffsetting && options.ConstantBufferPartialUpdate &&
                        options.MapNoOverwriteOnDynamicConstantBuffer;
    return ranges ? kUniformBuffersOnGPUBit : kUniformBuffersPerDrawBit;
}

void ReleaseFenceQueries(GFXPlatformContext_DX11& context)
{
    for (GFXPlatformContext_DX11::Fence& fence : context.mFences)
        ReleaseContextObject(fence.mpQuery);
}

// The fence ring needs all four queries: a ring with an empty slot could never tell the GPU's
// progress, so a query that cannot be made fails the creation.
bool CreateFenceQueries(GFXPlatformContext_DX11& context)
{
    const D3D11_QUERY_DESC desc{D3D11_QUERY_EVENT, 0};
    for (GFXPlatformContext_DX11::Fence& fence : context.mFences)
        if (FAILED(context.mpDevice->CreateQuery(&desc, &fence.mpQuery)) || fence.mpQuery == nullptr)
        {
            fence.mpQuery = nullptr;
            ReleaseFenceQueries(context);
            return false;
        }
    return true;
}

void ReleaseUniformBuffers(GFXPlatformContext_DX11& context)
{
    for (GFXUniformBufferList& list : context.mUniformBufferLists)
        while (GFXUniformBufferNode* node = list.PopFront())
        {
            ReleaseContextObject(node->mpBuffer);
            node->~GFXUniformBufferNode();
            PooledFree(node, sizeof(GFXUniformBufferNode));
        }
}

void ReleaseStateObjects(GFXPlatformContext_DX11& context)
{
    for (int32_t i = 0; i < context.mSamplerStates.GetSize(); ++i)
        ReleaseContextObject(context.mSamplerStates[i].mpSampler);
    for (int32_t i = 0; i < context.mRenderStates.GetSize(); ++i)
    {
        GFXPlatformContext_DX11::RenderState& state = context.mRenderStates[i];
        ReleaseContextObject(state.mpRasterizer);
        ReleaseContextObject(state.mpBlend);
        ReleaseContextObject(state.mpDepthStencil);
    }
    context.mSamplerStates.mSize = 0;
    for (GFXPlatformContext_DX11::SamplerState& recent : context.mRecentSamplers)
        recent = GFXPlatformContext_DX11::SamplerState{};
    context.mRenderStates.mSize = 0;
}
} // namespace

bool CreateGFXPlatformContext()
{
    if (gContext != nullptr)
        return true;
    ID3D11Device1* device = RenderDevice::GetDevice();
    ID3D11DeviceContext1* deviceContext = RenderDevice::GetContext();
    if (device == nullptr || deviceContext == nullptr)
        return false;

    GFXPlatformContext_DX11* context = new (std::nothrow) GFXPlatformContext_DX11();
    if (context == nullptr)
        return false;
    InitGFXPlatformContextBase(*context);
    context->mpDevice = device;
    context->mpContext = deviceContext;
    context->mCapabilityBits = kAlwaysSetCapabilityBits | UniformBufferCapability(device);
    context->mSecondaryJobLimit = kGFXSecondaryJobLimit;
    context->mMemoryStats.mBudget.store(RenderDevice::GetTextureMemoryBudget(), std::memory_order_relaxed);
    if (!CreateFenceQueries(*context))
    {
        EngineLog(LogLevel::Report, "Render", "The frame fence queries could not be made: no graphics platform\n");
        delete context;
        return false;
    }
    gContext = context;
    return true;
}

void DestroyGFXPlatformContext()
{
    GFXPlatformContext_DX11* context = gContext;
    if (context == nullptr)
        return;
    context->UpdateFences(GFXPlatformContext_DX11::eFenceUpdate_Block, true);
    ReleaseUniformBuffers(*context);
    ReleaseFenceQueries(*context);
    ReleaseStateObjects(*context);
    gContext = nullptr;
    delete context;
}

GFXPlatformContext_DX11* GetGFXPlatformContext()
{
    return gContext;
}

void GFXPlatformContext_DX11::InvalidateRenderState()
{
    mCurrentRenderState = kNoRenderState;
}

void GFXPlatformContext_DX11::ForgetBindings()
{
    ++mViewSlotClears;
    for (auto& stage : mShaderResourceViews)
        for (ID3D11ShaderResourceView*& view : stage)
            view = nullptr;
    for (ID3D11UnorderedAccessView*& view : mPixelUnorderedAccessViews)
        view = nullptr;
    for (ID3D11UnorderedAccessView*& view : mComputeUnorderedAccessViews)
        view = nullptr;
    for (uint32_t& mark : mHighWater)
        mark = 0;
    mScissor = GFXScissorRect{};
    for (ID3D11RenderTargetView*& target : mRenderTargets)
        target = nullptr;
    mpDepthStencilView = nullptr;
    mpCurrentVertexBinding = nullptr;
    mpCurrentProgram = nullptr;
    mpCurrentComputeShader = nullptr;
    for (ID3D11DeviceChild*& shader : mBoundShaders)
        shader = nullptr;
    InvalidateRenderState();
}

void GFXPlatformContext_DX11::Reset()
{
    mpContext->ClearState();
    ForgetBindings();
}

int32_t BeginDeviceObjectCreation()
{
    return -1;
}

void EndDeviceObjectCreation(int32_t) {}

GraphicsMemoryStats GetGraphicsMemoryStats()
{
    const GPUMemoryStats& stats = GetGPUMemoryStats();
    GraphicsMemoryStats result;
    result.mbHasOwnBudget = stats.mBudget.load(std::memory_order_relaxed) != 0;
    result.mBytesInUse = stats.mTotal.load(std::memory_order_relaxed);
    return result;
}
