#pragma once

// The one record through which the renderer drives the Direct3D 11 immediate context, from the
// creation of the device to render shutdown: the device's capability bits, the GPU memory
// statistics, the vertex semantic and format tables, the caches that keep redundant calls from
// reaching the device (shaders, views per stage and slot, the vertex binding, the render state, the
// scissor rectangle, the render targets), the immutable state objects made once per key, the pools
// of per-draw uniform buffers, and a ring of four event queries that serves as the frame fence.
//
// Binding, drawing, fence and frame operations run on the thread that drives the device (no lock);
// the memory counters are atomic because records come and go on any thread.

#include "containers/DArray.h"
#include "render/GFXVertexFormats.h"
#include "render/GPUMemoryStats.h"
#include "render/d3d11/GFXDrawDesc.h"
#include "render/d3d11/GFXPlatformProgram.h"
#include "render/d3d11/GFXPlatformShader.h"
#include "render/d3d11/GFXUniformBufferList.h"
#include "render/states/RenderStateBlock.h"

#include <cstdint>

class QXTexture_DX11;
struct GFXPlatformBuffer;
struct GFXPlatformInputLayout;
struct QXTextureViewParams;
struct ID3D11BlendState;
struct ID3D11DepthStencilState;
struct ID3D11DepthStencilView;
struct ID3D11Device1;
struct ID3D11DeviceChild;
struct ID3D11DeviceContext1;
struct ID3D11Query;
struct ID3D11RasterizerState;
struct ID3D11RenderTargetView;
struct ID3D11SamplerState;
struct ID3D11ShaderResourceView;
struct ID3D11UnorderedAccessView;

// Stages of the view caches and bound shaders, in this order.
enum GFXContextStage : uint32_t
{
    eGFXContextStage_Vertex = 0,
    eGFXContextStage_Pixel = 1,
    eGFXContextStage_Geometry = 2,
    eGFXContextStage_Compute = 3,
    eGFXContextStageCount = 4,
};

// High-water marks: the four shader-resource stages, then the pixel and compute unordered-access
// slots.
enum GFXHighWaterMark : uint32_t
{
    eGFXHighWater_PixelUAV = 4,
    eGFXHighWater_ComputeUAV = 5,
    eGFXHighWaterCount = 6,
};

constexpr uint32_t kGFXShaderResourceSlots = 128;
constexpr uint32_t kGFXUnorderedAccessSlots = 8;
constexpr uint32_t kGFXRenderTargetSlots = 8;
constexpr uint32_t kGFXFenceRingSize = 4;
constexpr uint32_t kGFXSecondaryJobLimit = 8;
constexpr uint32_t kGFXRecentSamplerBits = 3;

class GFXPlatformContext_DX11
{
public:
    struct RenderState
    {
        ID3D11RasterizerState* mpRasterizer = nullptr;
        ID3D11BlendState* mpBlend = nullptr;
        ID3D11DepthStencilState* mpDepthStencil = nullptr;
        QXRenderStateBlock mKey;
        uint64_t mHash = 0; // the sum of the three key words
    };

    struct SamplerState
    {
        ID3D11SamplerState* mpSampler = nullptr;
        uint32_t mKey = 0;
    };

    struct Fence
    {
        ID3D11Query* mpQuery = nullptr;
        uint32_t mValue = 0;
    };

    // Fence update modes: a single poll, blocking only while the ring is full, blocking.
    enum FenceUpdateMode : uint32_t
    {
        eFenceUpdate_Poll = 0,
        eFenceUpdate_BlockWhenFull = 1,
        eFenceUpdate_Block = 2,
    };

    // ---- frames -------------------------------------------------------------------------------
    // Unbinds the hull and domain shaders.
    void PrepareFrame();
    // Returns every binding cache to nothing bound, recycles the frame's uniform buffers, polls the
    // fences (blocking on the oldest when all four are pending) and issues the frame's fence.
    void FinishFrame();

    // ---- binding ------------------------------------------------------------------------------
    // Not filtered: unbinds resources, then sets the first `count` views (at most 8) and the depth
    // view.
    void SetRenderTargets(ID3D11RenderTargetView* const* views, uint32_t count, ID3D11DepthStencilView* depth);
    // The scissor rectangle and render state of a draw; a state whose objects cannot all be made is
    // neither cached nor bound.
    void SetRenderState(const QXRenderStateBlock& key, const GFXScissorRect& scissor);
    // The sampler state of a sampler key, made on first use; null when it cannot be made. A draw's
    // textures take a few samplers over and over: the one last found for a key is tried in its
    // entry of the recent ones (by a hash of the key) before the search.
    ID3D11SamplerState* GetSamplerState(uint32_t key)
    {
        const SamplerState& recent = mRecentSamplers[RecentSamplerIndex(key)];
        return recent.mpSampler != nullptr && recent.mKey == key ? recent.mpSampler : FindSamplerState(key);
    }
    // Binds one parameter's views in every stage whose entry gives it a slot, skipping what the
    // caches say is already bound (inline for the context's own binds: GFXResourceViewBinding.h).
    void BindResources(const GFXProgramParameterEntry& program, const GFXShaderParameterEntry& compute,
                       ID3D11ShaderResourceView* view, ID3D11UnorderedAccessView* unorderedView);
    // Unbinds the vertex binding and every view slot below the high-water marks, and counts the
    // emptying in mViewSlotClears.
    void UnbindResources();
    // Forgets the current render state, so the next draw binds its own.
    void InvalidateRenderState();
    // Forgets every binding cache (views, targets, vertex binding, programs, shaders, render state)
    // without a device call: for after the device context's state was cleared behind them, so that
    // the next draw binds all it needs again. Counted in mViewSlotClears.
    void ForgetBindings();
    // Clears the device context's state and forgets every binding cache.
    void Reset();

    // ---- programs and parameters --------------------------------------------------------------
    // Each parameter operation reads the parameter type's entry of the current program and of the
    // current compute shader (all slots unused without one); a type of 122 or more binds nothing.
    // Binds a program's vertex, pixel and geometry shaders (null: none), leaving compute first.
    void SetProgram(const GFXPlatformProgram* program);
    // Binds a compute shader (null: none), unbinding resources and the graphics program first. A
    // shader record of another stage is taken as none.
    void SetComputeProgram(const GFXPlatformShader* shader);
    // Binds a range of a uniform buffer's current copy, from `offsetInWords`, in every stage that
    // uses the parameter (not filtered).
    void SetUniformBufferRange(uint32_t type, const GFXPlatformBuffer* buffer, uint32_t offsetInWords,
                               uint32_t constantCount);
    // Uploads one draw's uniform block into a pooled buffer of its size bucket and binds it in every
    // stage that uses the parameter; nothing when no stage does or the buffer cannot be made.
    void SetUniformData(uint32_t type, const void* data, uint32_t constantCount);
    // Puts a pooled buffer of a size bucket on that bucket's used list, where the frame's end finds it.
    void UseUniformBuffer(uint32_t bucket, GFXUniformBufferNode* node);
    // Binds the views of a buffer's current copy (null: unbinds) in every stage that uses the
    // parameter.
    void SetBufferResource(uint32_t type, const GFXPlatformBuffer* buffer);
    // Binds a texture's views for the view selection (null: unbinds) in every stage that uses the
    // parameter, and, where a stage samples it, the sampler state of the sampler word (with the
    // type's filter mode, and comparison for shadow-map formats). Sampler calls are not filtered.
    void BindTexture(uint32_t type, QXTexture_DX11* texture, uint32_t samplerWord, const QXTextureViewParams& view);

    // ---- work ---------------------------------------------------------------------------------
    void Draw(const GFXDrawDesc& draw);
    void Dispatch(const GFXDispatchDesc& dispatch);

    // ---- fences -------------------------------------------------------------------------------
    void UpdateFences(uint32_t mode, bool flush);
    // Polls the fences and returns the completed fence value.
    uint32_t GetFenceValue(bool flush);

    // ---- fields, in order ---------------------------------------------------------------------
    uint32_t mCapabilityBits = 0;
    uint32_t mSecondaryJobLimit = 0;
    GPUMemoryStats mMemoryStats;
    VertexSemanticInfo mVertexSemantics[kVertexSemanticCount] = {};
    VertexFormatInfo mVertexFormats[eGFXPlatformFormat_Count] = {};
    uint32_t mFrameFence = 0; // the value the next frame fence carries
    uint8_t mbRecordingFrame = 0;
    ID3D11ShaderResourceView* mShaderResourceViews[eGFXContextStageCount][kGFXShaderResourceSlots] = {};
    ID3D11UnorderedAccessView* mPixelUnorderedAccessViews[kGFXUnorderedAccessSlots] = {};
    ID3D11UnorderedAccessView* mComputeUnorderedAccessViews[kGFXUnorderedAccessSlots] = {};
    uint32_t mHighWater[eGFXHighWaterCount] = {};
    // How many times every view slot was emptied at once (UnbindResources, ForgetBindings): a
    // binder that remembers what it bound compares it with its own count to learn that its views
    // are gone.
    uint32_t mViewSlotClears = 0;
    GFXScissorRect mScissor;
    ID3D11RenderTargetView* mRenderTargets[kGFXRenderTargetSlots] = {};
    ID3D11DepthStencilView* mpDepthStencilView = nullptr;
    Fence mFences[kGFXFenceRingSize];
    QXRenderStateBlock mCurrentRenderState{kNoRenderState};
    const GFXPlatformInputLayout* mpCurrentVertexBinding = nullptr;
    const GFXPlatformProgram* mpCurrentProgram = nullptr;
    const GFXPlatformShader* mpCurrentComputeShader = nullptr;
    ID3D11DeviceChild* mBoundShaders[eGFXContextStageCount] = {};
    GFXUniformBufferList mUniformBufferLists[2 * kGFXUniformBufferBuckets];
    // The buckets whose used list took a buffer this frame, a bit each: the frame's end visits only
    // those rather than every bucket's list.
    uint64_t mUsedUniformBuckets[kGFXUniformBufferBuckets / 64] = {};
    DArray<SamplerState> mSamplerStates; // sorted by key
    // Per entry, the sampler GetSamplerState last found or made for a key of that entry's hash
    // (null: none).
    SamplerState mRecentSamplers[1u << kGFXRecentSamplerBits];
    DArray<RenderState> mRenderStates; // sorted by hash; equal hashes adjacent
    uint32_t mCompletedFence = 0;
    uint32_t mFenceWriteIndex = 0;
    uint32_t mFenceReadIndex = 0;
    uint32_t mFencePendingCount = 0;

    // The device and its immediate context, as device creation holds them.
    ID3D11Device1* mpDevice = nullptr;
    ID3D11DeviceContext1* mpContext = nullptr;
    // A fence answered with an error once: the device is gone, and the fences count as passed.
    bool mbDeviceLossLogged = false;

    // The current render state when none is bound: all three words 0xFFFFFFFF.
    static constexpr QXRenderStateBlock kNoRenderState{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

private:
    void PollOldestFence(bool block, bool flush, bool& passed);
    static uint32_t RecentSamplerIndex(uint32_t key) { return (key * 2654435761u) >> (32 - kGFXRecentSamplerBits); }
    // GetSamplerState past its recent entry: the search, or the making, of the sampler.
    ID3D11SamplerState* FindSamplerState(uint32_t key);
};

// Makes the context once (a second call does nothing) for the device that device creation made.
// False when there is no device or one of the four fence queries cannot be made (nothing is then
// left behind).
bool CreateGFXPlatformContext();
// Waits for the GPU, releases every cached object and deletes the context; nothing without one.
void DestroyGFXPlatformContext();
GFXPlatformContext_DX11* GetGFXPlatformContext();

// One poll of an event query (blocking: polls with back-off until it is no longer S_FALSE); the last
// GetData result.
int32_t WaitForGPUQuery(ID3D11Query* query, bool block, bool flush);

// The bracket creation jobs put around making device objects on worker threads: the token is always
// -1 and the closing call does nothing on this back end.
int32_t BeginDeviceObjectCreation();
void EndDeviceObjectCreation(int32_t token);

// {whether graphics memory has a budget of its own, graphics bytes in use}, from the GPU memory
// statistics.
struct GraphicsMemoryStats
{
    bool mbHasOwnBudget = false;
    uint64_t mBytesInUse = 0;
};
GraphicsMemoryStats GetGraphicsMemoryStats();
