#include "d3d11/recording/RecordingState.h"

#include <cstdio>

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
} // namespace

const char* ObjectKindName(ObjectKind kind)
{
    size_t index = static_cast<size_t>(kind);
    return index < kObjectKindCount ? kObjectKindNames[index] : "?";
}

State& GetState()
{
    static State* state = [] {
        State* fresh = new State;
        fresh->options = AllOptions();
        return fresh;
    }();
    return *state;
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
    state.logMode = LogMode::Full;
    state.log.clear();
    state.callCounts.clear();
    state.messages.clear();
    state.counters = Counters{};
    state.injection = Injection{};
    state.workAtPresent.clear();
    state.queryWork.clear();
    state.completed = state.submitted;
}

uint64_t SubmitWorkLocked(State& state)
{
    return ++state.submitted;
}

void CompleteWorkLocked(State& state, uint64_t upTo)
{
    if (upTo > state.submitted)
        upTo = state.submitted;
    if (upTo > state.completed)
        state.completed = upTo;
}
} // namespace d3d11rec
