#define ENGINE_D3D11_RECORDING_CONTROL 1
#include "d3d11/recording/RecordingControl.h"

#include "d3d11/recording/MemoryObjects.h"
#include "d3d11/recording/Recorder.h"

#include <algorithm>

namespace d3d11rec
{
namespace
{
template <class Change>
void Locked(Change&& change)
{
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    change(state);
}

RecorderContext* AsRecorderContext(ID3D11DeviceContext* context)
{
    void* recorder = nullptr;
    if (!context || FAILED(context->QueryInterface(kRecorderObjectId, &recorder)))
        return nullptr;
    return static_cast<RecorderContext*>(recorder);
}
} // namespace

void ResetRecording()
{
    ResetState();
}

void SetAdapters(std::vector<AdapterConfig> adapters)
{
    Locked([&](State& state) { state.adapters = std::move(adapters); });
}

void SetOptions(const D3D11_FEATURE_DATA_D3D11_OPTIONS& options)
{
    Locked([&](State& state) { state.options = options; });
}

void SetFenceMode(FenceMode mode, uint32_t presentsLate)
{
    Locked([&](State& state) {
        state.fenceMode = mode;
        state.presentsLate = presentsLate;
        state.workAtPresent.clear();
    });
}

void CompleteQueriesUpTo(uint32_t k)
{
    Locked([&](State& state) {
        if (k == 0 || state.queryWork.empty())
            return;
        size_t index = std::min<size_t>(k, state.queryWork.size()) - 1;
        CompleteWorkLocked(state, state.queryWork[index]);
    });
}

void NotePresent()
{
    Locked([&](State& state) {
        ++state.counters.presents;
        switch (state.fenceMode)
        {
        case FenceMode::OnFlush: CompleteWorkLocked(state, state.submitted); break;
        case FenceMode::PresentsLate:
            state.workAtPresent.push_back(state.submitted);
            while (state.workAtPresent.size() > state.presentsLate)
            {
                CompleteWorkLocked(state, state.workAtPresent.front());
                state.workAtPresent.erase(state.workAtPresent.begin());
            }
            break;
        case FenceMode::Manual: break;
        }
    });
}

uint64_t SubmittedWork()
{
    uint64_t value = 0;
    Locked([&](State& state) { value = state.submitted; });
    return value;
}

uint64_t CompletedWork()
{
    uint64_t value = 0;
    Locked([&](State& state) { value = state.completed; });
    return value;
}

void FailPresents(HRESULT result, uint32_t count)
{
    Locked([&](State& state) {
        state.injection.presentResult = result;
        state.injection.presentFailures = count;
    });
}

void FailDeviceCreation(HRESULT result)
{
    Locked([&](State& state) { state.injection.createDevice = result; });
}

void RefuseDevice1(bool refuse)
{
    Locked([&](State& state) { state.injection.refuseDevice1 = refuse; });
}

void HideAdapter(bool hide)
{
    Locked([&](State& state) { state.injection.noAdapter = hide; });
}

void FailNthCreation(ObjectKind kind, uint32_t n)
{
    Locked([&](State& state) { state.injection.failNthCreation[static_cast<size_t>(kind)] = n; });
}

void FailMaps(HRESULT result, uint32_t count)
{
    Locked([&](State& state) {
        state.injection.mapResult = result;
        state.injection.mapFailures = count;
        state.mapFailuresArmed.store(count != 0);
    });
}

void FailGetData(HRESULT result, uint32_t count)
{
    Locked([&](State& state) {
        state.injection.getDataResult = result;
        state.injection.getDataFailures = count;
        state.getDataFailuresArmed.store(count != 0);
    });
}

void SetLogMode(LogMode mode)
{
    Locked([&](State& state) { state.logMode.store(mode); });
}

CallCursor::CallCursor()
{
    Locked([&](State& state) {
        mPosition = state.log.size();
        state.logReaders.fetch_add(1, std::memory_order_relaxed);
    });
}

CallCursor::~CallCursor()
{
    Locked([&](State& state) {
        if (state.logReaders.fetch_sub(1, std::memory_order_relaxed) == 1)
            std::vector<CallRecord>().swap(state.log);
    });
}

std::vector<CallRecord> CallCursor::Take()
{
    std::vector<CallRecord> taken;
    Locked([&](State& state) {
        mPosition = std::min(mPosition, state.log.size());
        taken.assign(state.log.begin() + static_cast<std::ptrdiff_t>(mPosition), state.log.end());
        mPosition = state.log.size();
    });
    return taken;
}

size_t KeptCallRecords()
{
    size_t kept = 0;
    Locked([&](State& state) { kept = state.log.size(); });
    return kept;
}

uint32_t CallCount(const char* name)
{
    uint32_t count = 0;
    Locked([&](State& state) { count = CallCountOf(state, name); });
    return count;
}

std::vector<CensusEntry> Census()
{
    std::vector<CensusEntry> entries;
    Locked([&](State& state) {
        for (const auto& [object, entry] : state.census)
            entries.push_back(entry);
    });
    std::sort(entries.begin(), entries.end(),
              [](const CensusEntry& a, const CensusEntry& b) { return a.serial < b.serial; });
    return entries;
}

std::vector<std::string> Messages()
{
    std::vector<std::string> messages;
    Locked([&](State& state) { messages = state.messages; });
    return messages;
}

void ClearMessages()
{
    Locked([&](State& state) { state.messages.clear(); });
}

Counters GetCounters()
{
    Counters counters;
    Locked([&](State& state) { counters = CountersLocked(state); });
    return counters;
}

bool Snapshot(ID3D11DeviceContext* context, ContextSnapshot& snapshot)
{
    RecorderContext* recorder = AsRecorderContext(context);
    if (!recorder)
        return false;
    snapshot = recorder->Snapshot();
    return true;
}

std::vector<uint8_t> ReadBack(ID3D11Resource* resource, UINT subresource)
{
    MemoryResource* memory = AsMemoryResource(resource);
    if (!memory || subresource >= memory->subresources.size())
        return {};
    return memory->subresources[subresource].bytes.ToVector();
}

void ClaimContext(ID3D11DeviceContext* context)
{
    if (RecorderContext* recorder = AsRecorderContext(context))
        recorder->ClaimOwner("(held by a test)");
}

void ReleaseContextClaim(ID3D11DeviceContext* context)
{
    if (RecorderContext* recorder = AsRecorderContext(context))
        recorder->ReleaseOwner();
}
} // namespace d3d11rec
