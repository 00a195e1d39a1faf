#pragma once

// The recorder: a device and immediate context wrapped around any implementation of the Direct3D 11
// interfaces. It logs every call (thread, name, arguments), keeps the census of live objects
// (through private data each object releases when it goes), checks the rules before the
// implementation sees a call (a broken rule: E_INVALIDARG or a dropped call, a validation message,
// nothing created), applies injected failures, tracks what is bound for the context snapshot, and
// aborts when two threads use the immediate context at once, naming both.

#include "d3d11/recording/BindingHazards.h"
#include "d3d11/recording/ContextSnapshot.h"
#include "d3d11/recording/RecordingState.h"
#include "d3d11/recording/ResourceFacts.h"
#include "d3d11/recording/SubresourceRows.h"

#include <array>
#include <atomic>
#include <initializer_list>
#include <optional>
#include <pthread.h>
#include <utility>
#include <vector>

namespace d3d11rec
{
class RecorderDevice;
class MemoryContext;
class MemoryResource;

// The identifier under which the recorder's device and context answer with themselves.
extern const IID kRecorderObjectId;

// Logs a call (or counts it, by the log mode) and counts it as a device call. Only the full log
// takes the state's lock.
void LogCall(CallName call, std::initializer_list<uint64_t> arguments = {});
// Whether an object made through a recorder is still alive.
bool IsLive(const void* object);
// The same, with the release count of the object's census shard the answer holds for
// (State::censusShardReleases).
bool IsLive(const void* object, uint64_t& releases);
// Puts an object made by the implementation in the census until its last Release.
void Enroll(ID3D11DeviceChild* object, ObjectKind kind);
void EnrollDevice(ID3D11Device* device);

class RecorderContext final : public ID3D11DeviceContext1
{
public:
    RecorderContext(RecorderDevice& device, ID3D11DeviceContext1* inner);
    ~RecorderContext();
    RecorderContext(const RecorderContext&) = delete;
    RecorderContext& operator=(const RecorderContext&) = delete;

    // False when the live cache's pages could not be had (the device is then not handed out).
    bool HasLiveCache() const { return mLiveCache != nullptr; }

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetPrivateDataInterface(REFGUID name, const IUnknown* data) override;

#define D3D11REC_STAGE_METHODS(Stage, ShaderInterface)                                                          \
    void Stage##SetShader(ShaderInterface* shader, ID3D11ClassInstance* const* instances, UINT count) override; \
    void Stage##SetConstantBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers) override;              \
    void Stage##SetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView* const* views) override;    \
    void Stage##SetSamplers(UINT start, UINT count, ID3D11SamplerState* const* samplers) override;              \
    void Stage##SetConstantBuffers1(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* firsts,   \
                                    const UINT* counts) override;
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
    void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) override;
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
    void DrawInstanced(UINT vertexCountPerInstance, UINT instanceCount, UINT startVertex, UINT startInstance) override;
    void DrawIndexedInstanced(UINT indexCountPerInstance, UINT instanceCount, UINT startIndex, INT baseVertex,
                              UINT startInstance) override;
    void DrawInstancedIndirect(ID3D11Buffer* arguments, UINT offset) override;
    void DrawIndexedInstancedIndirect(ID3D11Buffer* arguments, UINT offset) override;
    void Dispatch(UINT groupsX, UINT groupsY, UINT groupsZ) override;
    void DispatchIndirect(ID3D11Buffer* arguments, UINT offset) override;
    HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                D3D11_MAPPED_SUBRESOURCE* mapped) override;
    void Unmap(ID3D11Resource* resource, UINT subresource) override;
    void UpdateSubresource(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, const void* data,
                           UINT rowPitch, UINT depthPitch) override;
    void UpdateSubresource1(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, const void* data,
                            UINT rowPitch, UINT depthPitch, UINT copyFlags) override;
    void CopyResource(ID3D11Resource* destination, ID3D11Resource* source) override;
    void CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y, UINT z,
                               ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* sourceBox) override;
    void ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4]) override;
    void ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil) override;
    void ClearUnorderedAccessViewUint(ID3D11UnorderedAccessView* view, const UINT values[4]) override;
    void ClearUnorderedAccessViewFloat(ID3D11UnorderedAccessView* view, const FLOAT values[4]) override;
    void Begin(ID3D11Asynchronous* async) override;
    void End(ID3D11Asynchronous* async) override;
    HRESULT GetData(ID3D11Asynchronous* async, void* data, UINT dataSize, UINT getDataFlags) override;
    void Flush() override;
    void ClearState() override;

    const ContextSnapshot& Snapshot() const
    {
        return mSnapshot;
    }

    // Marks the context as in use by the calling thread until ReleaseOwner, as a call in progress
    // would (tests use it to show what a second thread meets).
    void ClaimOwner(const char* call);
    void ReleaseOwner();

private:
    class OwnerScope;
    friend class OwnerScope;

    // ClaimOwner and ReleaseOwner, inline in the context's own calls (forced: a call of its own would
    // cost a map as much as the claim itself).
    [[gnu::always_inline]] inline void Enter(const char* call);
    [[gnu::always_inline]] inline void Leave();
    // The slow part of a claim: the context was last another thread's (or nobody's).
    [[gnu::noinline]] void TakeOwner(const char* call);

    template <class T, size_t N>
    bool SetRange(const char* name, std::array<T*, N>& slots, UINT start, UINT count, T* const* objects);
    struct LiveEntry;
    bool CheckLive(const char* call, const void* object);
    bool KnownLive(const void* object)
    {
        return FindLive(object) != nullptr;
    }
    // The live cache's entry of an object seen alive, or null when it is not alive.
    LiveEntry* FindLive(const void* object);
    // The same, for a call that holds the recorder's state already (its start-up guard read once).
    LiveEntry* FindLive(State& state, const void* object);
    // FindLive's miss: asks the census, and remembers a live answer first in the object's set.
    [[gnu::noinline]] LiveEntry* FindLiveMissed(const void* object, LiveEntry* set);
    // A live resource's facts, through its entry: those it keeps are remembered there, so that the
    // next map or update of it asks the resource nothing; null when it has none.
    const ResourceFacts* FactsOfLive(ID3D11Resource* resource, LiveEntry& entry, std::optional<ResourceFacts>& scratch);
    // Null when a live resource's subresource may be mapped so, else why not.
    const char* MapRefusalOfLive(ID3D11Resource* resource, LiveEntry& entry, UINT subresource, D3D11_MAP mapType);
    // Counts a call of the context in the count-only log and says so: the context's owner is the
    // only thread that counts these names, so the count is read and written back rather than added
    // to atomically. False when the call is to be logged by LogCall (which takes its arguments, so
    // that a counted call never gathers them).
    bool CountOwnedCall(State& state, CallName call);
    bool CheckConstantRanges(const char* name, UINT count, const UINT* firsts, const UINT* counts);
    // The hazard rule (BindingHazards.h). Inputs being bound: those reaching a bound output become
    // null (in the snapshot too), each with a message; the views to hand on (`scratch` when any was
    // changed).
    ID3D11ShaderResourceView* const*
    BindInputs(const char* call, UINT stage, UINT start, UINT count, ID3D11ShaderResourceView* const* views,
               std::array<ID3D11ShaderResourceView*, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT>& scratch);
    // Outputs being bound at `count` of the output slots from `first` on (kTargetOutputs...): the
    // slots take the reaches, and every bound input reaching one of them is unbound, each with a
    // message.
    void BindOutputs(const char* call, size_t first, size_t count, const ViewReach* reaches);
    // The snapshot's render targets and depth-stencil target as outputs.
    void BindTargetOutputs(const char* call);
    // Binds null at one shader-resource slot of a stage on the implementation.
    void UnbindInnerInput(UINT stage, UINT slot);
    // Every check an update makes before the device gets it; on success `memory` is the memory
    // device's resource the live cache remembered for it (null for another device's), which the
    // memory context then updates without asking the resource's interface again.
    bool UpdateChecks(const char* call, ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box,
                      MemoryResource*& memory);

    // Which shader-resource slots of each stage hold a view (the snapshot holds the views), and the
    // outputs bound: render targets, the depth-stencil target, the pixel stage's UAVs, then the
    // compute stage's, each by what it writes.
    static constexpr size_t kTargetOutputs = 0;
    static constexpr size_t kDepthOutput = kTargetOutputs + D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT;
    static constexpr size_t kPixelUavOutputs = kDepthOutput + 1;
    static constexpr size_t kComputeUavOutputs = kPixelUavOutputs + D3D11_PS_CS_UAV_REGISTER_COUNT;
    static constexpr size_t kOutputCount = kComputeUavOutputs + D3D11_PS_CS_UAV_REGISTER_COUNT;
    static_assert(kOutputCount <= 32, "one bit an output");
    std::array<std::array<uint64_t, 2>, kStageCount> mInputsBound{};
    std::array<ViewReach, kOutputCount> mOutputs{};
    uint32_t mOutputsBound = 0;

    RecorderDevice& mDevice;
    // The recorder's state, which is never replaced: asked once here rather than through its
    // start-up guard at every call.
    State& mState;
    ID3D11DeviceContext1* mInner;
    // The same context when it is the memory device's (else null): a resource of that device found
    // alive is then mapped, unmapped and updated through what the live cache already holds of it.
    MemoryContext* mMemoryInner;
    ContextSnapshot mSnapshot;
    struct MappedSubresource
    {
        const void* object;
        UINT subresource;
        MemoryResource* memory; // what the memory context unmaps, when it mapped a resource it knew
        // With the device log on, for a map that writes: where its rows are, for the checksum taken
        // at the unmap (null: none).
        const void* loggedData = nullptr;
        UINT loggedRowPitch = 0;
        UINT loggedDepthPitch = 0;
        SubresourceRows loggedRows{};
    };
    // With the device log on: a map that writes is noted for its unmap's checksum (a discarded
    // area filled first, so that what the caller leaves unwritten reads alike on every device).
    void NoteLoggedMap(MappedSubresource& record, ID3D11Resource* resource, LiveEntry& live, UINT subresource,
                       D3D11_MAP mapType, const D3D11_MAPPED_SUBRESOURCE& mapped);
    // With the device log on: what the bound outputs reach is the device's own from a draw on.
    void NoteDeviceWrites();
    std::vector<MappedSubresource> mMapped; // few at once: a list searched in order
    // A mapped subresource's record in mMapped, or null when it is not mapped.
    MappedSubresource* FindMapped(const void* object, UINT subresource);
    // Refuses a map: the message and the refused-map count; E_INVALIDARG.
    [[gnu::noinline, gnu::cold]] static HRESULT RefuseMap(const char* why);

    // Objects this context saw alive, by a hash of their address, each with the release count of
    // its census shard its answer held at: a check found here under the same count takes no lock.
    // A resource's entry also points at the facts it keeps, once asked: they live as long as the
    // resource, which outlives the entry's count. Room for a frame's worth of buffers; read and
    // written only by the thread holding the context. An entry is half a cache line, so that a set's
    // first two ways share one. The table is pages of its own, mapped fresh and so already zero: a
    // start uses a handful of its entries, and only the pages those lie on are ever touched.
    struct alignas(32) LiveEntry
    {
        const void* object = nullptr;
        uint64_t releases = 0;
        // The remembered facts; for the memory device's own resources, the resource itself (which
        // keeps them), handed to the memory context so that it does not look the resource up again.
        union
        {
            const ResourceFacts* facts = nullptr;
            MemoryResource* memory;
        };
        // With the facts remembered, what a map asks of them: the subresource count and a bit for
        // each map type the resource allows, so that a map reads nothing of the resource itself.
        uint32_t subresourceCount = 0;
        uint8_t allowedMaps = 0;
        bool isMemory = false; // which of the two the union holds
    };
    static_assert(sizeof(LiveEntry) == 32, "two entries a cache line");
    // The facts an entry remembers, or null.
    static const ResourceFacts* RememberedFacts(const LiveEntry& entry);
    // True when the entry's remembered facts allow this map of this subresource (false also when
    // nothing is remembered yet: MapRefusalOfLive then asks).
    static bool MapAllowedByEntry(const LiveEntry& entry, UINT subresource, D3D11_MAP mapType)
    {
        // The count is 0 until facts are remembered.
        return subresource < entry.subresourceCount && static_cast<unsigned>(mapType) < 8 &&
               ((entry.allowedMaps >> mapType) & 1u) != 0;
    }
    static constexpr size_t kLiveCacheSize = 8192;
    static constexpr size_t kLiveWays = 4;
    static constexpr size_t kLiveCacheBytes = kLiveCacheSize * sizeof(LiveEntry);
    LiveEntry* mLiveCache = nullptr;

    std::atomic<uint64_t> mOwner{0}; // the thread that took the context last (0: none yet)
    std::atomic<bool> mBusy{false};  // whether that thread is inside a call
    std::atomic<pthread_t> mOwnerHandle{};
    std::atomic<const char*> mOwnerCall{""};
    uint32_t mOwnerDepth = 0;
};

class RecorderDevice final : public ID3D11Device1
{
public:
    // Takes over one reference to each of the implementation's device and context.
    RecorderDevice(ID3D11Device1* inner, ID3D11DeviceContext1* innerContext);
    // False when the context's live cache could not be had: the device is then released unused.
    bool HasLiveCache() const { return mContext.HasLiveCache(); }

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                         ID3D11Buffer** buffer) override;
    HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                            ID3D11Texture2D** texture) override;
    HRESULT CreateTexture3D(const D3D11_TEXTURE3D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                            ID3D11Texture3D** texture) override;
    HRESULT CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                     ID3D11ShaderResourceView** view) override;
    HRESULT CreateUnorderedAccessView(ID3D11Resource* resource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                      ID3D11UnorderedAccessView** view) override;
    HRESULT CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                   ID3D11RenderTargetView** view) override;
    HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                   ID3D11DepthStencilView** view) override;
    HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount, const void* bytecode,
                              SIZE_T bytecodeLength, ID3D11InputLayout** layout) override;
    HRESULT CreateVertexShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                               ID3D11VertexShader** shader) override;
    HRESULT CreateGeometryShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                 ID3D11GeometryShader** shader) override;
    HRESULT CreatePixelShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                              ID3D11PixelShader** shader) override;
    HRESULT CreateHullShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                             ID3D11HullShader** shader) override;
    HRESULT CreateDomainShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                               ID3D11DomainShader** shader) override;
    HRESULT CreateComputeShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                ID3D11ComputeShader** shader) override;
    HRESULT CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) override;
    HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state) override;
    HRESULT CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state) override;
    HRESULT CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state) override;
    HRESULT CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query) override;
    HRESULT CheckFormatSupport(DXGI_FORMAT format, UINT* support) override;
    HRESULT CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* qualityLevels) override;
    HRESULT CheckFeatureSupport(D3D11_FEATURE feature, void* data, UINT dataSize) override;
    D3D_FEATURE_LEVEL GetFeatureLevel() override;
    void GetImmediateContext(ID3D11DeviceContext** context) override;
    void GetImmediateContext1(ID3D11DeviceContext1** context) override;
    HRESULT SetPrivateDataInterface(REFGUID name, const IUnknown* data) override;

private:
    ~RecorderDevice();

    // Checks, injects, creates and enrolls one object: the shared path of every Create call.
    template <class Interface, class Make>
    HRESULT Create(ObjectKind kind, CallName call, const char* refusal, uint64_t bytes, Interface** out, Make&& make);

    std::atomic<ULONG> mReferences{1};
    ID3D11Device1* mInner;
    RecorderContext mContext;
};
} // namespace d3d11rec
