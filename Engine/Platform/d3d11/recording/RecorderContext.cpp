#include "d3d11/recording/DeviceLog.h"
#include "d3d11/recording/FormatTable.h"
#include "d3d11/recording/MapRules.h"
#include "d3d11/recording/MemoryContext.h"
#include "d3d11/recording/MemoryObjects.h"
#include "d3d11/recording/Recorder.h"
#include "d3d11/recording/ResourceFacts.h"
#include "d3d11/recording/SubresourceRows.h"

#include "os/Thread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>

namespace d3d11rec
{
namespace
{
uint64_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

std::string ThreadName(pthread_t thread)
{
    char name[32] = {};
    if (pthread_getname_np(thread, name, sizeof(name)) != 0)
        return "?";
    return name;
}

bool PartialConstantUpdates()
{
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.options.ConstantBufferPartialUpdate != FALSE;
}

constexpr const char* kNotLive = "an object used after its last Release (or not made by this device)";

void Refuse(const char* call, const char* why)
{
    AddMessage(std::string(call) + ": " + why);
}

// The calling thread's id as an owner claim records it, found once per thread rather than per
// call; a plain thread-local (no constructor, so no guard to test) read in one instruction.
thread_local uint64_t tThreadId = 0;

[[gnu::always_inline]] inline uint64_t CurrentThreadId()
{
    if (tThreadId == 0)
        tThreadId = os::Thread::CurrentThreadId();
    return tThreadId;
}
} // namespace

// Claims the immediate context for the calling thread for the length of one call. A second thread
// arriving meanwhile is a fault of the caller's threading that would corrupt the context's state:
// the process stops, naming both threads.
class RecorderContext::OwnerScope
{
public:
    [[gnu::always_inline]] OwnerScope(RecorderContext& context, const char* call) : mContext(context)
    {
        mContext.Enter(call);
    }
    [[gnu::always_inline]] ~OwnerScope() { mContext.Leave(); }

private:
    RecorderContext& mContext;
};

// The context stays with the thread that took it last, marked busy while that thread is inside a
// call: the render thread's calls, one after another, then touch only what they alone write, with
// no locked instruction (each would wait for the stores of the copy before it to reach the cache).
// Another thread takes it over only while it is not busy, with acquire against the release that
// ended the last call, so that what one holder left in the context (its snapshot, maps, live cache)
// is what the next holder sees. A thread arriving while the holder is busy stops the process; a
// call begun at the very moment of a hand-over may instead be seen at the next collision. The
// holder's handle and call are only for the message. Every call of the context claims and leaves
// it, inline, so that the thread holding it pays no call for either.
inline void RecorderContext::Enter(const char* call)
{
    if (mOwner.load(std::memory_order_relaxed) == CurrentThreadId())
    {
        if (mOwnerDepth++ == 0)
        {
            // Acquire against the release that ended the last call, which came from another thread
            // when this one has the id of a thread that held the context and has gone since.
            static_cast<void>(mBusy.load(std::memory_order_acquire));
            mOwnerCall.store(call, std::memory_order_relaxed);
            mBusy.store(true, std::memory_order_relaxed);
        }
        return;
    }
    TakeOwner(call);
}

void RecorderContext::TakeOwner(const char* call)
{
    const uint64_t me = CurrentThreadId();
    uint64_t holder = mOwner.load(std::memory_order_acquire);
    if ((holder != 0 && mBusy.load(std::memory_order_acquire)) ||
        !mOwner.compare_exchange_strong(holder, me, std::memory_order_acquire, std::memory_order_acquire))
    {
        std::fprintf(stderr,
                     "d3d11: two threads use the immediate context at once: thread %llu '%s' calls %s while "
                     "thread %llu '%s' is in %s\n",
                     static_cast<unsigned long long>(me), ThreadName(pthread_self()).c_str(), call,
                     static_cast<unsigned long long>(holder), ThreadName(mOwnerHandle.load()).c_str(),
                     mOwnerCall.load());
        std::fflush(stderr);
        std::abort();
    }
    mOwnerHandle.store(pthread_self(), std::memory_order_relaxed);
    mOwnerCall.store(call, std::memory_order_relaxed);
    mOwnerDepth = 1;
    mBusy.store(true, std::memory_order_relaxed);
}

inline void RecorderContext::Leave()
{
    if (--mOwnerDepth == 0)
        mBusy.store(false, std::memory_order_release);
}

void RecorderContext::ClaimOwner(const char* call)
{
    Enter(call);
}

void RecorderContext::ReleaseOwner()
{
    Leave();
}

RecorderContext::RecorderContext(RecorderDevice& device, ID3D11DeviceContext1* inner)
    : mDevice(device), mState(GetState()), mInner(inner), mMemoryInner(AsMemoryContext(inner))
{
    static_assert(alignof(LiveEntry) <= 4096, "page-aligned entries");
    // Fresh anonymous pages read as zero, which is every entry's empty state, without a fill.
    void* pages = mmap(nullptr, kLiveCacheBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages != MAP_FAILED)
        mLiveCache = static_cast<LiveEntry*>(pages);
}

RecorderContext::~RecorderContext()
{
    if (mLiveCache != nullptr)
        munmap(mLiveCache, kLiveCacheBytes);
    mInner->Release();
}

HRESULT RecorderContext::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == kRecorderObjectId)
    {
        *object = this;
        return S_OK;
    }
    if (riid == IID_IUnknown || riid == IID_ID3D11DeviceChild || riid == IID_ID3D11DeviceContext ||
        riid == IID_ID3D11DeviceContext1)
    {
        AddRef();
        *object = static_cast<ID3D11DeviceContext1*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG RecorderContext::AddRef()
{
    return mDevice.AddRef();
}

ULONG RecorderContext::Release()
{
    return mDevice.Release();
}

HRESULT RecorderContext::SetPrivateDataInterface(REFGUID name, const IUnknown* data)
{
    return mInner->SetPrivateDataInterface(name, data);
}

// An object seen alive stays alive until it leaves the census, which moves the release count of
// its census shard. An entry holds the count its shard had when the census answered, so it stops
// matching as soon as the object goes: an answer never outlives the release that would have
// changed it, and a new object later made at the same address is not taken for the old one (its
// facts are asked anew). Releases of objects in other shards leave the entry standing.
inline RecorderContext::LiveEntry* RecorderContext::FindLive(const void* object)
{
    return FindLive(mState, object);
}

inline RecorderContext::LiveEntry* RecorderContext::FindLive(State& state, const void* object)
{
    // Four ways a set, the set chosen by the top bits of the mixed address. A frame's objects loop
    // over the same sets every frame, so a set holding more of them than it has ways misses on
    // every one of them every frame (each evicts the one it meets next): with a thousand objects
    // two ways in 2,048 sets left about one in ten so, four ways in as many sets leave one in
    // several hundred. The shard is chosen by the same bits and more, so a release moves the count
    // of objects of one set at most (and usually of none the cache holds). A hit is found inline in
    // the calls that check; a miss asks the census out of line.
    static_assert(kLiveCacheSize % kLiveWays == 0, "whole sets");
    constexpr size_t kSets = kLiveCacheSize / kLiveWays;
    static_assert((kSets & (kSets - 1)) == 0, "a power of two of sets");
    static_assert(kLiveWays * sizeof(LiveEntry) % 64 == 0, "a set is whole cache lines");
    constexpr unsigned kSetBits = __builtin_ctzll(kSets);
    static_assert(kSetBits <= kCensusShardBits, "a shard lies within one set");
    const uint64_t mixed = MixAddress(object);
    const uint64_t releases = state.censusShardReleases[CensusShardOf(mixed)].load(std::memory_order_acquire);
    LiveEntry* set = &mLiveCache[kLiveWays * (mixed >> (64 - kSetBits))];
    for (size_t way = 0; way < kLiveWays; ++way)
        if (set[way].object == object && set[way].releases == releases)
            return &set[way];
    return FindLiveMissed(object, set);
}

RecorderContext::LiveEntry* RecorderContext::FindLiveMissed(const void* object, LiveEntry* set)
{
    uint64_t answeredAt = 0;
    if (!IsLive(object, answeredAt))
        return nullptr;
    // The newest answer goes first; the others move down a way and the oldest goes.
    for (size_t way = kLiveWays - 1; way > 0; --way)
        set[way] = set[way - 1];
    set[0] = LiveEntry{};
    set[0].object = object;
    set[0].releases = answeredAt;
    return &set[0];
}

const ResourceFacts* RecorderContext::FactsOfLive(ID3D11Resource* resource, LiveEntry& entry,
                                                  std::optional<ResourceFacts>& scratch)
{
    if (const ResourceFacts* kept = RememberedFacts(entry))
        return kept;
    // A memory device's resource is remembered itself when this context is that device's, so
    // that its maps go straight to it.
    MemoryResource* memory = mMemoryInner ? AsMemoryResource(resource) : nullptr;
    const ResourceFacts* facts = nullptr;
    if (memory)
        facts = memory->facts.dimension != D3D11_RESOURCE_DIMENSION_UNKNOWN ? &memory->facts : nullptr;
    else
        facts = FindResourceFacts(resource, scratch);
    // Facts read into the scratch copy come from a description asked anew each time; only those the
    // resource keeps are remembered.
    if (facts && !scratch)
    {
        if (memory)
            entry.memory = memory;
        else
            entry.facts = facts;
        entry.isMemory = memory != nullptr;
        entry.subresourceCount = facts->SubresourceCount();
        entry.allowedMaps = 0;
        for (unsigned type = 0; type < 8; ++type)
            if (!MapRefusal(facts->usage, facts->cpuAccess, static_cast<D3D11_MAP>(type)))
                entry.allowedMaps |= static_cast<uint8_t>(1u << type);
    }
    return facts;
}

const char* RecorderContext::MapRefusalOfLive(ID3D11Resource* resource, LiveEntry& entry, UINT subresource,
                                              D3D11_MAP mapType)
{
    if (const ResourceFacts* kept = RememberedFacts(entry))
    {
        if (subresource >= entry.subresourceCount)
            return "subresource out of range";
        if (MapAllowedByEntry(entry, subresource, mapType))
            return nullptr;
        return MapRefusal(kept->usage, kept->cpuAccess, mapType);
    }
    std::optional<ResourceFacts> scratch;
    const ResourceFacts* facts = FactsOfLive(resource, entry, scratch);
    if (!facts || subresource >= facts->SubresourceCount())
        return "subresource out of range";
    return MapRefusal(facts->usage, facts->cpuAccess, mapType);
}

const ResourceFacts* RecorderContext::RememberedFacts(const LiveEntry& entry)
{
    return entry.isMemory ? &entry.memory->facts : entry.facts;
}

// A plain loop: the list holds one or two entries, too few for the unrolled search to pay off. It
// runs from the newest map, which is the one an unmap most often ends, and by pointers, so that
// nothing divides by the entry's size.
RecorderContext::MappedSubresource* RecorderContext::FindMapped(const void* object, UINT subresource)
{
    MappedSubresource* const first = mMapped.data();
    for (MappedSubresource* at = first + mMapped.size(); at != first;)
    {
        --at;
        if (at->object == object && at->subresource == subresource)
            return at;
    }
    return nullptr;
}

// Out of the way of the maps that succeed, with the lock it takes.
HRESULT RecorderContext::RefuseMap(const char* why)
{
    Refuse("Map", why);
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    ++state.counters.refusedMaps;
    return E_INVALIDARG;
}

inline bool RecorderContext::CountOwnedCall(State& state, CallName call)
{
    if (DeviceLogOn() || KeepsCallLog(state))
        return false;
    // No other thread counts under this name while this one holds the context (the claim was taken
    // with acquire and is handed on with release), and readers only load the count: an atomic add
    // would pay for a lock the count does not need.
    std::atomic<uint32_t>& count = state.callCounts[call.Index()];
    count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return true;
}

bool RecorderContext::CheckLive(const char* call, const void* object)
{
    if (!object || KnownLive(object))
        return true;
    Refuse(call, kNotLive);
    return false;
}

template <class T, size_t N>
bool RecorderContext::SetRange(const char* name, std::array<T*, N>& slots, UINT start, UINT count, T* const* objects)
{
    if (start > N || count > N - start)
    {
        Refuse(name, "slots past the stage's limit");
        return false;
    }
    for (UINT i = 0; i < count; ++i)
        if (objects && !CheckLive(name, objects[i]))
            return false;
    for (UINT i = 0; i < count; ++i)
        slots[start + i] = objects ? objects[i] : nullptr;
    return true;
}

// Ranged constant buffers: both the first constant and the count are multiples of 16 and a range
// is at most 4,096 constants; without the arrays the whole buffers are bound.
bool RecorderContext::CheckConstantRanges(const char* name, UINT count, const UINT* firsts, const UINT* counts)
{
    if ((firsts == nullptr) != (counts == nullptr))
    {
        Refuse(name, "first constants without constant counts, or counts without first constants");
        return false;
    }
    for (UINT i = 0; firsts && i < count; ++i)
        if (firsts[i] % 16 != 0 || counts[i] % 16 != 0 || counts[i] > D3D11_REQ_CONSTANT_BUFFER_ELEMENT_COUNT)
        {
            Refuse(name, "a constant range not in steps of 16 constants or over 4096 constants");
            return false;
        }
    return true;
}

#define D3D11REC_STAGE_BODIES(Stage, ShaderInterface, stage)                                                           \
    void RecorderContext::Stage##SetShader(ShaderInterface* shader, ID3D11ClassInstance* const* instances, UINT count) \
    {                                                                                                                  \
        OwnerScope owner(*this, #Stage "SetShader");                                                                   \
        LogCall(#Stage "SetShader", {Address(shader)});                                                                \
        if (!CheckLive(#Stage "SetShader", shader))                                                                    \
            return;                                                                                                    \
        mSnapshot.shaders[stage] = shader;                                                                             \
        mInner->Stage##SetShader(shader, instances, count);                                                            \
    }                                                                                                                  \
    void RecorderContext::Stage##SetConstantBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers)              \
    {                                                                                                                  \
        OwnerScope owner(*this, #Stage "SetConstantBuffers");                                                          \
        LogCall(#Stage "SetConstantBuffers", {start, count, Address(count && buffers ? buffers[0] : nullptr)});        \
        if (SetRange(#Stage "SetConstantBuffers", mSnapshot.constantBuffers[stage], start, count, buffers))            \
            mInner->Stage##SetConstantBuffers(start, count, buffers);                                                  \
    }                                                                                                                  \
    void RecorderContext::Stage##SetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView* const* views)    \
    {                                                                                                                  \
        OwnerScope owner(*this, #Stage "SetShaderResources");                                                          \
        LogCall(#Stage "SetShaderResources", {start, count, Address(count && views ? views[0] : nullptr)});            \
        if (!SetRange(#Stage "SetShaderResources", mSnapshot.shaderResources[stage], start, count, views))             \
            return;                                                                                                    \
        std::array<ID3D11ShaderResourceView*, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT> scratch;                   \
        mInner->Stage##SetShaderResources(                                                                             \
            start, count, BindInputs(#Stage "SetShaderResources", stage, start, count, views, scratch));               \
    }                                                                                                                  \
    void RecorderContext::Stage##SetSamplers(UINT start, UINT count, ID3D11SamplerState* const* samplers)              \
    {                                                                                                                  \
        OwnerScope owner(*this, #Stage "SetSamplers");                                                                 \
        LogCall(#Stage "SetSamplers", {start, count, Address(count && samplers ? samplers[0] : nullptr)});             \
        if (SetRange(#Stage "SetSamplers", mSnapshot.samplers[stage], start, count, samplers))                         \
            mInner->Stage##SetSamplers(start, count, samplers);                                                        \
    }                                                                                                                  \
    void RecorderContext::Stage##SetConstantBuffers1(UINT start, UINT count, ID3D11Buffer* const* buffers,             \
                                                     const UINT* firsts, const UINT* counts)                           \
    {                                                                                                                  \
        OwnerScope owner(*this, #Stage "SetConstantBuffers1");                                                         \
        LogCall(#Stage "SetConstantBuffers1", {start, count, Address(count && buffers ? buffers[0] : nullptr),         \
                                               count && firsts ? firsts[0] : 0, count && counts ? counts[0] : 0});     \
        if (CheckConstantRanges(#Stage "SetConstantBuffers1", count, firsts, counts) &&                                \
            SetRange(#Stage "SetConstantBuffers1", mSnapshot.constantBuffers[stage], start, count, buffers))           \
            mInner->Stage##SetConstantBuffers1(start, count, buffers, firsts, counts);                                 \
    }
D3D11REC_STAGE_BODIES(VS, ID3D11VertexShader, kVertexStage)
D3D11REC_STAGE_BODIES(HS, ID3D11HullShader, kHullStage)
D3D11REC_STAGE_BODIES(DS, ID3D11DomainShader, kDomainStage)
D3D11REC_STAGE_BODIES(GS, ID3D11GeometryShader, kGeometryStage)
D3D11REC_STAGE_BODIES(PS, ID3D11PixelShader, kPixelStage)
D3D11REC_STAGE_BODIES(CS, ID3D11ComputeShader, kComputeStage)
#undef D3D11REC_STAGE_BODIES

void RecorderContext::CSSetUnorderedAccessViews(UINT start, UINT count, ID3D11UnorderedAccessView* const* views,
                                                const UINT* initialCounts)
{
    OwnerScope owner(*this, "CSSetUnorderedAccessViews");
    LogCall("CSSetUnorderedAccessViews", {start, count, Address(count && views ? views[0] : nullptr)});
    if (!SetRange("CSSetUnorderedAccessViews", mSnapshot.computeUavs, start, count, views))
        return;
    std::array<ViewReach, D3D11_PS_CS_UAV_REGISTER_COUNT> reaches{};
    for (UINT i = 0; i < count; ++i)
        reaches[i] = WriteReach(views ? views[i] : nullptr);
    BindOutputs("CSSetUnorderedAccessViews", kComputeUavOutputs + start, count, reaches.data());
    mInner->CSSetUnorderedAccessViews(start, count, views, initialCounts);
}

void RecorderContext::IASetInputLayout(ID3D11InputLayout* layout)
{
    OwnerScope owner(*this, "IASetInputLayout");
    LogCall("IASetInputLayout", {Address(layout)});
    if (!CheckLive("IASetInputLayout", layout))
        return;
    mSnapshot.inputLayout = layout;
    mInner->IASetInputLayout(layout);
}

void RecorderContext::IASetVertexBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                                         const UINT* offsets)
{
    OwnerScope owner(*this, "IASetVertexBuffers");
    LogCall("IASetVertexBuffers",
            {start, count, Address(count && buffers ? buffers[0] : nullptr), count && strides ? strides[0] : 0u});
    if (count && (!strides || !offsets))
    {
        Refuse("IASetVertexBuffers", "strides and offsets are needed for every buffer");
        return;
    }
    if (!SetRange("IASetVertexBuffers", mSnapshot.vertexBuffers, start, count, buffers))
        return;
    for (UINT i = 0; i < count; ++i)
    {
        mSnapshot.strides[start + i] = strides[i];
        mSnapshot.offsets[start + i] = offsets[i];
    }
    mInner->IASetVertexBuffers(start, count, buffers, strides, offsets);
}

void RecorderContext::IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset)
{
    OwnerScope owner(*this, "IASetIndexBuffer");
    LogCall("IASetIndexBuffer", {Address(buffer), format, offset});
    if (!CheckLive("IASetIndexBuffer", buffer))
        return;
    if (buffer && format != DXGI_FORMAT_R16_UINT && format != DXGI_FORMAT_R32_UINT)
    {
        Refuse("IASetIndexBuffer", "an index buffer is R16_UINT or R32_UINT");
        return;
    }
    mSnapshot.indexBuffer = buffer;
    mSnapshot.indexFormat = format;
    mSnapshot.indexOffset = offset;
    mInner->IASetIndexBuffer(buffer, format, offset);
}

void RecorderContext::IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology)
{
    OwnerScope owner(*this, "IASetPrimitiveTopology");
    LogCall("IASetPrimitiveTopology", {topology});
    mSnapshot.topology = topology;
    mInner->IASetPrimitiveTopology(topology);
}

void RecorderContext::RSSetState(ID3D11RasterizerState* state)
{
    OwnerScope owner(*this, "RSSetState");
    LogCall("RSSetState", {Address(state)});
    if (!CheckLive("RSSetState", state))
        return;
    mSnapshot.rasterizerState = state;
    mInner->RSSetState(state);
}

void RecorderContext::RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports)
{
    OwnerScope owner(*this, "RSSetViewports");
    LogCall("RSSetViewports", {count});
    if (count > mSnapshot.viewports.size() || (count && !viewports))
    {
        Refuse("RSSetViewports", "more viewports than the pipeline has");
        return;
    }
    mSnapshot.viewportCount = count;
    for (UINT i = 0; i < count; ++i)
        mSnapshot.viewports[i] = viewports[i];
    mInner->RSSetViewports(count, viewports);
}

void RecorderContext::RSSetScissorRects(UINT count, const D3D11_RECT* rects)
{
    OwnerScope owner(*this, "RSSetScissorRects");
    LogCall("RSSetScissorRects", {count});
    if (count > mSnapshot.scissors.size() || (count && !rects))
    {
        Refuse("RSSetScissorRects", "more scissor rectangles than the pipeline has");
        return;
    }
    mSnapshot.scissorCount = count;
    for (UINT i = 0; i < count; ++i)
        mSnapshot.scissors[i] = rects[i];
    mInner->RSSetScissorRects(count, rects);
}

void RecorderContext::OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask)
{
    OwnerScope owner(*this, "OMSetBlendState");
    LogCall("OMSetBlendState", {Address(state), sampleMask});
    if (!CheckLive("OMSetBlendState", state))
        return;
    mSnapshot.blendState = state;
    for (int i = 0; i < 4; ++i)
        mSnapshot.blendFactor[i] = blendFactor ? blendFactor[i] : 1.0f;
    mSnapshot.sampleMask = sampleMask;
    mInner->OMSetBlendState(state, blendFactor, sampleMask);
}

void RecorderContext::OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef)
{
    OwnerScope owner(*this, "OMSetDepthStencilState");
    LogCall("OMSetDepthStencilState", {Address(state), stencilRef});
    if (!CheckLive("OMSetDepthStencilState", state))
        return;
    mSnapshot.depthStencilState = state;
    mSnapshot.stencilRef = stencilRef;
    mInner->OMSetDepthStencilState(state, stencilRef);
}

void RecorderContext::OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views,
                                         ID3D11DepthStencilView* depthStencil)
{
    OwnerScope owner(*this, "OMSetRenderTargets");
    LogCall("OMSetRenderTargets", {count, Address(count && views ? views[0] : nullptr), Address(depthStencil)});
    if (!CheckLive("OMSetRenderTargets", depthStencil))
        return;
    std::array<ID3D11RenderTargetView*, D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT> targets{};
    if (!SetRange("OMSetRenderTargets", targets, 0, count, views))
        return;
    mSnapshot.renderTargets = targets;
    mSnapshot.depthStencil = depthStencil;
    BindTargetOutputs("OMSetRenderTargets");
    mInner->OMSetRenderTargets(count, views, depthStencil);
}

void RecorderContext::BindTargetOutputs(const char* call)
{
    // Every frame ends by unbinding every target: nothing is bound, so nothing can be a hazard.
    const bool none = mSnapshot.depthStencil == nullptr &&
                      std::all_of(mSnapshot.renderTargets.begin(), mSnapshot.renderTargets.end(),
                                  [](const ID3D11RenderTargetView* view) { return view == nullptr; });
    if (none)
    {
        std::fill(mOutputs.begin() + kTargetOutputs, mOutputs.begin() + kDepthOutput + 1, ViewReach{});
        mOutputsBound &= ~(((1u << (kDepthOutput + 1 - kTargetOutputs)) - 1) << kTargetOutputs);
        return;
    }
    std::array<ViewReach, D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT + 1> reaches{};
    for (size_t i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i)
        reaches[i] = WriteReach(mSnapshot.renderTargets[i]);
    reaches[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT] = WriteReach(mSnapshot.depthStencil);
    static_assert(kDepthOutput == kTargetOutputs + D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, "targets, then depth");
    BindOutputs(call, kTargetOutputs, reaches.size(), reaches.data());
}

void RecorderContext::OMSetRenderTargetsAndUnorderedAccessViews(UINT targetCount,
                                                                ID3D11RenderTargetView* const* targets,
                                                                ID3D11DepthStencilView* depthStencil, UINT uavStart,
                                                                UINT uavCount, ID3D11UnorderedAccessView* const* uavs,
                                                                const UINT* initialCounts)
{
    constexpr const char* call = "OMSetRenderTargetsAndUnorderedAccessViews";
    OwnerScope owner(*this, call);
    LogCall(call, {targetCount, Address(depthStencil), uavStart, uavCount,
                   Address(uavCount != D3D11_KEEP_UNORDERED_ACCESS_VIEWS && uavCount && uavs ? uavs[0] : nullptr)});
    bool keepTargets = targetCount == D3D11_KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL;
    bool keepUavs = uavCount == D3D11_KEEP_UNORDERED_ACCESS_VIEWS;
    std::array<ID3D11RenderTargetView*, D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT> newTargets{};
    std::array<ID3D11UnorderedAccessView*, D3D11_PS_CS_UAV_REGISTER_COUNT> newUavs = mSnapshot.pixelUavs;
    if (!keepTargets && (!CheckLive(call, depthStencil) || !SetRange(call, newTargets, 0, targetCount, targets)))
        return;
    if (!keepUavs)
    {
        UINT boundTargets = keepTargets ? 0 : targetCount;
        if (uavCount && uavStart < boundTargets)
        {
            Refuse(call, "unordered-access slots start below the bound render targets");
            return;
        }
        newUavs = {};
        if (!SetRange(call, newUavs, uavStart, uavCount, uavs))
            return;
    }
    if (!keepTargets)
    {
        mSnapshot.renderTargets = newTargets;
        mSnapshot.depthStencil = depthStencil;
        BindTargetOutputs(call);
    }
    mSnapshot.pixelUavs = newUavs;
    if (!keepUavs)
    {
        std::array<ViewReach, D3D11_PS_CS_UAV_REGISTER_COUNT> reaches{};
        for (size_t i = 0; i < reaches.size(); ++i)
            reaches[i] = WriteReach(newUavs[i]);
        BindOutputs(call, kPixelUavOutputs, reaches.size(), reaches.data());
    }
    mInner->OMSetRenderTargetsAndUnorderedAccessViews(targetCount, targets, depthStencil, uavStart, uavCount, uavs,
                                                      initialCounts);
}

namespace
{
void CountDraw(bool dispatch)
{
    State& state = GetState();
    (dispatch ? state.dispatches : state.draws).fetch_add(1, std::memory_order_relaxed);
}
} // namespace

void RecorderContext::Draw(UINT vertexCount, UINT startVertex)
{
    OwnerScope owner(*this, "Draw");
    LogCall("Draw", {vertexCount, startVertex});
    CountDraw(false);
    mInner->Draw(vertexCount, startVertex);
    if (DeviceLogOn())
        NoteDeviceWrites();
}

void RecorderContext::DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex)
{
    OwnerScope owner(*this, "DrawIndexed");
    LogCall("DrawIndexed", {indexCount, startIndex, static_cast<uint64_t>(static_cast<int64_t>(baseVertex))});
    CountDraw(false);
    mInner->DrawIndexed(indexCount, startIndex, baseVertex);
    if (DeviceLogOn())
        NoteDeviceWrites();
}

void RecorderContext::DrawInstanced(UINT vertexCountPerInstance, UINT instanceCount, UINT startVertex,
                                    UINT startInstance)
{
    OwnerScope owner(*this, "DrawInstanced");
    LogCall("DrawInstanced", {vertexCountPerInstance, instanceCount, startVertex, startInstance});
    CountDraw(false);
    mInner->DrawInstanced(vertexCountPerInstance, instanceCount, startVertex, startInstance);
    if (DeviceLogOn())
        NoteDeviceWrites();
}

void RecorderContext::DrawIndexedInstanced(UINT indexCountPerInstance, UINT instanceCount, UINT startIndex,
                                           INT baseVertex, UINT startInstance)
{
    OwnerScope owner(*this, "DrawIndexedInstanced");
    LogCall("DrawIndexedInstanced", {indexCountPerInstance, instanceCount, startIndex,
                                     static_cast<uint64_t>(static_cast<int64_t>(baseVertex)), startInstance});
    CountDraw(false);
    mInner->DrawIndexedInstanced(indexCountPerInstance, instanceCount, startIndex, baseVertex, startInstance);
    if (DeviceLogOn())
        NoteDeviceWrites();
}

void RecorderContext::DrawInstancedIndirect(ID3D11Buffer* arguments, UINT offset)
{
    OwnerScope owner(*this, "DrawInstancedIndirect");
    LogCall("DrawInstancedIndirect", {Address(arguments), offset});
    if (!arguments || !CheckLive("DrawInstancedIndirect", arguments))
        return;
    CountDraw(false);
    mInner->DrawInstancedIndirect(arguments, offset);
    if (DeviceLogOn())
        NoteDeviceWrites();
}

void RecorderContext::DrawIndexedInstancedIndirect(ID3D11Buffer* arguments, UINT offset)
{
    OwnerScope owner(*this, "DrawIndexedInstancedIndirect");
    LogCall("DrawIndexedInstancedIndirect", {Address(arguments), offset});
    if (!arguments || !CheckLive("DrawIndexedInstancedIndirect", arguments))
        return;
    CountDraw(false);
    mInner->DrawIndexedInstancedIndirect(arguments, offset);
    if (DeviceLogOn())
        NoteDeviceWrites();
}

void RecorderContext::Dispatch(UINT groupsX, UINT groupsY, UINT groupsZ)
{
    OwnerScope owner(*this, "Dispatch");
    LogCall("Dispatch", {groupsX, groupsY, groupsZ});
    UINT limit = D3D11_CS_DISPATCH_MAX_THREAD_GROUPS_PER_DIMENSION;
    if (groupsX > limit || groupsY > limit || groupsZ > limit)
    {
        Refuse("Dispatch", "more thread groups than a dimension allows");
        return;
    }
    CountDraw(true);
    mInner->Dispatch(groupsX, groupsY, groupsZ);
    if (DeviceLogOn())
        NoteDeviceWrites();
}

void RecorderContext::DispatchIndirect(ID3D11Buffer* arguments, UINT offset)
{
    OwnerScope owner(*this, "DispatchIndirect");
    LogCall("DispatchIndirect", {Address(arguments), offset});
    if (!arguments || !CheckLive("DispatchIndirect", arguments))
        return;
    CountDraw(true);
    mInner->DispatchIndirect(arguments, offset);
    if (DeviceLogOn())
        NoteDeviceWrites();
}

HRESULT RecorderContext::Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                             D3D11_MAPPED_SUBRESOURCE* mapped)
{
    OwnerScope owner(*this, "Map");
    State& state = mState;
    if (!CountOwnedCall(state, "Map"))
        LogCall("Map", {Address(resource), subresource, mapType, mapFlags});
    LiveEntry* live = resource && mapped ? FindLive(state, resource) : nullptr;
    if (!live)
        return RefuseMap("no live resource to map, or nowhere to put the mapping");
    // A resource mapped before answers from its entry alone, with no call.
    if (!MapAllowedByEntry(*live, subresource, mapType))
        if (const char* why = MapRefusalOfLive(resource, *live, subresource, mapType))
            return RefuseMap(why);
    if ((mapFlags & ~D3D11_MAP_FLAG_DO_NOT_WAIT) != 0)
        return RefuseMap("unknown map flags");
    if (FindMapped(resource, subresource) != nullptr)
        return RefuseMap("the subresource is already mapped");
    if (state.mapFailuresArmed.load(std::memory_order_acquire))
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.injection.mapFailures)
        {
            state.mapFailuresArmed.store(--state.injection.mapFailures != 0, std::memory_order_release);
            return state.injection.mapResult;
        }
    }
    // A resource of the memory device was remembered as such by the checks above, which also
    // proved what the memory context would check again: the output, the map type and the flags.
    MemoryResource* memory = live->isMemory ? live->memory : nullptr;
    HRESULT result = memory ? mMemoryInner->MapProven(*memory, subresource, mapType, mapFlags, *mapped)
                            : mInner->Map(resource, subresource, mapType, mapFlags, mapped);
    if (DeviceLogOn())
        DeviceLogAnswer(result);
    if (result == S_OK)
    {
        mMapped.push_back({resource, subresource, memory});
        if (DeviceLogOn() && MapWrites(mapType))
            NoteLoggedMap(mMapped.back(), resource, *live, subresource, mapType, *mapped);
        // Only the context's owner counts maps (see CountOwnedCall).
        state.maps.store(state.maps.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    return result;
}

void RecorderContext::Unmap(ID3D11Resource* resource, UINT subresource)
{
    OwnerScope owner(*this, "Unmap");
    if (!CountOwnedCall(mState, "Unmap"))
        LogCall("Unmap", {Address(resource), subresource});
    MappedSubresource* found = FindMapped(resource, subresource);
    if (found == nullptr)
    {
        Refuse("Unmap", "the subresource is not mapped");
        return;
    }
    MemoryResource* memory = found->memory;
    const bool logged = found->loggedData != nullptr;
    const uint64_t checksum =
        logged ? RowsChecksum(found->loggedData, found->loggedRowPitch, found->loggedDepthPitch, found->loggedRows) : 0;
    // The newest map is the one usually ended: it just goes; another takes the newest's place.
    if (found != &mMapped.back())
        *found = mMapped.back();
    mMapped.pop_back();
    if (memory)
        mMemoryInner->UnmapKnown(*memory, subresource);
    else
        mInner->Unmap(resource, subresource);
    if (logged)
        DeviceLogWrote(resource, subresource, checksum, true);
}

void RecorderContext::NoteLoggedMap(MappedSubresource& record, ID3D11Resource* resource, LiveEntry& live,
                                    UINT subresource, D3D11_MAP mapType, const D3D11_MAPPED_SUBRESOURCE& mapped)
{
    std::optional<ResourceFacts> scratch;
    const ResourceFacts* facts = FactsOfLive(resource, live, scratch);
    SubresourceRows rows;
    if (!facts || !mapped.pData || !RowsOf(*facts, subresource, nullptr, rows))
        return;
    record.loggedData = mapped.pData;
    record.loggedRowPitch = mapped.RowPitch;
    record.loggedDepthPitch = mapped.DepthPitch;
    record.loggedRows = rows;
    if (mapType != D3D11_MAP_WRITE_DISCARD)
        return;
    // The bytes a discard leaves are undefined: the memory device poisons them, another device
    // leaves what a slice last held. The same fill on every device keeps the checksums apart only
    // where the caller's bytes are.
    constexpr uint8_t kDiscardFill = 0xdb;
    uint8_t* bytes = static_cast<uint8_t*>(mapped.pData);
    for (uint32_t slice = 0; slice < rows.slices; ++slice)
        for (uint32_t row = 0; row < rows.rows; ++row)
            std::memset(bytes + size_t(slice) * mapped.DepthPitch + size_t(row) * mapped.RowPitch, kDiscardFill,
                        rows.rowBytes);
}

void RecorderContext::NoteDeviceWrites()
{
    for (uint32_t outputs = mOutputsBound; outputs != 0; outputs &= outputs - 1)
        DeviceLogDeviceWrote(mOutputs[size_t(__builtin_ctz(outputs))].resource);
}

namespace
{
// With the device log on: the checksum of the rows an update writes.
void LogUpdate(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, const void* data, UINT rowPitch,
               UINT depthPitch)
{
    ResourceFacts facts;
    SubresourceRows rows;
    if (!ReadResourceFacts(resource, facts) || !RowsOf(facts, subresource, box, rows))
        return;
    uint64_t checksum = RowsChecksum(data, rowPitch, depthPitch, rows);
    const bool whole = CoversWhole(facts, subresource, box);
    if (!whole)
    {
        // Where a part lies is part of what it wrote.
        const uint64_t placed[7] = {box->left, box->top, box->front, box->right, box->bottom, box->back, checksum};
        checksum = BytesChecksum(placed, sizeof(placed));
    }
    DeviceLogWrote(resource, subresource, checksum, whole);
}

// With the device log on: a view's resource is the device's own once it is cleared.
void LogClear(ID3D11View* view)
{
    if (DeviceLogOn())
        DeviceLogDeviceWrote(ResourceOf(view));
}
} // namespace

bool RecorderContext::UpdateChecks(const char* call, ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box,
                                   MemoryResource*& memory)
{
    memory = nullptr;
    LiveEntry* live = resource ? FindLive(resource) : nullptr;
    if (!live)
    {
        if (resource)
            Refuse(call, kNotLive);
        return false;
    }
    std::optional<ResourceFacts> scratch;
    const ResourceFacts* found = FactsOfLive(resource, *live, scratch);
    if (!found || subresource >= found->SubresourceCount())
    {
        Refuse(call, "subresource out of range");
        return false;
    }
    const ResourceFacts& facts = *found;
    // Set only when every check passes (below); the facts read above remembered it when it is one.
    MemoryResource* known = live->isMemory ? live->memory : nullptr;
    if (facts.usage != D3D11_USAGE_DEFAULT)
    {
        Refuse(call, "only DEFAULT resources are updated this way");
        return false;
    }
    if (facts.sampleCount > 1 || (facts.bindFlags & D3D11_BIND_DEPTH_STENCIL))
    {
        Refuse(call, "multisampled and depth-stencil resources cannot be updated");
        return false;
    }
    if (!box)
    {
        memory = known;
        return true;
    }
    UINT mip = subresource % facts.mipLevels;
    if (box->right > facts.MipWidth(mip) || box->bottom > facts.MipHeight(mip) || box->back > facts.MipDepth(mip))
    {
        Refuse(call, "the box is past the subresource");
        return false;
    }
    if ((facts.bindFlags & D3D11_BIND_CONSTANT_BUFFER) && !PartialConstantUpdates())
    {
        Refuse(call, "a constant buffer is updated whole");
        return false;
    }
    const d3d11formats::FormatInfo* info = d3d11formats::FindFormat(facts.format);
    if (info && info->blockSize > 1)
    {
        UINT block = info->blockSize;
        bool rightEdge = box->right == facts.MipWidth(mip), bottomEdge = box->bottom == facts.MipHeight(mip);
        if (box->left % block || box->top % block || (box->right % block && !rightEdge) ||
            (box->bottom % block && !bottomEdge))
        {
            Refuse(call, "a block-compressed box covers whole blocks");
            return false;
        }
    }
    memory = known;
    return true;
}

void RecorderContext::UpdateSubresource(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box,
                                        const void* data, UINT rowPitch, UINT depthPitch)
{
    OwnerScope owner(*this, "UpdateSubresource");
    if (!CountOwnedCall(mState, "UpdateSubresource"))
        LogCall("UpdateSubresource", {Address(resource), subresource, Address(box), rowPitch, depthPitch});
    if (!data)
        return Refuse("UpdateSubresource", "no data");
    MemoryResource* memory = nullptr;
    if (!UpdateChecks("UpdateSubresource", resource, subresource, box, memory))
        return;
    if (DeviceLogOn())
        LogUpdate(resource, subresource, box, data, rowPitch, depthPitch);
    if (memory)
        mMemoryInner->UpdateSubresourceKnown(*memory, subresource, box, data, rowPitch, depthPitch);
    else
        mInner->UpdateSubresource(resource, subresource, box, data, rowPitch, depthPitch);
}

void RecorderContext::UpdateSubresource1(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box,
                                         const void* data, UINT rowPitch, UINT depthPitch, UINT copyFlags)
{
    OwnerScope owner(*this, "UpdateSubresource1");
    if (!CountOwnedCall(mState, "UpdateSubresource1"))
        LogCall("UpdateSubresource1", {Address(resource), subresource, Address(box), rowPitch, depthPitch, copyFlags});
    if (!data)
        return Refuse("UpdateSubresource1", "no data");
    MemoryResource* memory = nullptr;
    if (!UpdateChecks("UpdateSubresource1", resource, subresource, box, memory))
        return;
    if (DeviceLogOn())
        LogUpdate(resource, subresource, box, data, rowPitch, depthPitch);
    // The memory context takes no copy flags: its UpdateSubresource1 is its UpdateSubresource.
    if (memory)
        mMemoryInner->UpdateSubresourceKnown(*memory, subresource, box, data, rowPitch, depthPitch);
    else
        mInner->UpdateSubresource1(resource, subresource, box, data, rowPitch, depthPitch, copyFlags);
}

namespace
{
bool SameFamily(DXGI_FORMAT a, DXGI_FORMAT b)
{
    if (a == b)
        return true;
    const d3d11formats::FormatInfo* left = d3d11formats::FindFormat(a);
    const d3d11formats::FormatInfo* right = d3d11formats::FindFormat(b);
    return left && right && left->family == right->family;
}
} // namespace

void RecorderContext::CopyResource(ID3D11Resource* destination, ID3D11Resource* source)
{
    OwnerScope owner(*this, "CopyResource");
    LogCall("CopyResource", {Address(destination), Address(source)});
    if (!destination || !source || !CheckLive("CopyResource", destination) || !CheckLive("CopyResource", source))
        return;
    ResourceFacts to, from;
    if (destination == source || !ReadResourceFacts(destination, to) || !ReadResourceFacts(source, from))
        return Refuse("CopyResource", "a copy needs two different resources");
    if (to.dimension != from.dimension || to.width != from.width || to.height != from.height ||
        to.depth != from.depth || to.mipLevels != from.mipLevels || to.arraySize != from.arraySize ||
        to.sampleCount != from.sampleCount || !SameFamily(to.format, from.format))
        return Refuse("CopyResource", "the resources differ in size, layout or format family");
    if (to.usage == D3D11_USAGE_IMMUTABLE)
        return Refuse("CopyResource", "an IMMUTABLE resource cannot be written");
    for (const MappedSubresource& mappedResource : mMapped)
        if (mappedResource.object == destination || mappedResource.object == source)
            return Refuse("CopyResource", "a mapped resource cannot be copied");
    mInner->CopyResource(destination, source);
    if (DeviceLogOn())
        DeviceLogCopiedResource(destination, source, to.SubresourceCount());
}

void RecorderContext::CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y,
                                            UINT z, ID3D11Resource* source, UINT sourceSubresource,
                                            const D3D11_BOX* sourceBox)
{
    constexpr const char* call = "CopySubresourceRegion";
    OwnerScope owner(*this, call);
    LogCall(call, {Address(destination), destinationSubresource, x, y, z, Address(source), sourceSubresource,
                   Address(sourceBox)});
    if (!destination || !source || !CheckLive(call, destination) || !CheckLive(call, source))
        return;
    ResourceFacts to, from;
    if (!ReadResourceFacts(destination, to) || !ReadResourceFacts(source, from) ||
        destinationSubresource >= to.SubresourceCount() || sourceSubresource >= from.SubresourceCount())
        return Refuse(call, "subresource out of range");
    if (destination == source && destinationSubresource == sourceSubresource)
        return Refuse(call, "a subresource cannot be copied onto itself");
    if (to.dimension != from.dimension || !SameFamily(to.format, from.format) || to.sampleCount != from.sampleCount)
        return Refuse(call, "the resources differ in kind or format family");
    if (to.usage == D3D11_USAGE_IMMUTABLE)
        return Refuse(call, "an IMMUTABLE resource cannot be written");
    UINT fromMip = sourceSubresource % from.mipLevels, toMip = destinationSubresource % to.mipLevels;
    D3D11_BOX box = sourceBox
                        ? *sourceBox
                        : D3D11_BOX{0, 0, 0, from.MipWidth(fromMip), from.MipHeight(fromMip), from.MipDepth(fromMip)};
    if (box.left >= box.right || box.top >= box.bottom || box.front >= box.back)
        return; // an empty box copies nothing
    if (box.right > from.MipWidth(fromMip) || box.bottom > from.MipHeight(fromMip) || box.back > from.MipDepth(fromMip))
        return Refuse(call, "the source box is past the source subresource");
    if (static_cast<uint64_t>(x) + (box.right - box.left) > to.MipWidth(toMip) ||
        static_cast<uint64_t>(y) + (box.bottom - box.top) > to.MipHeight(toMip) ||
        static_cast<uint64_t>(z) + (box.back - box.front) > to.MipDepth(toMip))
        return Refuse(call, "the copy reaches past the destination subresource");
    mInner->CopySubresourceRegion(destination, destinationSubresource, x, y, z, source, sourceSubresource, sourceBox);
    if (DeviceLogOn())
    {
        const bool wholeSource = CoversWhole(from, sourceSubresource, &box);
        const bool wholeDestination = wholeSource && x == 0 && y == 0 && z == 0 && box.right == to.MipWidth(toMip) &&
                                      box.bottom == to.MipHeight(toMip) && box.back == to.MipDepth(toMip);
        const uint64_t placed[9] = {x, y, z, box.left, box.top, box.front, box.right, box.bottom, box.back};
        DeviceLogCopied(destination, destinationSubresource, source, sourceSubresource, wholeSource, wholeDestination,
                        BytesChecksum(placed, sizeof(placed)));
    }
}

void RecorderContext::ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4])
{
    OwnerScope owner(*this, "ClearRenderTargetView");
    LogCall("ClearRenderTargetView", {Address(view)});
    if (view && color && CheckLive("ClearRenderTargetView", view))
    {
        mInner->ClearRenderTargetView(view, color);
        LogClear(view);
    }
}

void RecorderContext::ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil)
{
    OwnerScope owner(*this, "ClearDepthStencilView");
    LogCall("ClearDepthStencilView", {Address(view), clearFlags, stencil});
    if (view && CheckLive("ClearDepthStencilView", view))
    {
        mInner->ClearDepthStencilView(view, clearFlags, depth, stencil);
        LogClear(view);
    }
}

void RecorderContext::ClearUnorderedAccessViewUint(ID3D11UnorderedAccessView* view, const UINT values[4])
{
    OwnerScope owner(*this, "ClearUnorderedAccessViewUint");
    LogCall("ClearUnorderedAccessViewUint", {Address(view)});
    if (view && values && CheckLive("ClearUnorderedAccessViewUint", view))
    {
        mInner->ClearUnorderedAccessViewUint(view, values);
        LogClear(view);
    }
}

void RecorderContext::ClearUnorderedAccessViewFloat(ID3D11UnorderedAccessView* view, const FLOAT values[4])
{
    OwnerScope owner(*this, "ClearUnorderedAccessViewFloat");
    LogCall("ClearUnorderedAccessViewFloat", {Address(view)});
    if (view && values && CheckLive("ClearUnorderedAccessViewFloat", view))
    {
        mInner->ClearUnorderedAccessViewFloat(view, values);
        LogClear(view);
    }
}

void RecorderContext::Begin(ID3D11Asynchronous* async)
{
    OwnerScope owner(*this, "Begin");
    LogCall("Begin", {Address(async)});
    if (async && CheckLive("Begin", async))
        mInner->Begin(async);
}

void RecorderContext::End(ID3D11Asynchronous* async)
{
    OwnerScope owner(*this, "End");
    LogCall("End", {Address(async)});
    if (async && CheckLive("End", async))
        mInner->End(async);
}

HRESULT RecorderContext::GetData(ID3D11Asynchronous* async, void* data, UINT dataSize, UINT getDataFlags)
{
    OwnerScope owner(*this, "GetData");
    LogCall("GetData", {Address(async), dataSize, getDataFlags});
    if (!async || !CheckLive("GetData", async))
        return E_INVALIDARG;
    if ((getDataFlags & ~D3D11_ASYNC_GETDATA_DONOTFLUSH) != 0 || (dataSize && !data) ||
        (dataSize && dataSize != async->GetDataSize()))
    {
        Refuse("GetData", "data size or flags do not fit the query");
        return E_INVALIDARG;
    }
    if (State& state = GetState(); state.getDataFailuresArmed.load(std::memory_order_acquire))
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.injection.getDataFailures)
        {
            state.getDataFailuresArmed.store(--state.injection.getDataFailures != 0, std::memory_order_release);
            return state.injection.getDataResult;
        }
    }
    const HRESULT answer = mInner->GetData(async, data, dataSize, getDataFlags);
    DeviceLogAnswer(answer);
    return answer;
}

void RecorderContext::Flush()
{
    OwnerScope owner(*this, "Flush");
    LogCall("Flush");
    {
        State& state = GetState();
        std::lock_guard<std::mutex> guard(state.lock);
        ++state.counters.flushes;
    }
    mInner->Flush();
}

void RecorderContext::ClearState()
{
    OwnerScope owner(*this, "ClearState");
    LogCall("ClearState");
    mSnapshot = ContextSnapshot{};
    mInputsBound = {};
    mOutputs = {};
    mOutputsBound = 0;
    mInner->ClearState();
}
} // namespace d3d11rec
