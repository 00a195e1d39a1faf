#include "sound/AudioThreadState.h"

#include "core/diag/Diagnostics.h"
#include "fmod/FmodDebug.h"
#include "fmod/FmodStudio.h"
#include "sound/AudioBusSetUp.h"
#include "sound/AudioChannelMap.h"
#include "sound/FmodFileHooks.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
constexpr int32_t kStudioMaxChannels = 256;

FMOD_RESULT AudioSystemCallback(FMOD::System* system, uint32_t type, void*, void*, void*)
{
    if (type == FMOD_SYSTEM_CALLBACK_DEVICELISTCHANGED || type == FMOD_SYSTEM_CALLBACK_DEVICELOST)
    {
        int32_t drivers = 0;
        if (system->getNumDrivers(&drivers) == FMOD_OK && drivers >= 1)
            system->setDriver(0);
    }
    else if (type == FMOD_SYSTEM_CALLBACK_MEMORYALLOCATIONFAILED)
        SetFmodMemoryFailed();
    return FMOD_OK;
}

// "<location>/<resource>" in hexadecimal, the name the file hooks open.
void FormatBankFileName(char (&out)[40], Symbol location, const char* resource)
{
    std::snprintf(out, sizeof(out), "%" PRIx64 "/%" PRIx64, location.GetCRC(), Symbol(resource).GetCRC());
}

// FMOD's error messages of this thread while a call whose failure the caller reports is made; null
// outside such a call.
thread_local String* tFmodMessages = nullptr;

// FMOD's debug output: its error messages join the report of the call that caused them, or reach
// the console on their own.
FMOD_RESULT FmodDebugMessage(FMOD_DEBUG_FLAGS, const char*, int32_t, const char*, const char* message)
{
    if (message == nullptr)
        return FMOD_OK;
    if (tFmodMessages == nullptr)
    {
        EngineLog(LogLevel::Ordinary, "Sound", "FMOD: %s\n", message);
        return FMOD_OK;
    }
    if (!tFmodMessages->empty())
        *tFmodMessages += "; ";
    *tFmodMessages += message;
    return FMOD_OK;
}

// A bank that does not load is reported with its name and FMOD's reason: sound then goes without
// the events, snapshots and buses it would have brought.
bool LoadBank(State& state, Symbol location, const char* resource, FMOD::Studio::Bank*& bank)
{
    char name[40];
    FormatBankFileName(name, location, resource);
    bank = nullptr;
    String messages;
    tFmodMessages = &messages;
    const FMOD_RESULT result = state.mpStudio->loadBankFile(name, 0, &bank);
    tFmodMessages = nullptr;
    if (result == FMOD_OK && bank != nullptr)
        return true;
    if (messages.empty())
        EngineLog(LogLevel::Ordinary, "Sound", "the bank \"%s\" was not loaded: FMOD error %d\n", resource,
                  static_cast<int>(result));
    else
        EngineLog(LogLevel::Ordinary, "Sound", "the bank \"%s\" was not loaded: %s\n", resource, messages.c_str());
    return false;
}

// Strips `prefix` from a path; false when the path does not begin with it.
bool StripPrefix(const String& path, const char* prefix, String& rest)
{
    const size_t length = std::strlen(prefix);
    if (path.length() < length || std::strncmp(path.c_str(), prefix, length) != 0)
        return false;
    rest = String(path.c_str() + length);
    return true;
}

void AddToCatalogue(Catalogue& catalogue, const FMOD_GUID& guid, const String& path)
{
    CatalogueEntry& entry = catalogue[Symbol(FormatGuidText(guid))];
    entry.guid = guid;
    entry.path = Symbol(path);
    entry.pathText = path;
}

const CatalogueEntry* FindIn(const Catalogue& catalogue, Symbol key)
{
    auto it = catalogue.find(key);
    return it != catalogue.end() ? &it->second : nullptr;
}

Symbol KeyOfPathIn(const Catalogue& catalogue, Symbol path)
{
    for (const auto& [key, entry] : catalogue)
        if (entry.path == path)
            return key;
    return Symbol();
}
} // namespace

String FormatGuidText(const FMOD_GUID& g)
{
    char text[40];
    std::snprintf(text, sizeof(text), "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return String(text);
}

String GetStudioPath(FMOD::Studio::System* studio, const FMOD_GUID& guid)
{
    int32_t length = 0;
    if (studio->lookupPath(&guid, nullptr, 0, &length) != FMOD_OK || length <= 0)
        return String();
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    int32_t retrieved = 0;
    if (studio->lookupPath(&guid, buffer.data(), length + 1, &retrieved) != FMOD_OK)
        return String();
    return String(buffer.data());
}

bool InitFmodStudio(State& state)
{
    if (!InstallFmodMemory())
        return false;
    if (FMOD::Studio::System::create(&state.mpStudio, FMOD_VERSION) != FMOD_OK || state.mpStudio == nullptr)
        return false;
    if (state.mpStudio->getLowLevelSystem(&state.mpLowLevel) != FMOD_OK || state.mpLowLevel == nullptr)
        return false;
    InstallFmodFileSystem(state.mpLowLevel);
    FMOD::Debug_Initialize(FMOD_DEBUG_LEVEL_ERROR, FMOD_DEBUG_MODE_CALLBACK, &FmodDebugMessage);
    state.mpLowLevel->setCallback(&AudioSystemCallback, FMOD_SYSTEM_CALLBACK_DEVICELISTCHANGED |
                                                            FMOD_SYSTEM_CALLBACK_DEVICELOST |
                                                            FMOD_SYSTEM_CALLBACK_MEMORYALLOCATIONFAILED);
    uint32_t version = 0;
    state.mpLowLevel->getVersion(&version);
    if (state.mpStudio->initialize(kStudioMaxChannels, 0, FMOD_INIT_3D_RIGHTHANDED, nullptr) != FMOD_OK)
        return false;
    int32_t drivers = 0;
    if (state.mpLowLevel->getNumDrivers(&drivers) == FMOD_OK && drivers == 0)
        EngineLog(LogLevel::Report, "Sound", "no audio output device could be opened; sound runs muted\n");
    state.mSoundCache.Attach(state.mpLowLevel, state.mpStudio);
    return true;
}

void ShutdownFmodStudio(State& state)
{
    if (state.mpStudio != nullptr)
        state.mpStudio->release();
    state.mpStudio = nullptr;
    state.mpLowLevel = nullptr;
    state.mpMasterBank = nullptr;
    state.mpStringsBank = nullptr;
    RemoveFmodFileSystem();
    RemoveFmodMemory();
    FMOD::Debug_Initialize(FMOD_DEBUG_LEVEL_NONE, FMOD_DEBUG_MODE_CALLBACK, nullptr);
}

bool LoadMasterBanks(State& state, Symbol masterLocation, Symbol stringsLocation)
{
    if (masterLocation.GetCRC() == 0 || stringsLocation.GetCRC() == 0 || state.mpStudio == nullptr)
        return false;
    if (!LoadBank(state, masterLocation, "Master Bank.bank", state.mpMasterBank))
        return false;
    if (!LoadBank(state, stringsLocation, "Master Bank.strings.bank", state.mpStringsBank))
    {
        state.mpMasterBank->unload();
        state.mpMasterBank = nullptr;
        return false;
    }
    return true;
}

void UnloadMasterBanks(State& state)
{
    if (state.mpMasterBank != nullptr)
        state.mpMasterBank->unload();
    if (state.mpStringsBank != nullptr)
        state.mpStringsBank->unload();
    state.mpMasterBank = nullptr;
    state.mpStringsBank = nullptr;
}

void EnumerateStudioObjects(State& state)
{
    state.mEventCatalogue.clear();
    state.mSnapshotCatalogue.clear();
    state.mLanguageEventCatalogue.clear();
    state.mBusCatalogue.clear();
    if (state.mpStudio == nullptr)
        return;
    state.mpStudio->flushCommands();
    int32_t bankCount = 0;
    state.mpStudio->getBankCount(&bankCount);
    std::vector<FMOD::Studio::Bank*> banks(static_cast<size_t>(bankCount > 0 ? bankCount : 0));
    int32_t listed = 0;
    state.mpStudio->getBankList(banks.data(), bankCount, &listed);
    for (int32_t b = 0; b < listed; ++b)
    {
        FMOD::Studio::Bank* bank = banks[static_cast<size_t>(b)];
        int32_t eventCount = 0;
        bank->getEventCount(&eventCount);
        std::vector<FMOD::Studio::EventDescription*> events(static_cast<size_t>(eventCount > 0 ? eventCount : 0));
        int32_t eventsListed = 0;
        bank->getEventList(events.data(), eventCount, &eventsListed);
        for (int32_t e = 0; e < eventsListed; ++e)
        {
            FMOD_GUID guid;
            events[static_cast<size_t>(e)]->getID(&guid);
            const String path = GetStudioPath(state.mpStudio, guid);
            String rest;
            if (StripPrefix(path, "event:", rest))
                AddToCatalogue(std::strncmp(rest.c_str(), "/Langs", 6) == 0 ? state.mLanguageEventCatalogue
                                                                            : state.mEventCatalogue,
                               guid, rest);
            else if (StripPrefix(path, "snapshot:", rest))
                AddToCatalogue(state.mSnapshotCatalogue, guid, rest);
        }
        int32_t busCount = 0;
        bank->getBusCount(&busCount);
        std::vector<FMOD::Studio::Bus*> buses(static_cast<size_t>(busCount > 0 ? busCount : 0));
        int32_t busesListed = 0;
        bank->getBusList(buses.data(), busCount, &busesListed);
        for (int32_t i = 0; i < busesListed; ++i)
        {
            FMOD_GUID guid;
            buses[static_cast<size_t>(i)]->getID(&guid);
            String rest;
            if (StripPrefix(GetStudioPath(state.mpStudio, guid), "bus:", rest))
                AddToCatalogue(state.mBusCatalogue, guid, rest);
        }
    }
}

void ShutDownTemporarily(State& state)
{
    SuspendChannels(state);
    ReleaseBusesForShutdown(state);
    state.mSoundCache.ReleaseAllForShutdown();
    state.mSoundCache.UnloadAllBanks();
    state.mSoundCache.Attach(nullptr, nullptr);
    UnloadMasterBanks(state);
    state.mbShutDownTemporarily = true;
    ShutdownFmodStudio(state);
}

void RestartFromTemporaryShutdown(State& state)
{
    // A restart whose FMOD does not start stays shut down: every handler then finds nothing to act on.
    if (!InitFmodStudio(state))
    {
        ShutdownFmodStudio(state);
        return;
    }
    state.mbShutDownTemporarily = false;
    if (state.mbEventSystemMode)
        LoadMasterBanks(state, state.mMasterBankLocation, state.mStringsBankLocation);
    state.mSoundCache.ReloadBanks();
    state.mSoundCache.TakeBanksChanged();
    EnumerateStudioObjects(state);
    ReacquireBusesAfterRestart(state);
    ResumeChannels(state);
}

const CatalogueEntry* FindEventGuid(const State& state, Symbol key)
{
    if (const CatalogueEntry* entry = FindIn(state.mEventCatalogue, key))
        return entry;
    if (const CatalogueEntry* entry = FindIn(state.mSnapshotCatalogue, key))
        return entry;
    return FindIn(state.mLanguageEventCatalogue, key);
}

const CatalogueEntry* FindBusGuid(const State& state, Symbol key)
{
    return FindIn(state.mBusCatalogue, key);
}

Symbol KeyFromPath(const State& state, Symbol path)
{
    for (const Catalogue* catalogue :
         {&state.mEventCatalogue, &state.mSnapshotCatalogue, &state.mLanguageEventCatalogue, &state.mBusCatalogue})
        if (const Symbol key = KeyOfPathIn(*catalogue, path); key.GetCRC() != 0)
            return key;
    return Symbol();
}

Symbol BusKeyFromPath(const State& state, Symbol path)
{
    return KeyOfPathIn(state.mBusCatalogue, path);
}

} // namespace AudioThread
} // namespace SoundSystemInternal
