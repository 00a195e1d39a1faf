#pragma once

// The Vulkan device's immediate context. It holds a reference to everything bound until it is
// unbound or the state is cleared, with the values bound beside them (offsets, strides, viewports,
// constant ranges) for the pipelines to come; clears, copies, updates and maps are recorded into the
// core's command buffer and reach the GPU at Flush, at Present, or when a map or query must wait.
// Draws record into a render pass over the bound targets, begun at the first draw after the targets
// change or anything else was recorded; the pipeline, descriptor sets and vertex buffers are bound
// again only when what they are made from changed (a WRITE_DISCARD map of a bound constant buffer
// changes only a dynamic offset); a draw after which nothing changed records the draw alone. A
// draw that cannot be made (no vertex shader, a geometry, hull or domain shader bound, a resource
// the shader reads unbound, no viewport, no target) is dropped. Its reference count is the device's.

#include "d3d11/recording/ComObject.h"
#include "vulkan/VulkanPipelines.h"

#include <array>
#include <vector>

namespace vkdev
{
class Device;

class Context final : public ID3D11DeviceContext1
{
public:
    Context(Device& device, std::shared_ptr<Core> core, Pipelines& pipelines)
        : mDevice(device), mCore(std::move(core)), mPipelines(pipelines)
    {
        ClearState();
    }
    ~Context();

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetPrivateDataInterface(REFGUID name, const IUnknown* data) override { return mPrivate.Set(name, data); }

#define VKDEV_STAGE_METHODS(Stage, ShaderInterface)                                                           \
    void Stage##SetShader(ShaderInterface* shader, ID3D11ClassInstance* const*, UINT) override;               \
    void Stage##SetConstantBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers) override;            \
    void Stage##SetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView* const* views) override;  \
    void Stage##SetSamplers(UINT start, UINT count, ID3D11SamplerState* const* samplers) override;            \
    void Stage##SetConstantBuffers1(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* firsts, \
                                    const UINT* counts) override;
    VKDEV_STAGE_METHODS(VS, ID3D11VertexShader)
    VKDEV_STAGE_METHODS(HS, ID3D11HullShader)
    VKDEV_STAGE_METHODS(DS, ID3D11DomainShader)
    VKDEV_STAGE_METHODS(GS, ID3D11GeometryShader)
    VKDEV_STAGE_METHODS(PS, ID3D11PixelShader)
    VKDEV_STAGE_METHODS(CS, ID3D11ComputeShader)
#undef VKDEV_STAGE_METHODS

    void CSSetUnorderedAccessViews(UINT start, UINT count, ID3D11UnorderedAccessView* const* views,
                                   const UINT* initialCounts) override;
    void IASetInputLayout(ID3D11InputLayout* layout) override;
    void IASetVertexBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                            const UINT* offsets) override;
    void IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) override;
    void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) override
    {
        if (mTopology == topology)
            return;
        mPipelineDirty = true;
        mDrawsReady = 0;
        mTopology = topology;
    }
    void RSSetState(ID3D11RasterizerState* state) override;
    void RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports) override;
    void RSSetScissorRects(UINT count, const D3D11_RECT* rects) override;
    void OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) override;
    void OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) override;
    void OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views,
                            ID3D11DepthStencilView* depthStencil) override;
    void OMSetRenderTargetsAndUnorderedAccessViews(UINT targetCount, ID3D11RenderTargetView* const* targets,
                                                   ID3D11DepthStencilView* depthStencil, UINT uavStart, UINT uavCount,
                                                   ID3D11UnorderedAccessView* const* uavs,
                                                   const UINT* initialCounts) override;

    void Draw(UINT vertexCount, UINT startVertex) override;
    void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) override;
    void DrawInstanced(UINT vertexCount, UINT instanceCount, UINT startVertex, UINT startInstance) override;
    void DrawIndexedInstanced(UINT indexCount, UINT instanceCount, UINT startIndex, INT baseVertex,
                              UINT startInstance) override;
    void DrawInstancedIndirect(ID3D11Buffer* arguments, UINT offset) override;
    void DrawIndexedInstancedIndirect(ID3D11Buffer* arguments, UINT offset) override;
    void Dispatch(UINT x, UINT y, UINT z) override;
    void DispatchIndirect(ID3D11Buffer* arguments, UINT offset) override;

    HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                D3D11_MAPPED_SUBRESOURCE* mapped) override;
    void Unmap(ID3D11Resource* resource, UINT subresource) override;
    void UpdateSubresource(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, const void* data,
                           UINT rowPitch, UINT depthPitch) override;
    void UpdateSubresource1(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, const void* data,
                            UINT rowPitch, UINT depthPitch, UINT) override
    {
        UpdateSubresource(resource, subresource, box, data, rowPitch, depthPitch);
    }
    void CopyResource(ID3D11Resource* destination, ID3D11Resource* source) override;
    void CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y, UINT z,
                               ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* sourceBox) override;
    void ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4]) override;
    void ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil) override;
    void ClearUnorderedAccessViewUint(ID3D11UnorderedAccessView* view, const UINT values[4]) override;
    void ClearUnorderedAccessViewFloat(ID3D11UnorderedAccessView* view, const FLOAT values[4]) override;
    void Begin(ID3D11Asynchronous*) override {}
    void End(ID3D11Asynchronous* async) override;
    HRESULT GetData(ID3D11Asynchronous* async, void* data, UINT dataSize, UINT getDataFlags) override;
    void Flush() override;
    void ClearState() override;

private:
    static constexpr UINT kStages = 6;
    static constexpr UINT kShaderBase = 0;
    static constexpr UINT kConstantBase = kShaderBase + kStages;
    static constexpr UINT kResourceBase = kConstantBase + kStages * D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;
    static constexpr UINT kSamplerBase = kResourceBase + kStages * D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT;
    static constexpr UINT kComputeUavBase = kSamplerBase + kStages * D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT;
    static constexpr UINT kPixelUavBase = kComputeUavBase + D3D11_PS_CS_UAV_REGISTER_COUNT;
    static constexpr UINT kTargetBase = kPixelUavBase + D3D11_PS_CS_UAV_REGISTER_COUNT;
    static constexpr UINT kDepthSlot = kTargetBase + D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT;
    static constexpr UINT kVertexBufferBase = kDepthSlot + 1;
    static constexpr UINT kIndexSlot = kVertexBufferBase + D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT;
    static constexpr UINT kLayoutSlot = kIndexSlot + 1;
    static constexpr UINT kBlendSlot = kLayoutSlot + 1;
    static constexpr UINT kDepthStateSlot = kBlendSlot + 1;
    static constexpr UINT kRasterSlot = kDepthStateSlot + 1;
    static constexpr UINT kSlotCount = kRasterSlot + 1;

    void Bind(UINT slot, IUnknown* object);
    void MarkDirty(UINT slot);
    // Everything a draw needs recorded into the open render pass; false drops the draw.
    bool PrepareDraw(bool indexed);
    // Nothing changed since the last draw of the open pass (`wanted`: kDrawReady, or kIndexedReady
    // for an indexed draw): what it bound still holds, and the draw alone is recorded.
    bool DrawsReady(uint8_t wanted) const;
    bool BeginPass();
    VkCommandBuffer PrepareDispatch();
    bool BindStage(UINT stage, const ShaderProgram& program, VkPipelineBindPoint point, VkPipelineLayout layout,
                   uint32_t setIndex, VkCommandBuffer commands);
    bool WriteSet(UINT stage, const ShaderProgram& program, VkDescriptorSet set);
    VkPipeline FindPipeline(const GraphicsKey& key);
    template <class View>
    void ClearUav(View* view, const VkClearColorValue& value, uint32_t fillWord);
    template <class T>
    void BindRange(UINT base, UINT limit, UINT start, UINT count, T* const* objects);
    void BindConstants(UINT stage, UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* firsts,
                       const UINT* counts);

    // Lockstep keeps the recording device's timeline: ends of queries and copies into STAGING
    // resources are numbered in the order made; a flush point completes every one made before it,
    // and a map that waits for a copy completes those up to that copy.
    void CatchUpFlushPoints();
    void NoteStagingWrite(Resource& resource, UINT subresource, uint64_t event);
    HRESULT LockstepStagingAnswer(const Resource& resource, UINT subresource, UINT mapFlags);

    Device& mDevice;
    std::shared_ptr<Core> mCore;
    // The last depth-stencil clear recorded, with the core's count of recorded work just after it.
    struct DepthClear
    {
        VkImage image = VK_NULL_HANDLE;
        VkImageSubresourceRange range{};
        VkClearDepthStencilValue value{};
        uint64_t work = 0;
    };
    DepthClear mLastDepthClear;
    uint64_t mLockstepEvents = 0;
    uint64_t mLockstepCompleted = 0;
    uint64_t mLockstepFlushPoints = 0;
    d3d11rec::PrivateInterfaces mPrivate;
    std::array<IUnknown*, kSlotCount> mSlots{};
    // Constant ranges (first constant, count) per stage and slot: 0 and 4096 for whole-buffer binds.
    std::array<std::array<std::pair<UINT, UINT>, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT>, kStages>
        mConstantRanges{};
    std::array<UINT, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> mStrides{};
    std::array<UINT, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> mOffsets{};
    DXGI_FORMAT mIndexFormat = DXGI_FORMAT_UNKNOWN;
    UINT mIndexOffset = 0;
    D3D11_PRIMITIVE_TOPOLOGY mTopology = D3D_PRIMITIVE_TOPOLOGY_UNDEFINED;
    std::vector<D3D11_VIEWPORT> mViewports;
    std::vector<D3D11_RECT> mScissors;
    std::array<FLOAT, 4> mBlendFactor{1.0f, 1.0f, 1.0f, 1.0f};
    UINT mSampleMask = 0xffffffffu;
    UINT mStencilRef = 0;

    // What the pipelines are made from, and what was last recorded.
    Pipelines& mPipelines;
    D3D11_BLEND_DESC mBlendDesc{};
    D3D11_DEPTH_STENCIL_DESC mDepthDesc{};
    D3D11_RASTERIZER_DESC mRasterDesc{};
    bool mPipelineDirty = true;
    bool mProgramsDirty = true; // the shader or input layout slots changed
    bool mPassDirty = true;
    bool mVertexDirty = true;
    bool mDynamicDirty = true;
    std::array<bool, kStages> mStageDirty{};
    // What the last draw in the open pass left ready: kDrawReady when nothing it was made from has
    // changed since, kIndexedReady when the index buffer was bound for it too. Any change clears it.
    static constexpr uint8_t kDrawReady = 1;
    static constexpr uint8_t kIndexedReady = 2;
    uint8_t mDrawsReady = 0;
    VkCommandBuffer mPassCommands = VK_NULL_HANDLE; // the command buffer holding the open pass
    VkExtent2D mPassExtent{};
    PassKey mPassKey{};
    std::array<ShaderProgram*, kStages> mPrograms{};
    InputLayout* mInputLayout = nullptr;
    std::array<Resource*, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> mVertexBuffers{};
    Resource* mBoundIndexBuffer = nullptr;
    VkPipelineLayout mLayout = VK_NULL_HANDLE;
    const ShaderProgram* mLayoutVertex = nullptr; // the programs mLayout was made for
    const ShaderProgram* mLayoutPixel = nullptr;
    VkPipeline mPipeline = VK_NULL_HANDLE;
    // The pipelines of the last few keys, so that switching between a few states (two blend
    // states in turn, say) finds its pipeline by comparing keys instead of hashing one.
    struct RecentPipeline
    {
        GraphicsKey key;
        VkPipeline pipeline = VK_NULL_HANDLE;
    };
    static constexpr size_t kRecentPipelines = 4;
    std::array<RecentPipeline, kRecentPipelines> mRecentPipelines{};
    size_t mRecentNext = 0;
    VkPipeline mBoundPipeline = VK_NULL_HANDLE;
    VkPipelineLayout mBoundLayout = VK_NULL_HANDLE;
    struct StageSet
    {
        VkDescriptorSet set = VK_NULL_HANDLE;
        uint64_t generation = 0;
        bool bound = false;
        std::vector<uint32_t> offsets; // the dynamic offsets last bound
        // The constant buffers written into the set, with the byte their bind starts at.
        std::vector<std::pair<Resource*, uint64_t>> constants;
    };
    std::array<StageSet, kStages> mSets{};
    std::array<VkDeviceSize, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> mBoundVertexOffsets{};
    uint32_t mBoundVertexMask = 0;
    VkDeviceSize mBoundIndexOffset = ~VkDeviceSize(0);
};
} // namespace vkdev
