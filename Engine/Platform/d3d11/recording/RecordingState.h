#pragma once

// The process-wide state of the recording device, shared by its two layers and read by the test
// control: the adapter configuration the next device is made with, the call log, the census of live
// objects, validation messages, counters, injected failures and the GPU timeline (what work has
// completed, by the fence mode). One device is expected at a time; everything here is guarded by
// one lock because devices are made and objects released on any thread, except what every call of
// the context touches (the log mode, the per-call and draw counts, the submitted work, the census's
// release counts): those are atomics, so that a call with nothing to log takes no lock.

#include "d3d11/D3D11.h"
#include "d3d11/recording/CallNames.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace d3d11rec
{
// The kinds of object a device creates, for the census, the counters and failure injection.
enum class ObjectKind : uint8_t
{
    Device,
    Buffer,
    Texture2D,
    Texture3D,
    ShaderResourceView,
    UnorderedAccessView,
    RenderTargetView,
    DepthStencilView,
    SamplerState,
    BlendState,
    DepthStencilState,
    RasterizerState,
    Query,
    VertexShader,
    HullShader,
    DomainShader,
    GeometryShader,
    PixelShader,
    ComputeShader,
    InputLayout,
    Count,
};
constexpr size_t kObjectKindCount = static_cast<size_t>(ObjectKind::Count);
const char* ObjectKindName(ObjectKind kind);

struct AdapterConfig
{
    std::u16string description = u"Recording Adapter";
    uint32_t vendorId = 0x10de;
    uint32_t deviceId = 0x1000;
    uint64_t dedicatedVideoMemory = 4ull << 30;
    uint64_t sharedSystemMemory = 8ull << 30;
    bool software = false;
    D3D_FEATURE_LEVEL highestLevel = D3D_FEATURE_LEVEL_11_1;
};

enum class FenceMode : uint8_t
{
    OnFlush,      // work completes at Flush (and at a GetData that may flush, and at Present)
    PresentsLate, // work completes `presentsLate` presents after the one that followed it
    Manual,       // work completes only through CompleteQueriesUpTo
};

enum class LogMode : uint8_t
{
    Full,      // every call with its thread and arguments
    CountOnly, // per-call counts only
};

struct CallRecord
{
    uint64_t thread = 0;
    const char* name = "";
    uint8_t argumentCount = 0;
    std::array<uint64_t, 8> arguments{};
};

// An address mixed by Fibonacci hashing (its product with 2^64 over the golden ratio): the top bits
// spread the regular stride of objects made one after another, for the census shards and for a
// context's live cache alike.
inline uint64_t MixAddress(const void* object)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object)) * 0x9E3779B97F4A7C15ull;
}

// The census's release counts are kept per shard of addresses: enough shards that a release
// rarely shares one with an object a context remembers.
constexpr unsigned kCensusShardBits = 12;
constexpr size_t kCensusShardCount = size_t{1} << kCensusShardBits;

inline size_t CensusShardOf(uint64_t mixedAddress)
{
    return static_cast<size_t>(mixedAddress >> (64 - kCensusShardBits));
}

struct CensusEntry
{
    ObjectKind kind = ObjectKind::Device;
    uint64_t serial = 0;
};

struct Counters
{
    std::array<uint32_t, kObjectKindCount> created{};
    std::array<uint32_t, kObjectKindCount> failedCreations{};
    uint64_t failedBytes = 0;
    uint32_t draws = 0;      // kept in State::draws until read
    uint32_t dispatches = 0; // kept in State::dispatches until read
    uint32_t presents = 0;
    uint32_t flushes = 0;
    uint32_t maps = 0; // kept in State::maps until read
    uint32_t refusedMaps = 0;
    uint32_t deviceCalls = 0; // the sum of State::callCounts when read
};

struct Injection
{
    HRESULT createDevice = S_OK;
    bool refuseDevice1 = false;
    bool noAdapter = false;
    std::array<uint32_t, kObjectKindCount> failNthCreation{}; // 1: the next one; 0: none
    HRESULT mapResult = S_OK;
    uint32_t mapFailures = 0;
    HRESULT getDataResult = S_OK;
    uint32_t getDataFailures = 0;
    HRESULT presentResult = S_OK;
    uint32_t presentFailures = 0;
};

struct State
{
    std::mutex lock;
    std::vector<AdapterConfig> adapters{AdapterConfig{}};
    D3D11_FEATURE_DATA_D3D11_OPTIONS options{};
    // Each format's support as another device answers it, by format; empty: the format table's.
    std::vector<uint32_t> formatSupport;
    FenceMode fenceMode = FenceMode::OnFlush;
    uint32_t presentsLate = 0;
    std::atomic<LogMode> logMode{LogMode::Full};
    // The calls with their arguments, kept only while a reader (a CallCursor) exists: with nobody
    // to read them, a device that runs for hours would keep every call it was ever asked.
    std::vector<CallRecord> log;
    std::atomic<uint32_t> logReaders{0};
    std::array<std::atomic<uint32_t>, kCallNameCount> callCounts{}; // by CallName::Index
    std::vector<std::string> messages;
    std::map<const void*, CensusEntry> census;
    // By the census shard of an address (CensusShardOf), how many objects of that shard have left
    // the census: a context that saw an object alive may trust that until its shard's count moves.
    // A release elsewhere leaves the answer standing, and one at the same address (the object
    // itself, before a new one takes its place) always moves it. kCensusShardCount counts on pages
    // of their own, zero as mapped: only the pages of shards that see a release are touched.
    std::atomic<uint64_t>* censusShardReleases = nullptr;
    // Buffers of live swap chains: their views may also take the sRGB member of their format.
    std::vector<const void*> swapChainBuffers;
    uint64_t nextSerial = 1;
    Counters counters;
    std::atomic<uint32_t> draws{0};
    std::atomic<uint32_t> dispatches{0};
    std::atomic<uint32_t> maps{0};
    Injection injection;
    // Whether injection.mapFailures is above zero, read without the lock by every map.
    std::atomic<bool> mapFailuresArmed{false};
    // Whether injection.getDataFailures is above zero, read without the lock by every GetData.
    std::atomic<bool> getDataFailuresArmed{false};

    // GPU timeline: every piece of work gets the next number; work up to `completed` (guarded by the
    // lock) is done.
    std::atomic<uint64_t> submitted{0};
    uint64_t completed = 0;
    std::vector<uint64_t> workAtPresent; // submitted work at each present not yet completed
    std::vector<uint64_t> queryWork;     // per ended query (1-based issue order), its work number
};

// Whether a call goes on the log with its arguments: the log is full and somebody reads it.
inline bool KeepsCallLog(const State& state)
{
    return state.logMode.load(std::memory_order_relaxed) == LogMode::Full &&
           state.logReaders.load(std::memory_order_relaxed) != 0;
}

// The state, made once at first use and never destroyed (objects may be released during exit).
State* MakeState();
// Inline: every call of the context asks, and the call would cost more than the answer.
inline State& GetState()
{
    static State* const state = MakeState();
    return *state;
}

// Adds a validation message (also written to stderr).
void AddMessage(std::string message);

// The default answers of a fresh state: one adapter (not software, 11_1, 4 GiB), every option on,
// fences complete on flush, full log, nothing injected, nothing logged or counted.
void ResetState();

// The counters with the ones kept apart filled in, the lock held by the caller.
Counters CountersLocked(const State& state);
// How many times a call of that name was counted (0 for a name never logged).
uint32_t CallCountOf(const State& state, std::string_view name);

// GPU timeline. Submitting needs no lock but must come from the thread holding the immediate context;
// completing needs the lock held by the caller.
uint64_t SubmitWork(State& state);
void CompleteWorkLocked(State& state, uint64_t upTo);
} // namespace d3d11rec
