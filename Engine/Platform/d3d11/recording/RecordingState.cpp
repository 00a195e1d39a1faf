#include "d3d11/recording/RecordingState.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace d3d11rec
{
namespace
{
constexpr const char* kObjectKindNames[kObjectKindCount] = {
    "Device",
    "Buffer",
    "Texture2D",
    "Texture3D",
    "ShaderResourceView",
    "UnorderedAccessView",
    "RenderTargetView",
    "DepthStencilView",
    "SamplerState",
    "BlendState",
    "DepthStencilState",
    "RasterizerState",
    "Query",
    "VertexShader",
    "HullShader",
    "DomainShader",
    "GeometryShader",
    "PixelShader",
    "ComputeShader",
    "InputLayout",
};

D3D11_FEATURE_DATA_D3D11_OPTIONS AllOptions()
{
    D3D11_FEATURE_DATA_D3D11_OPTIONS options;
    BOOL* fields = &options.OutputMergerLogicOp;
    for (size_t i = 0; i < sizeof(options) / sizeof(BOOL); ++i)
        fields[i] = TRUE;
    return options;
}

// The counts start at zero, which fresh anonymous pages read as without a fill. The state is made
// once and never destroyed, so neither are they.
std::atomic<uint64_t>* MakeCensusShardReleases()
{
    const size_t bytes = kCensusShardCount * sizeof(std::atomic<uint64_t>);
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages != MAP_FAILED)
        return static_cast<std::atomic<uint64_t>*>(pages);
    auto* counts = new (std::nothrow) std::atomic<uint64_t>[kCensusShardCount]();
    if (counts == nullptr)
    {
        std::fprintf(stderr, "d3d11 recording: no memory for the census\n");
        std::abort(); // every call of every device reads these counts
    }
    return counts;
}
} // namespace

const char* ObjectKindName(ObjectKind kind)
{
    size_t index = static_cast<size_t>(kind);
    return index < kObjectKindCount ? kObjectKindNames[index] : "?";
}

State* MakeState()
{
    State* fresh = new State;
    fresh->censusShardReleases = MakeCensusShardReleases();
    fresh->options = AllOptions();
    return fresh;
}

void AddMessage(std::string message)
{
    std::fprintf(stderr, "d3d11 validation: %s\n", message.c_str());
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.messages.push_back(std::move(message));
}

void ResetState()
{
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.adapters = {AdapterConfig{}};
    state.options = AllOptions();
    state.formatSupport.clear();
    state.fenceMode = FenceMode::OnFlush;
    state.presentsLate = 0;
    state.logMode.store(LogMode::Full);
    state.log.clear();
    for (std::atomic<uint32_t>& count : state.callCounts)
        count.store(0);
    state.messages.clear();
    state.counters = Counters{};
    state.draws.store(0);
    state.dispatches.store(0);
    state.maps.store(0);
    state.injection = Injection{};
    state.mapFailuresArmed.store(false);
    state.getDataFailuresArmed.store(false);
    state.workAtPresent.clear();
    state.queryWork.clear();
    state.completed = state.submitted;
}

Counters CountersLocked(const State& state)
{
    Counters counters = state.counters;
    counters.draws = state.draws.load();
    counters.dispatches = state.dispatches.load();
    counters.maps = state.maps.load();
    counters.deviceCalls = 0;
    for (const std::atomic<uint32_t>& count : state.callCounts)
        counters.deviceCalls += count.load();
    return counters;
}

uint32_t CallCountOf(const State& state, std::string_view name)
{
    size_t index = FindCallName(name);
    return index < kCallNameCount ? state.callCounts[index].load() : 0;
}

uint64_t SubmitWork(State& state)
{
    // Only the immediate context submits work, and one thread at a time holds it (the recorder's
    // claim orders one holder's calls before the next's): the count is read and written back. An
    // atomic add would wait for every store before it, such as those of the upload just copied.
    const uint64_t work = state.submitted.load(std::memory_order_relaxed) + 1;
    state.submitted.store(work, std::memory_order_release);
    return work;
}

void CompleteWorkLocked(State& state, uint64_t upTo)
{
    if (upTo > state.submitted)
        upTo = state.submitted;
    if (upTo > state.completed)
        state.completed = upTo;
}
} // namespace d3d11rec
