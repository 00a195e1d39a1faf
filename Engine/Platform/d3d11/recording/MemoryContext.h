#pragma once

// The memory device's immediate context: holds a reference to everything bound until it is unbound
// or the state is cleared; moves real bytes for maps, updates and copies; puts draws, dispatches,
// clears and copies on the GPU timeline (draws are not rasterised). Its reference count is the
// device's.

#include "d3d11/recording/ComObject.h"

#include <array>

namespace d3d11rec
{
class MemoryDevice;
class MemoryResource;
struct Subresource;

class MemoryContext final : public ID3D11DeviceContext1
{
public:
    explicit MemoryContext(MemoryDevice& device) : mDevice(device) {}
    ~MemoryContext();

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetPrivateDataInterface(REFGUID name, const IUnknown* data) override { return mPrivate.Set(name, data); }

#define D3D11REC_STAGE_METHODS(Stage, ShaderInterface)                                                              \
    void Stage##SetShader(ShaderInterface* shader, ID3D11ClassInstance* const*, UINT) override;                     \
    void Stage##SetConstantBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers) override;                  \
    void Stage##SetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView* const* views) override;        \
    void Stage##SetSamplers(UINT start, UINT count, ID3D11SamplerState* const* samplers) override;                  \
    void Stage##SetConstantBuffers1(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT*, const UINT*) \
        override                                                                                                    \
    {                                                                                                               \
        Stage##SetConstantBuffers(start, count, buffers);                                                           \
    }
    D3D11REC_STAGE_METHODS(VS, ID3D11VertexShader)
    D3D11REC_STAGE_METHODS(HS, ID3D11HullShader)
    D3D11REC_STAGE_METHODS(DS, ID3D11DomainShader)
    D3D11REC_STAGE_METHODS(GS, ID3D11GeometryShader)
    D3D11REC_STAGE_METHODS(PS, ID3D11PixelShader)
    D3D11REC_STAGE_METHODS(CS, ID3D11ComputeShader)
#undef D3D11REC_STAGE_METHODS

    void CSSetUnorderedAccessViews(UINT start, UINT count, ID3D11UnorderedAccessView* const* views,
                                   const UINT* initialCounts) override;
    void IASetInputLayout(ID3D11InputLayout* layout) override;
    void IASetVertexBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                            const UINT* offsets) override;
    void IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) override;
    void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY) override {}
    void RSSetState(ID3D11RasterizerState* state) override;
    void RSSetViewports(UINT, const D3D11_VIEWPORT*) override {}
    void RSSetScissorRects(UINT, const D3D11_RECT*) override {}
    void OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) override;
    void OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) override;
    void OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views,
                            ID3D11DepthStencilView* depthStencil) override;
    void OMSetRenderTargetsAndUnorderedAccessViews(UINT targetCount, ID3D11RenderTargetView* const* targets,
                                                   ID3D11DepthStencilView* depthStencil, UINT uavStart, UINT uavCount,
                                                   ID3D11UnorderedAccessView* const* uavs,
                                                   const UINT* initialCounts) override;

    void Draw(UINT, UINT) override
    {
        SubmitWork();
    }
    void DrawIndexed(UINT, UINT, INT) override
    {
        SubmitWork();
    }
    void DrawInstanced(UINT, UINT, UINT, UINT) override
    {
        SubmitWork();
    }
    void DrawIndexedInstanced(UINT, UINT, UINT, INT, UINT) override
    {
        SubmitWork();
    }
    void DrawInstancedIndirect(ID3D11Buffer*, UINT) override
    {
        SubmitWork();
    }
    void DrawIndexedInstancedIndirect(ID3D11Buffer*, UINT) override
    {
        SubmitWork();
    }
    void Dispatch(UINT, UINT, UINT) override
    {
        SubmitWork();
    }
    void DispatchIndirect(ID3D11Buffer*, UINT) override
    {
        SubmitWork();
    }

    HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                D3D11_MAPPED_SUBRESOURCE* mapped) override;
    void Unmap(ID3D11Resource* resource, UINT subresource) override;
    // The same map and unmap of a resource the caller already knows to be this device's: its
    // interface is not asked again for what lies behind it. Every check and answer is Map's.
    HRESULT MapKnown(MemoryResource& resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                     D3D11_MAPPED_SUBRESOURCE* mapped);
    // MapKnown for a caller that has already proven what the recorder checks before every map:
    // somewhere to put the mapping, a map type the resource's usage allows and no unknown flag.
    // The subresource's range and whether it is mapped already are still checked here, since they
    // guard this device's own records.
    HRESULT MapProven(MemoryResource& resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                      D3D11_MAPPED_SUBRESOURCE& mapped);
    void UnmapKnown(MemoryResource& resource, UINT subresource);
    // UpdateSubresource of a resource the caller already knows to be this device's, likewise.
    void UpdateSubresourceKnown(MemoryResource& resource, UINT subresource, const D3D11_BOX* box, const void* data,
                                UINT rowPitch, UINT depthPitch);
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

    // 8-bit RGBA and BGRA targets take the colour in their bytes (what a frame dump shows); other
    // formats only put the clear on the timeline.
    void ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4]) override;
    void ClearDepthStencilView(ID3D11DepthStencilView*, UINT, FLOAT, UINT8) override
    {
        SubmitWork();
    }
    void ClearUnorderedAccessViewUint(ID3D11UnorderedAccessView*, const UINT[4]) override
    {
        SubmitWork();
    }
    void ClearUnorderedAccessViewFloat(ID3D11UnorderedAccessView*, const FLOAT[4]) override
    {
        SubmitWork();
    }

    void Begin(ID3D11Asynchronous*) override {}
    void End(ID3D11Asynchronous* async) override;
    HRESULT GetData(ID3D11Asynchronous* async, void* data, UINT dataSize, UINT getDataFlags) override;
    void Flush() override;
    void ClearState() override;

private:
    // The rest of a map: a staging resource (which may wait for the GPU) or padded pitches (which
    // hand out an area of their own).
    [[gnu::noinline]] HRESULT MapWaitingOrPadded(Subresource& sub, MemoryResource& resource, D3D11_MAP mapType,
                                                 UINT mapFlags, D3D11_MAPPED_SUBRESOURCE& mapped);
    // The rest of an unmap: the rows of an area go back, or (sanitizer builds) the bytes move.
    [[gnu::noinline]] static void UnmapArea(Subresource& sub);

    // Binding slots, each holding one reference: shaders, then per stage its constant buffers,
    // shader resources and samplers, then unordered-access views, targets and the input assembler.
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
    void SubmitWork();

    MemoryDevice& mDevice;
    PrivateInterfaces mPrivate;
    std::array<IUnknown*, kSlotCount> mSlots{};
};

// The memory context behind a device context, or null when it is another implementation's.
MemoryContext* AsMemoryContext(ID3D11DeviceContext* context);
} // namespace d3d11rec
