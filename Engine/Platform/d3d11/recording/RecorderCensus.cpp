// The recorder's call log and census.

#include "d3d11/recording/Recorder.h"

#include "d3d11/recording/DeviceLog.h"

#include "os/Thread.h"

#include <new>

namespace d3d11rec
{
namespace
{
// The private-data name under which an object keeps its census token.
const GUID kCensusTokenName = {0x7e3d11feu, 0xd311, 0x4e11, {0x80, 0x00, 0x63, 0x65, 0x6e, 0x73, 0x75, 0x73}};

// Moves the release count of the object's census shard, the lock held: every answer a context
// keeps for an object of that shard stops matching, so none outlives the object.
void CountReleaseLocked(State& state, const void* object)
{
    state.censusShardReleases[CensusShardOf(MixAddress(object))].fetch_add(1, std::memory_order_release);
}

// Held only by the object it watches: its last Release means the object is going.
class CensusToken final : public IUnknown
{
public:
    explicit CensusToken(const void* object) : mObject(object) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (riid == IID_IUnknown)
        {
            AddRef();
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++mReferences; }
    ULONG Release() override
    {
        ULONG left = --mReferences;
        if (left == 0)
        {
            State& state = GetState();
            {
                std::lock_guard<std::mutex> guard(state.lock);
                if (auto entry = state.census.find(mObject); DeviceLogOn() && entry != state.census.end())
                    DeviceLogForgetLocked(entry->second.serial);
                state.census.erase(mObject);
                CountReleaseLocked(state, mObject);
            }
            delete this;
        }
        return left;
    }

private:
    const void* mObject;
    std::atomic<ULONG> mReferences{1};
};
} // namespace

void LogCall(CallName call, std::initializer_list<uint64_t> arguments)
{
    State& state = GetState();
    state.callCounts[call.Index()].fetch_add(1, std::memory_order_relaxed);
    if (DeviceLogOn())
    {
        std::lock_guard<std::mutex> guard(state.lock);
        DeviceLogCall(state, call.Text(), arguments);
    }
    if (!KeepsCallLog(state))
        return;
    CallRecord record;
    record.thread = os::Thread::CurrentThreadId();
    record.name = call.Text();
    for (uint64_t argument : arguments)
        if (record.argumentCount < record.arguments.size())
            record.arguments[record.argumentCount++] = argument;
    std::lock_guard<std::mutex> guard(state.lock);
    state.log.push_back(record);
}

bool IsLive(const void* object)
{
    uint64_t releases = 0;
    return IsLive(object, releases);
}

bool IsLive(const void* object, uint64_t& releases)
{
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    releases = state.censusShardReleases[CensusShardOf(MixAddress(object))].load(std::memory_order_relaxed);
    return state.census.count(object) != 0;
}

namespace
{
template <class Object>
void EnrollObject(Object* object, ObjectKind kind)
{
    CensusToken* token = new (std::nothrow) CensusToken(object);
    if (!token)
        return;
    {
        State& state = GetState();
        std::lock_guard<std::mutex> guard(state.lock);
        const uint64_t serial = state.nextSerial++;
        auto [entry, added] = state.census.try_emplace(object, CensusEntry{kind, serial});
        if (!added)
        {
            // An entry already at this address is some earlier object's: answers kept for it go.
            entry->second = CensusEntry{kind, serial};
            CountReleaseLocked(state, object);
        }
        if (DeviceLogOn())
            DeviceLogMade(serial);
    }
    object->SetPrivateDataInterface(kCensusTokenName, token);
    token->Release();
}
} // namespace

void Enroll(ID3D11DeviceChild* object, ObjectKind kind)
{
    EnrollObject(object, kind);
}

// The device is no device child; it keeps its token the same way.
void EnrollDevice(ID3D11Device* device)
{
    EnrollObject(device, ObjectKind::Device);
}
} // namespace d3d11rec
