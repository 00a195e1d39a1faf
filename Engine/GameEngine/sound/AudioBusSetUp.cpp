#include "sound/AudioBusSetUp.h"

#include "core/diag/Diagnostics.h"
#include "core/diag/EngineClock.h"
#include "fmod/FmodStudio.h"
#include "sound/AudioEventSystemBus.h"
#include "sound/AudioLowLevelBus.h"
#include "sound/AudioThreadState.h"
#include "sound/SoundBusDescription.h"

#include <cmath>
#include <cstring>

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
// Studio bus paths that make a bus a user control's.
constexpr const char* kStudioControlPaths[eUserControl_Count] = {"/", "/Music", "/Voice", "/Ambience", "/SFX"};

int32_t StudioControlOf(Symbol path)
{
    for (int32_t control = 0; control < eUserControl_Count; ++control)
        if (path == Symbol(kStudioControlPaths[control]))
            return control;
    return eBusKind_Other;
}

void PostCreateBus(State& state, Symbol key, Bus& bus)
{
    uint8_t payload[kCreateBusPayloadSize] = {};
    const size_t length = std::min<size_t>(bus.mName.length(), 31);
    std::memcpy(payload, bus.mName.c_str(), length);
    const uint64_t keyCrc = key.GetCRC();
    Bus* parent = bus.GetParent();
    const uint64_t parentCrc = parent != nullptr ? Symbol(parent->mName).GetCRC() : 0;
    std::memcpy(payload + 32, &keyCrc, 8);
    std::memcpy(payload + 40, &parentCrc, 8);
    std::memcpy(payload + 48, &bus.mKind, 4);
    payload[52] = bus.HasLowPass() ? 1 : 0;
    payload[53] = bus.HasHighPass() ? 1 : 0;
    if (state.mpReplyQueue != nullptr)
        state.mpReplyQueue->GetWriteBuffer()->Post(Symbol("CreateBus"), payload, sizeof(payload));
}

void ResolveStudioBus(State& state, EventSystemBus& bus, const FMOD_GUID& guid)
{
    bus.mpStudioBus = nullptr;
    if (state.mpStudio != nullptr)
        state.mpStudio->getBusByID(&guid, &bus.mpStudioBus);
}

void MakeStudioControl(State& state, EventSystemBus& bus, const CatalogueEntry& entry, int32_t control)
{
    ResolveStudioBus(state, bus, entry.guid);
    bus.mKind = control;
    state.mUserControlBuses[control] = &bus;
    if (bus.mpStudioBus != nullptr)
        bus.mpStudioBus->lockChannelGroup();
}

void FallBackSfxToMaster(State& state)
{
    if (state.mUserControlBuses[eUserControl_Sfx] == nullptr)
        state.mUserControlBuses[eUserControl_Sfx] = state.mUserControlBuses[eUserControl_Master];
}

void ClearUserControls(State& state)
{
    for (Bus*& bus : state.mUserControlBuses)
        bus = nullptr;
}
} // namespace

Bus* GetUserControlBus(State& state, int32_t control)
{
    return control >= 0 && control < eUserControl_Count ? state.mUserControlBuses[control] : nullptr;
}

void SetUpBuses(State& state)
{
    ClearUserControls(state);
    if (state.mbEventSystemMode)
        CreateStudioBuses(state);
    else
        CreateLowLevelBuses(state);
    ListBusesForPass(state);
    for (auto& [key, bus] : state.mBuses)
        PostCreateBus(state, key, *bus);
}

void ListBusesForPass(State& state)
{
    state.mBusPassOrder.clear();
    ++state.mBusListVersion;
    for (auto& [key, bus] : state.mBuses)
        state.mBusPassOrder.push_back(bus.Get());
}

void CreateStudioBuses(State& state)
{
    for (const auto& [key, entry] : state.mBusCatalogue)
    {
        Ptr<EventSystemBus> bus(new EventSystemBus);
        ResolveStudioBus(state, *bus, entry.guid);
        state.mBuses[key] = Ptr<Bus>(bus.Get());
        const int32_t control = StudioControlOf(entry.path);
        if (control != eBusKind_Other)
            MakeStudioControl(state, *bus, entry, control);
    }
    FallBackSfxToMaster(state);
}

void ReacquireStudioBuses(State& state)
{
    for (auto it = state.mBuses.begin(); it != state.mBuses.end();)
        it = state.mBusCatalogue.count(it->first) != 0 ? std::next(it) : state.mBuses.erase(it);
    ClearUserControls(state);
    for (const auto& [key, entry] : state.mBusCatalogue)
    {
        Ptr<Bus>& slot = state.mBuses[key];
        if (!slot)
            slot = Ptr<Bus>(new EventSystemBus);
        auto& bus = static_cast<EventSystemBus&>(*slot);
        ResolveStudioBus(state, bus, entry.guid);
        bus.mKind = eBusKind_Other;
        const int32_t control = StudioControlOf(entry.path);
        if (control == eBusKind_Other)
            continue;
        MakeStudioControl(state, bus, entry, control);
        bus.SetUserVolume(bus.mUserVolume);
        bus.ApplyMute();
    }
    FallBackSfxToMaster(state);
    ListBusesForPass(state);
}

void ReleaseStudioBusHandles(State& state)
{
    for (auto& [key, bus] : state.mBuses)
    {
        auto& studioBus = static_cast<EventSystemBus&>(*bus);
        if (studioBus.mpStudioBus != nullptr)
            studioBus.mpStudioBus->unlockChannelGroup();
        studioBus.mpStudioBus = nullptr;
    }
}

void DestroyBuses(State& state)
{
    ClearUserControls(state);
    state.mBuses.clear();
    state.mBusPassOrder.clear();
    ++state.mBusListVersion;
}

Ptr<LowLevelBus> CreateLowLevelBus(State& state, LowLevelBus* parent, const char* name,
                                   const SoundBusSystem::BusDescription& description, int32_t kind, int32_t depth)
{
    Ptr<LowLevelBus> bus(new LowLevelBus);
    bus->mName = String(name);
    bus->mKind = std::strcmp(name, "music") == 0 ? eUserControl_Music : kind;
    bus->mLastUpdate = GetPerformanceCounter();
    bus->mpDescription = &description;
    bus->mpParent = parent;
    bus->mLinearVolume = std::pow(10.0f, description.fVolumedB * 0.05f);
    bus->mOwnReverbLevel = description.fReverbWetLeveldB;
    bus->mAccumulatedReverbLevel =
        (parent != nullptr ? parent->mAccumulatedReverbLevel : 0.0f) + description.fReverbWetLeveldB;
    bus->mLowPassCutoff = description.fLowPassFrequencyCutoff;
    bus->mHighPassCutoff = description.fHighPassFrequencyCutoff;

    FMOD::System* system = state.mpLowLevel;
    if (system == nullptr || system->createChannelGroup(name, &bus->mpMainGroup) != FMOD_OK)
        return Ptr<LowLevelBus>();
    if (bus->mKind == eBusKind_Other && std::strcmp(name, "music") != 0)
        bus->mpAttachGroup = bus->mpMainGroup;
    else
    {
        const String userName = String(name) + "_User";
        system->createChannelGroup(userName.c_str(), &bus->mpUserGroup);
        if (bus->mpUserGroup != nullptr)
            bus->mpMainGroup->addGroup(bus->mpUserGroup, true);
        bus->mpAttachGroup = bus->mpUserGroup != nullptr ? bus->mpUserGroup : bus->mpMainGroup;
    }
    if (parent != nullptr && parent->mpAttachGroup != bus->mpMainGroup && parent->mpAttachGroup != nullptr)
        parent->mpAttachGroup->addGroup(bus->mpMainGroup, true);
    if (description.bEnableLowPass && system->createDSPByType(FMOD_DSP_TYPE_LOWPASS_SIMPLE, &bus->mpLowPass) == FMOD_OK)
    {
        bus->mpMainGroup->addDSP(0, bus->mpLowPass);
        bus->mpLowPass->setParameterFloat(0, bus->mLowPassAmount * bus->mLowPassCutoff);
    }
    if (description.bEnableHighPass &&
        system->createDSPByType(FMOD_DSP_TYPE_HIGHPASS_SIMPLE, &bus->mpHighPass) == FMOD_OK)
    {
        bus->mpMainGroup->addDSP(0, bus->mpHighPass);
        bus->mpHighPass->setParameterFloat(0,
                                           LowLevelBus::HighPassCutoffOf(bus->mHighPassCutoff, bus->mHighPassAmount));
    }
    bus->SetVolume(1.0f);
    if (parent != nullptr)
        parent->mChildren.push_back(bus);

    if (!description.children.empty())
    {
        if (depth + 1 >= kMaxBusTreeDepth)
            EngineLog(LogLevel::Ordinary, "Sound",
                      "bus description \"%s\" is nested deeper than %d buses; its children are left out\n", name,
                      kMaxBusTreeDepth);
        else
            for (const auto& [childName, child] : description.children)
                CreateLowLevelBus(state, bus.Get(), childName.c_str(), child, eBusKind_Other, depth + 1);
    }

    auto [it, inserted] = state.mBuses.emplace(Symbol(name), Ptr<Bus>(bus.Get()));
    return Ptr<LowLevelBus>(static_cast<LowLevelBus*>(it->second.Get()));
}

Ptr<LowLevelBus> FindOrCreateLowLevelBus(State& state, const char* name, int32_t kind)
{
    auto it = state.mBuses.find(Symbol(name));
    if (it != state.mBuses.end())
        return Ptr<LowLevelBus>(static_cast<LowLevelBus*>(it->second.Get()));
    static const SoundBusSystem::BusDescription sDefaultDescription;
    auto master = state.mBuses.find(Symbol("master"));
    LowLevelBus* parent = master != state.mBuses.end() ? static_cast<LowLevelBus*>(master->second.Get()) : nullptr;
    return CreateLowLevelBus(state, parent, name, sDefaultDescription, kind);
}

void CreateLowLevelBuses(State& state)
{
    static const SoundBusSystem::BusDescription sFallbackDescription;
    const SoundBusSystem::BusDescription& defaults =
        state.mpDefaultBusDescription != nullptr ? *state.mpDefaultBusDescription : sFallbackDescription;
    if (state.mpBusHolder == nullptr)
    {
        Ptr<LowLevelBus> master = CreateLowLevelBus(state, nullptr, "master", defaults, eUserControl_Master);
        state.mUserControlBuses[eUserControl_Master] = master.Get();
        struct DefaultBus
        {
            const char* name;
            int32_t control;
        };
        static constexpr DefaultBus kDefaultBuses[] = {{"music", eUserControl_Music},
                                                       {"sfx", eUserControl_Sfx},
                                                       {"ambient", eUserControl_Ambient},
                                                       {"voice", eUserControl_Voice}};
        for (const DefaultBus& entry : kDefaultBuses)
            state.mUserControlBuses[entry.control] =
                CreateLowLevelBus(state, master.Get(), entry.name, defaults, entry.control).Get();
        state.mbBusesFromDescriptions = false;
        return;
    }
    CreateLowLevelBus(state, nullptr, "master", state.mpBusHolder->masterBus, eUserControl_Master);
    Ptr<LowLevelBus> master = FindOrCreateLowLevelBus(state, "master", eUserControl_Master);
    if (!master)
        master = CreateLowLevelBus(state, nullptr, "master", defaults, eUserControl_Master);
    state.mUserControlBuses[eUserControl_Master] = master.Get();
    state.mUserControlBuses[eUserControl_Music] = FindOrCreateLowLevelBus(state, "music", eUserControl_Music).Get();
    state.mUserControlBuses[eUserControl_Sfx] = FindOrCreateLowLevelBus(state, "sfx", eBusKind_Other).Get();
    state.mUserControlBuses[eUserControl_Voice] = FindOrCreateLowLevelBus(state, "voice", eUserControl_Voice).Get();
    state.mUserControlBuses[eUserControl_Ambient] =
        FindOrCreateLowLevelBus(state, "ambient", eUserControl_Ambient).Get();
    state.mbBusesFromDescriptions = true;
}

void ReleaseLowLevelBuses(State& state)
{
    if (state.mbEventSystemMode)
        return;
    state.mBuses.clear();
    state.mBusPassOrder.clear();
    ++state.mBusListVersion;
    ClearUserControls(state);
}

void RebuildLowLevelBuses(State& state)
{
    if (state.mbEventSystemMode)
        return;
    ReleaseLowLevelBuses(state);
    CreateLowLevelBuses(state);
}

void ReleaseBusesForShutdown(State& state)
{
    if (state.mbEventSystemMode)
        ReleaseStudioBusHandles(state);
    else
        ReleaseLowLevelBuses(state);
}

void ReacquireBusesAfterRestart(State& state)
{
    if (state.mbEventSystemMode)
        ReacquireStudioBuses(state);
    else
        RebuildLowLevelBuses(state);
}

} // namespace AudioThread
} // namespace SoundSystemInternal
