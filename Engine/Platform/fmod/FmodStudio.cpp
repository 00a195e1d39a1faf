#include "fmod/FmodStudio.h"

#include "fmod/FmodBankLoader.h"
#include "fmod/FmodBankManifest.h"
#include "fmod/FmodDebug.h"
#include "fmod/FmodFailureInjection.h"
#include "fmod/FmodLowLevelState.h"
#include "fmod/FmodMemory.h"
#include "fmod/FmodSoundState.h"
#include "fmod/FmodStudioBusTree.h"
#include "fmod/FmodStudioState.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <vector>

using fmodstandin::ApplyStudioBusToGroup;
using fmodstandin::BankState;
using fmodstandin::EventDescriptionState;
using fmodstandin::Find;
using fmodstandin::LowLevelSystemState;
using fmodstandin::ReleaseStudioBusGroup;
using fmodstandin::StudioBusState;
using fmodstandin::StudioSystemState;

namespace
{
using StudioLock = std::lock_guard<std::recursive_mutex>;

constexpr uint32_t kStudioReadChunk = 16384;
// The largest bank the stand-in reads; larger files are refused as bad.
constexpr uint64_t kStudioMaxBankBytes = 64u << 20;

std::atomic<int32_t> gStudioSystemCount{0};

// A bank's entry joins the system's catalogue of live objects (one more bank listing it).
template <class State>
void* AcquireStudioEntry(std::map<std::string, void*>& live, void* studio, const fmodstandin::BankManifestEntry& entry)
{
    const std::string key = fmodstandin::FormatGuid(entry.guid);
    auto it = live.find(key);
    if (it != live.end())
    {
        if (State* state = Find<State>(it->second))
        {
            ++state->bankCount;
            state->path = entry.path;
            if constexpr (std::is_same_v<State, EventDescriptionState>)
                state->attributes = entry;
            return it->second;
        }
    }
    auto state = std::make_unique<State>();
    state->studio = studio;
    state->guid = entry.guid;
    state->path = entry.path;
    state->bankCount = 1;
    if constexpr (std::is_same_v<State, EventDescriptionState>)
    {
        state->lengthMs = entry.lengthMs;
        state->attributes = entry;
    }
    void* handle = fmodstandin::AddObject(std::move(state), sizeof(State));
    if (handle != nullptr)
        live[key] = handle;
    return handle;
}

template <class State>
void ReleaseStudioEntry(std::map<std::string, void*>& live, void* handle)
{
    State* state = Find<State>(handle);
    if (state == nullptr || --state->bankCount > 0)
        return;
    if constexpr (std::is_same_v<State, StudioBusState>)
        ReleaseStudioBusGroup(*state);
    if constexpr (std::is_same_v<State, EventDescriptionState>)
    {
        if (StudioSystemState* studio = Find<StudioSystemState>(state->studio))
            fmodstandin::DestroyEventInstances(*studio, handle);
        fmodstandin::ReleaseSampleData(*state);
    }
    live.erase(fmodstandin::FormatGuid(state->guid));
    fmodstandin::RemoveObject(handle);
}

void UnloadBankLocked(StudioSystemState& studio, void* bankHandle)
{
    BankState* bank = Find<BankState>(bankHandle);
    if (bank == nullptr)
        return;
    for (void* event : bank->events)
        ReleaseStudioEntry<EventDescriptionState>(studio.events, event);
    for (void* bus : bank->buses)
        ReleaseStudioEntry<StudioBusState>(studio.buses, bus);
    studio.banks.erase(std::remove(studio.banks.begin(), studio.banks.end(), bankHandle), studio.banks.end());
    fmodstandin::RemoveObject(bankHandle);
}

// Reads a whole file through the file hooks; the hooks' failure result, or FMOD_OK.
FMOD_RESULT ReadThroughFileHooks(const LowLevelSystemState& hooks, const char* fileName, std::vector<uint8_t>& out)
{
    if (hooks.open == nullptr || hooks.read == nullptr)
        return FMOD_ERR_FILE_NOTFOUND;
    uint32_t size = 0;
    void* handle = nullptr;
    const FMOD_RESULT opened = hooks.open(fileName, &size, &handle, hooks.userData);
    if (opened != FMOD_OK)
        return opened;
    FMOD_RESULT result = FMOD_OK;
    if (size > kStudioMaxBankBytes)
        result = FMOD_ERR_FILE_BAD;
    else
    {
        out.assign(size, 0);
        uint32_t at = 0;
        while (at < size)
        {
            uint32_t got = 0;
            const uint32_t want = std::min(kStudioReadChunk, size - at);
            const FMOD_RESULT read = hooks.read(handle, out.data() + at, want, &got, hooks.userData);
            at += std::min(got, want);
            if (read == FMOD_ERR_FILE_EOF || got == 0)
                break;
            if (read != FMOD_OK)
            {
                result = read;
                break;
            }
        }
        out.resize(at);
    }
    if (hooks.close != nullptr)
        hooks.close(handle, hooks.userData);
    return result;
}

FMOD_RESULT StudioCopyText(const std::string& text, char* buffer, int32_t size, int32_t* retrieved)
{
    if (retrieved != nullptr)
        *retrieved = static_cast<int32_t>(text.size() + 1);
    if (buffer == nullptr || size <= 0)
        return FMOD_OK;
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n < text.size() ? FMOD_ERR_INVALID_PARAM : FMOD_OK;
}
// A plain getter: one field of a live object, or the handle or argument error.
template <class State, class Field>
FMOD_RESULT ReadStudioField(const void* handle, Field* out, Field State::*field)
{
    StudioLock lock(fmodstandin::ObjectLock());
    State* state = Find<State>(handle);
    if (state == nullptr || out == nullptr)
        return state == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *out = state->*field;
    return FMOD_OK;
}

// A bus setter: one field of a live bus, then the bus applied to its channel group.
template <class Field>
FMOD_RESULT WriteStudioBusField(const void* handle, Field StudioBusState::*field, Field value)
{
    StudioLock lock(fmodstandin::ObjectLock());
    StudioBusState* bus = Find<StudioBusState>(handle);
    if (bus == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    bus->*field = value;
    ApplyStudioBusToGroup(*bus);
    return FMOD_OK;
}
// One of the event's attributes, under the object lock.
template <class Out, class Read>
FMOD_RESULT ReadEventAttribute(const void* handle, Out* out, Read read)
{
    StudioLock lock(fmodstandin::ObjectLock());
    EventDescriptionState* event = Find<EventDescriptionState>(handle);
    if (event == nullptr || out == nullptr)
        return event == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    return read(event->attributes, *out);
}
} // namespace

namespace FMOD
{
namespace Studio
{

bool EventDescription::isValid()
{
    return Find<EventDescriptionState>(this) != nullptr;
}

FMOD_RESULT EventDescription::getID(FMOD_GUID* id)
{
    return ReadStudioField(this, id, &EventDescriptionState::guid);
}

FMOD_RESULT EventDescription::getLength(int32_t* length)
{
    return ReadStudioField(this, length, &EventDescriptionState::lengthMs);
}

FMOD_RESULT EventDescription::getPath(char* path, int32_t size, int32_t* retrieved)
{
    StudioLock lock(fmodstandin::ObjectLock());
    EventDescriptionState* event = Find<EventDescriptionState>(this);
    if (event == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    return StudioCopyText(event->path, path, size, retrieved);
}

FMOD_RESULT EventDescription::isOneshot(bool* oneshot)
{
    return ReadEventAttribute(this, oneshot, [](const fmodstandin::BankManifestEntry& e, bool& out) {
        out = e.oneShot;
        return FMOD_OK;
    });
}

FMOD_RESULT EventDescription::is3D(bool* is3D)
{
    return ReadEventAttribute(this, is3D, [](const fmodstandin::BankManifestEntry& e, bool& out) {
        out = e.is3D;
        return FMOD_OK;
    });
}

FMOD_RESULT EventDescription::hasCue(bool* cue)
{
    return ReadEventAttribute(this, cue, [](const fmodstandin::BankManifestEntry& e, bool& out) {
        out = e.hasCue;
        return FMOD_OK;
    });
}

FMOD_RESULT EventDescription::getUserProperty(const char* name, FMOD_STUDIO_USER_PROPERTY* property)
{
    if (name == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return ReadEventAttribute(this, property,
                              [name](const fmodstandin::BankManifestEntry& e, FMOD_STUDIO_USER_PROPERTY& out) {
                                  for (const fmodstandin::BankManifestUserProperty& p : e.userProperties)
                                  {
                                      if (p.name != name)
                                          continue;
                                      out.name = p.name.c_str();
                                      out.type = static_cast<int32_t>(p.type);
                                      if (p.type == fmodstandin::BankUserPropertyType::Float)
                                          out.floatvalue = p.floatValue;
                                      else if (p.type == fmodstandin::BankUserPropertyType::String)
                                          out.stringvalue = p.stringValue.c_str();
                                      else
                                          out.intvalue = p.intValue;
                                      return FMOD_OK;
                                  }
                                  return FMOD_ERR_EVENT_NOTFOUND;
                              });
}

FMOD_RESULT EventDescription::getParameterCount(int32_t* count)
{
    return ReadEventAttribute(this, count, [](const fmodstandin::BankManifestEntry& e, int32_t& out) {
        out = static_cast<int32_t>(e.parameters.size());
        return FMOD_OK;
    });
}

FMOD_RESULT EventDescription::getParameterByIndex(int32_t index, FMOD_STUDIO_PARAMETER_DESCRIPTION* parameter)
{
    return ReadEventAttribute(
        this, parameter, [index](const fmodstandin::BankManifestEntry& e, FMOD_STUDIO_PARAMETER_DESCRIPTION& out) {
            if (index < 0 || static_cast<size_t>(index) >= e.parameters.size())
                return FMOD_ERR_INVALID_PARAM;
            const fmodstandin::BankManifestParameter& p = e.parameters[static_cast<size_t>(index)];
            out.name = p.name.c_str();
            out.index = index;
            out.minimum = p.minimum;
            out.maximum = p.maximum;
            out.defaultvalue = p.defaultValue;
            out.type = p.type;
            return FMOD_OK;
        });
}

bool Bus::isValid()
{
    return Find<StudioBusState>(this) != nullptr;
}

FMOD_RESULT Bus::getID(FMOD_GUID* id)
{
    return ReadStudioField(this, id, &StudioBusState::guid);
}

FMOD_RESULT Bus::setFaderLevel(float level)
{
    return WriteStudioBusField(this, &StudioBusState::fader, level);
}

FMOD_RESULT Bus::getFaderLevel(float* level)
{
    return ReadStudioField(this, level, &StudioBusState::fader);
}

FMOD_RESULT Bus::setPaused(bool paused)
{
    return WriteStudioBusField(this, &StudioBusState::paused, paused);
}

FMOD_RESULT Bus::getPaused(bool* paused)
{
    return ReadStudioField(this, paused, &StudioBusState::paused);
}

FMOD_RESULT Bus::setMute(bool mute)
{
    return WriteStudioBusField(this, &StudioBusState::mute, mute);
}

FMOD_RESULT Bus::getMute(bool* mute)
{
    return ReadStudioField(this, mute, &StudioBusState::mute);
}

FMOD_RESULT Bus::getChannelGroup(ChannelGroup** group)
{
    StudioLock lock(fmodstandin::ObjectLock());
    StudioBusState* bus = Find<StudioBusState>(this);
    if (bus == nullptr || group == nullptr)
        return bus == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *group = bus->group;
    return bus->group != nullptr ? FMOD_OK : FMOD_ERR_STUDIO_NOT_LOADED;
}

FMOD_RESULT Bus::lockChannelGroup()
{
    StudioLock lock(fmodstandin::ObjectLock());
    StudioBusState* bus = Find<StudioBusState>(this);
    if (bus == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    StudioSystemState* studio = Find<StudioSystemState>(bus->studio);
    if (studio == nullptr)
        return FMOD_ERR_UNINITIALIZED;
    if (const FMOD_RESULT acquired = fmodstandin::AcquireStudioBusGroup(*studio, *bus); acquired != FMOD_OK)
        return acquired;
    ++bus->lockCount;
    return FMOD_OK;
}

FMOD_RESULT Bus::unlockChannelGroup()
{
    StudioLock lock(fmodstandin::ObjectLock());
    StudioBusState* bus = Find<StudioBusState>(this);
    if (bus == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (bus->lockCount == 0)
        return FMOD_ERR_INVALID_PARAM;
    --bus->lockCount;
    if (StudioSystemState* studio = Find<StudioSystemState>(bus->studio))
        fmodstandin::ReleaseUnneededStudioBusGroups(*studio, *bus);
    else
        ReleaseStudioBusGroup(*bus);
    return FMOD_OK;
}

bool Bank::isValid()
{
    return Find<BankState>(this) != nullptr;
}

FMOD_RESULT Bank::getLoadingState(int32_t* state)
{
    StudioLock lock(fmodstandin::ObjectLock());
    if (state == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    const bool valid = Find<BankState>(this) != nullptr;
    *state = valid ? FMOD_STUDIO_LOADING_STATE_LOADED : FMOD_STUDIO_LOADING_STATE_UNLOADED;
    return valid ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT Bank::getEventCount(int32_t* count)
{
    StudioLock lock(fmodstandin::ObjectLock());
    BankState* bank = Find<BankState>(this);
    if (bank == nullptr || count == nullptr)
        return bank == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *count = static_cast<int32_t>(bank->events.size());
    return FMOD_OK;
}

FMOD_RESULT Bank::getEventList(EventDescription** array, int32_t capacity, int32_t* count)
{
    StudioLock lock(fmodstandin::ObjectLock());
    BankState* bank = Find<BankState>(this);
    if (bank == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    const int32_t n = std::min(capacity, static_cast<int32_t>(bank->events.size()));
    for (int32_t i = 0; i < n && array != nullptr; ++i)
        array[i] = static_cast<EventDescription*>(bank->events[static_cast<size_t>(i)]);
    if (count != nullptr)
        *count = array != nullptr ? std::max(n, 0) : 0;
    return FMOD_OK;
}

FMOD_RESULT Bank::getBusCount(int32_t* count)
{
    StudioLock lock(fmodstandin::ObjectLock());
    BankState* bank = Find<BankState>(this);
    if (bank == nullptr || count == nullptr)
        return bank == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *count = static_cast<int32_t>(bank->buses.size());
    return FMOD_OK;
}

FMOD_RESULT Bank::getBusList(Bus** array, int32_t capacity, int32_t* count)
{
    StudioLock lock(fmodstandin::ObjectLock());
    BankState* bank = Find<BankState>(this);
    if (bank == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    const int32_t n = std::min(capacity, static_cast<int32_t>(bank->buses.size()));
    for (int32_t i = 0; i < n && array != nullptr; ++i)
        array[i] = static_cast<Bus*>(bank->buses[static_cast<size_t>(i)]);
    if (count != nullptr)
        *count = array != nullptr ? std::max(n, 0) : 0;
    return FMOD_OK;
}

FMOD_RESULT Bank::unload()
{
    StudioLock lock(fmodstandin::ObjectLock());
    BankState* bank = Find<BankState>(this);
    if (bank == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    StudioSystemState* studio = Find<StudioSystemState>(bank->studio);
    if (studio == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    UnloadBankLocked(*studio, this);
    return FMOD_OK;
}

FMOD_RESULT System::create(System** system, uint32_t headerVersion)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = nullptr;
    if (headerVersion != FMOD_VERSION)
        return FMOD_ERR_HEADER_MISMATCH;
    if (const FMOD_RESULT injected = fmodstandin::CheckInjectedFailure("Studio::System::create"))
        return injected;
    StudioLock lock(fmodstandin::ObjectLock());
    FMOD::System* lowLevel = fmodstandin::CreateLowLevelSystem();
    if (lowLevel == nullptr)
        return FMOD_ERR_MEMORY;
    auto state = std::make_unique<StudioSystemState>();
    state->lowLevel = lowLevel;
    void* handle = fmodstandin::AddObject(std::move(state), sizeof(StudioSystemState));
    if (handle == nullptr)
    {
        fmodstandin::ReleaseLowLevelSystem(lowLevel);
        return FMOD_ERR_MEMORY;
    }
    ++gStudioSystemCount;
    *system = static_cast<System*>(handle);
    return FMOD_OK;
}

bool System::isValid()
{
    return Find<StudioSystemState>(this) != nullptr;
}

FMOD_RESULT System::initialize(int32_t maxChannels, uint32_t, uint32_t, void*)
{
    if (const FMOD_RESULT injected = fmodstandin::CheckInjectedFailure("Studio::System::initialize"))
        return injected;
    StudioLock lock(fmodstandin::ObjectLock());
    StudioSystemState* studio = Find<StudioSystemState>(this);
    if (studio == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (studio->initialized)
        return FMOD_ERR_INITIALIZED;
    if (maxChannels <= 0)
        return FMOD_ERR_INVALID_PARAM;
    if (!studio->loader.Start())
        return FMOD_ERR_INITIALIZATION;
    // A device that does not open leaves the headless output in its place (fmod/FmodOutput.h).
    if (LowLevelSystemState* lowLevel = Find<LowLevelSystemState>(studio->lowLevel))
    {
        lowLevel->output.Open();
        lowLevel->loader = &studio->loader;
    }
    studio->initialized = true;
    return FMOD_OK;
}

FMOD_RESULT System::getLowLevelSystem(FMOD::System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = nullptr;
    if (const FMOD_RESULT injected = fmodstandin::CheckInjectedFailure("Studio::System::getLowLevelSystem"))
        return injected;
    StudioLock lock(fmodstandin::ObjectLock());
    StudioSystemState* studio = Find<StudioSystemState>(this);
    if (studio == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    *system = studio->lowLevel;
    return FMOD_OK;
}

FMOD_RESULT System::update()
{
    StudioLock lock(fmodstandin::ObjectLock());
    StudioSystemState* studio = Find<StudioSystemState>(this);
    if (studio == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    ++studio->updates;
    if (!studio->initialized)
        return FMOD_ERR_UNINITIALIZED;
    // A headless output mixes on the clock of the thread that updates the system; the instances
    // then hear of what the mix ended.
    if (LowLevelSystemState* lowLevel = Find<LowLevelSystemState>(studio->lowLevel))
        lowLevel->output.Advance();
    fmodstandin::SettleEventInstances(*studio);
    return FMOD_OK;
}

FMOD_RESULT System::flushCommands()
{
    return Find<StudioSystemState>(this) != nullptr ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT System::release()
{
    FMOD::System* lowLevel = nullptr;
    {
        StudioLock lock(fmodstandin::ObjectLock());
        StudioSystemState* studio = Find<StudioSystemState>(this);
        if (studio == nullptr)
            return FMOD_ERR_INVALID_HANDLE;
        fmodstandin::DestroyEventInstances(*studio, nullptr);
        while (!studio->banks.empty())
            UnloadBankLocked(*studio, studio->banks.back());
        lowLevel = studio->lowLevel;
        if (LowLevelSystemState* lowLevelState = Find<LowLevelSystemState>(lowLevel))
        {
            lowLevelState->output.Close();
            // Sound opens still queued or running are given up; no callback is called for them.
            lowLevelState->loader = nullptr;
            fmodstandin::CancelSoundOpens(*lowLevelState);
        }
    }
    // The loader is joined outside the lock: a job in flight may still be reading.
    if (StudioSystemState* studio = Find<StudioSystemState>(this))
        studio->loader.Stop();
    StudioLock lock(fmodstandin::ObjectLock());
    fmodstandin::ReleaseLowLevelSystem(lowLevel);
    fmodstandin::RemoveObject(this);
    if (--gStudioSystemCount == 0)
        fmodstandin::ResetMemoryPool();
    return FMOD_OK;
}

FMOD_RESULT System::loadBankFile(const char* fileName, uint32_t, Bank** bank)
{
    if (bank == nullptr || fileName == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *bank = nullptr;
    if (const FMOD_RESULT injected = fmodstandin::CheckInjectedFailure("Studio::System::loadBankFile"))
        return injected;
    LowLevelSystemState hooks;
    fmodstandin::BankLoader* loader = nullptr;
    {
        StudioLock lock(fmodstandin::ObjectLock());
        StudioSystemState* studio = Find<StudioSystemState>(this);
        if (studio == nullptr)
            return FMOD_ERR_INVALID_HANDLE;
        if (!studio->initialized)
            return FMOD_ERR_UNINITIALIZED;
        for (void* loaded : studio->banks)
            if (BankState* other = Find<BankState>(loaded); other != nullptr && other->fileName == fileName)
                return FMOD_ERR_EVENT_ALREADY_LOADED;
        LowLevelSystemState* lowLevel = Find<LowLevelSystemState>(studio->lowLevel);
        if (lowLevel == nullptr)
            return FMOD_ERR_INVALID_HANDLE;
        hooks.open = lowLevel->open;
        hooks.close = lowLevel->close;
        hooks.read = lowLevel->read;
        hooks.userData = lowLevel->userData;
        loader = &studio->loader;
    }
    std::vector<uint8_t> bytes;
    FMOD_RESULT readResult = FMOD_ERR_UNINITIALIZED;
    const std::string name(fileName);
    if (!loader->RunAndWait([&] { readResult = ReadThroughFileHooks(hooks, name.c_str(), bytes); }))
        return FMOD_ERR_UNINITIALIZED;
    if (readResult != FMOD_OK)
        return readResult;
    fmodstandin::BankManifest manifest;
    std::string why;
    if (fmodstandin::ReadBankManifest(bytes.data(), bytes.size(), manifest, &why) ==
        fmodstandin::BankManifestRead::Refused)
    {
        fmodstandin::ReportDebugMessage(FMOD_DEBUG_LEVEL_ERROR, "Studio::System::loadBankFile",
                                        "the bank manifest was refused: " + why);
        return FMOD_ERR_FILE_BAD;
    }

    FMOD::System* lowLevelHandle = nullptr;
    {
        StudioLock lock(fmodstandin::ObjectLock());
        StudioSystemState* studio = Find<StudioSystemState>(this);
        if (studio == nullptr)
            return FMOD_ERR_INVALID_HANDLE;
        auto state = std::make_unique<BankState>();
        state->studio = this;
        state->fileName = name;
        BankState* raw = state.get();
        void* handle = fmodstandin::AddObject(std::move(state), sizeof(BankState) + bytes.size());
        bool complete = handle != nullptr;
        if (complete)
        {
            studio->banks.push_back(handle);
            for (const fmodstandin::BankManifestEntry& entry : manifest.entries)
            {
                void* object = entry.isBus ? AcquireStudioEntry<StudioBusState>(studio->buses, this, entry)
                                           : AcquireStudioEntry<EventDescriptionState>(studio->events, this, entry);
                if (object == nullptr)
                {
                    complete = false;
                    break;
                }
                (entry.isBus ? raw->buses : raw->events).push_back(object);
            }
            for (fmodstandin::BankManifestWave& wave : manifest.waves)
                raw->waves[wave.key] = std::make_shared<const std::string>(std::move(wave.bytes));
            // An event's wave is the one of the last bank loaded that lists the event.
            for (size_t i = 0, event = 0; complete && i < manifest.entries.size(); ++i)
            {
                const fmodstandin::BankManifestEntry& entry = manifest.entries[i];
                if (entry.isBus)
                    continue;
                auto* state = Find<EventDescriptionState>(raw->events[event++]);
                auto wave = raw->waves.find(entry.waveKey);
                if (state != nullptr)
                    state->wave = entry.plays == fmodstandin::BankEventPlays::Wave && wave != raw->waves.end()
                                      ? wave->second
                                      : nullptr;
            }
            if (!complete)
                UnloadBankLocked(*studio, handle);
            else
                *bank = static_cast<Bank*>(handle);
        }
        if (complete)
            return FMOD_OK;
        lowLevelHandle = studio->lowLevel;
    }
    fmodstandin::CallSystemCallback(lowLevelHandle, FMOD_SYSTEM_CALLBACK_MEMORYALLOCATIONFAILED);
    return FMOD_ERR_MEMORY;
}

FMOD_RESULT System::getBankCount(int32_t* count)
{
    StudioLock lock(fmodstandin::ObjectLock());
    StudioSystemState* studio = Find<StudioSystemState>(this);
    if (studio == nullptr || count == nullptr)
        return studio == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *count = static_cast<int32_t>(studio->banks.size());
    return FMOD_OK;
}

FMOD_RESULT System::getBankList(Bank** array, int32_t capacity, int32_t* count)
{
    StudioLock lock(fmodstandin::ObjectLock());
    StudioSystemState* studio = Find<StudioSystemState>(this);
    if (studio == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    const int32_t n = std::min(capacity, static_cast<int32_t>(studio->banks.size()));
    for (int32_t i = 0; i < n && array != nullptr; ++i)
        array[i] = static_cast<Bank*>(studio->banks[static_cast<size_t>(i)]);
    if (count != nullptr)
        *count = array != nullptr ? std::max(n, 0) : 0;
    return FMOD_OK;
}

FMOD_RESULT System::getEventByID(const FMOD_GUID* id, EventDescription** event)
{
    StudioLock lock(fmodstandin::ObjectLock());
    StudioSystemState* studio = Find<StudioSystemState>(this);
    if (studio == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (id == nullptr || event == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    auto it = studio->events.find(fmodstandin::FormatGuid(*id));
    *event = it != studio->events.end() ? static_cast<EventDescription*>(it->second) : nullptr;
    return *event != nullptr ? FMOD_OK : FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT System::getBusByID(const FMOD_GUID* id, Bus** bus)
{
    StudioLock lock(fmodstandin::ObjectLock());
    StudioSystemState* studio = Find<StudioSystemState>(this);
    if (studio == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (id == nullptr || bus == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    auto it = studio->buses.find(fmodstandin::FormatGuid(*id));
    *bus = it != studio->buses.end() ? static_cast<Bus*>(it->second) : nullptr;
    return *bus != nullptr ? FMOD_OK : FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT System::lookupPath(const FMOD_GUID* id, char* path, int32_t size, int32_t* retrieved)
{
    StudioLock lock(fmodstandin::ObjectLock());
    StudioSystemState* studio = Find<StudioSystemState>(this);
    if (studio == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (id == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    const std::string key = fmodstandin::FormatGuid(*id);
    if (auto it = studio->events.find(key); it != studio->events.end())
        return StudioCopyText(Find<EventDescriptionState>(it->second)->path, path, size, retrieved);
    if (auto it = studio->buses.find(key); it != studio->buses.end())
        return StudioCopyText(Find<StudioBusState>(it->second)->path, path, size, retrieved);
    if (retrieved != nullptr)
        *retrieved = 0;
    return FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT System::setListenerAttributes(int32_t listener, const FMOD_3D_ATTRIBUTES* attributes)
{
    StudioLock lock(fmodstandin::ObjectLock());
    StudioSystemState* studio = Find<StudioSystemState>(this);
    if (studio == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (listener < 0 || listener >= fmodstandin::kStudioListenerCount || attributes == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    studio->listeners[listener] = *attributes;
    if (listener == 0 && studio->lowLevel != nullptr)
        studio->lowLevel->set3DListenerAttributes(0, &attributes->position, &attributes->velocity, &attributes->forward,
                                                  &attributes->up);
    return FMOD_OK;
}

FMOD_RESULT System::getListenerAttributes(int32_t listener, FMOD_3D_ATTRIBUTES* attributes)
{
    StudioLock lock(fmodstandin::ObjectLock());
    StudioSystemState* studio = Find<StudioSystemState>(this);
    if (studio == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (listener < 0 || listener >= fmodstandin::kStudioListenerCount || attributes == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *attributes = studio->listeners[listener];
    return FMOD_OK;
}

FMOD_RESULT System::getSoundInfo(const char* key, FMOD_STUDIO_SOUND_INFO* info)
{
    StudioLock lock(fmodstandin::ObjectLock());
    StudioSystemState* studio = Find<StudioSystemState>(this);
    if (studio == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (key == nullptr || info == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    for (void* handle : studio->banks)
    {
        BankState* bank = Find<BankState>(handle);
        if (bank == nullptr)
            continue;
        auto wave = bank->waves.find(key);
        if (wave == bank->waves.end())
            continue;
        *info = FMOD_STUDIO_SOUND_INFO{};
        info->name_or_data = wave->second->data();
        info->mode = FMOD_OPENMEMORY;
        info->exinfo.cbsize = 232;
        info->exinfo.length = static_cast<uint32_t>(wave->second->size());
        info->subsoundindex = -1;
        return FMOD_OK;
    }
    return FMOD_ERR_EVENT_NOTFOUND;
}

} // namespace Studio
} // namespace FMOD

namespace fmodstandin
{

int32_t StudioSystemCount()
{
    return gStudioSystemCount.load();
}

int64_t StudioUpdateCount(FMOD::Studio::System* system)
{
    StudioLock lock(ObjectLock());
    StudioSystemState* studio = Find<StudioSystemState>(system);
    return studio != nullptr ? studio->updates : -1;
}

} // namespace fmodstandin
