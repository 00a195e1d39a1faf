#pragma once

// The Vulkan device's immediate context. It holds a reference to everything bound until it is
// unbound or the state is cleared, with the values bound beside them (offsets, strides, viewports,
// constant ranges) for the pipelines to come; clears, copies, updates and maps are recorded into the
// core's command buffer and reach the GPU at Flush, at Present, or when a map or query must wait.
// Draws and dispatches are not recorded yet: they are dropped. Its reference count is the device's.

#include "d3d11/recording/ComObject.h"
#include "vulkan/VulkanCore.h"

#include <array>

namespace vkdev
{
class Device;

class Context final : public ID3D11DeviceContext1
{
public:
    Context(Device& device, std::shared_ptr<Core> core) : mDevice(device), mCore(std::move(core)) {}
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

    void Draw(UINT, UINT) override {}
    void DrawIndexed(UINT, UINT, INT) override {}
    void DrawInstanced(UINT, UINT, UINT, UINT) override {}
    void DrawIndexedInstanced(UINT, UINT, UINT, INT, UINT) override {}
    void DrawInstancedIndirect(ID3D11Buffer*, UINT) override {}
    void DrawIndexedInstancedIndirect(ID3D11Buffer*, UINT) override {}
    void Dispatch(UINT, UINT, UINT) override {}
    void DispatchIndirect(ID3D11Buffer*, UINT) override {}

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
    // Typed UAV clears come with the compute pipelines.
    void ClearUnorderedAccessViewUint(ID3D11UnorderedAccessView*, const UINT[4]) override {}
    void ClearUnorderedAccessViewFloat(ID3D11UnorderedAccessView*, const FLOAT[4]) override {}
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
    template <class T>
    void BindRange(UINT base, UINT limit, UINT start, UINT count, T* const* objects);
    void BindConstants(UINT stage, UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* firsts,
                       const UINT* counts);

    Device& mDevice;
    std::shared_ptr<Core> mCore;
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
};
} // namespace vkdev
