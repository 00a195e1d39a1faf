#include "fmod/FmodLowLevel.h"

#include "fmod/FmodChannelState.h"
#include "fmod/FmodFailureInjection.h"
#include "fmod/FmodLowLevelState.h"
#include "fmod/FmodMixer.h"
#include "fmod/FmodSoundData.h"
#include "fmod/FmodSoundState.h"

#include <algorithm>
#include <cstring>

using fmodstandin::ChannelGroupState;
using fmodstandin::DspState;
using fmodstandin::Find;
using fmodstandin::LowLevelSystemState;

namespace
{
using FmodLock = std::lock_guard<std::recursive_mutex>;

constexpr uint64_t kFmodGroupBytes = sizeof(ChannelGroupState);
constexpr uint64_t kFmodDspBytes = sizeof(DspState);
constexpr int32_t kFmodDspParameterCount = 8;

ChannelGroupState* GroupOf(const void* handle)
{
    return Find<ChannelGroupState>(handle);
}

// The playing channels of the system whose group is `group`, in the order they started (a channel
// whose group was released plays in the master group).
template <class Visit>
void ForGroupChannels(const ChannelGroupState& groupState, const void* group, Visit visit)
{
    const LowLevelSystemState* system = Find<LowLevelSystemState>(groupState.system);
    if (system == nullptr)
        return;
    for (void* handle : system->channels)
    {
        const auto* channel = fmodstandin::FindHeld<fmodstandin::ChannelState>(handle);
        if (channel == nullptr)
            continue;
        const bool inGroup = channel->group == group || (group == system->master && GroupOf(channel->group) == nullptr);
        if (inGroup && !visit(handle))
            return;
    }
}

void DetachFromParent(ChannelGroupState& group, void* handle)
{
    if (ChannelGroupState* parent = GroupOf(group.parent))
        parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), handle),
                               parent->children.end());
    group.parent = nullptr;
}

void DetachDsp(DspState& dsp, void* handle)
{
    fmodstandin::DetachDspFromOwner(dsp, handle);
}

void* NewGroup(LowLevelSystemState& system, void* systemHandle, const char* name)
{
    auto group = std::make_unique<ChannelGroupState>();
    group->name = name != nullptr ? name : "";
    group->system = systemHandle;
    void* handle = fmodstandin::AddObject(std::move(group), kFmodGroupBytes);
    if (handle != nullptr)
        system.groups.push_back(handle);
    return handle;
}

// Releases a group: its DSPs lose their owner, its children move to the master group.
void ReleaseGroup(void* handle)
{
    ChannelGroupState* group = GroupOf(handle);
    if (group == nullptr)
        return;
    LowLevelSystemState* system = Find<LowLevelSystemState>(group->system);
    for (void* dspHandle : group->dsps)
        if (DspState* dsp = Find<DspState>(dspHandle))
            dsp->owner = nullptr;
    ChannelGroupState* master = system != nullptr ? GroupOf(system->master) : nullptr;
    for (void* childHandle : group->children)
        if (ChannelGroupState* child = GroupOf(childHandle))
        {
            child->parent = master != nullptr && system->master != handle ? system->master : nullptr;
            if (child->parent != nullptr)
                master->children.push_back(childHandle);
        }
    DetachFromParent(*group, handle);
    if (system != nullptr)
        system->groups.erase(std::remove(system->groups.begin(), system->groups.end(), handle), system->groups.end());
    fmodstandin::RemoveObject(handle);
}
// A plain getter and setter of one field of a live channel group.
template <class Field>
FMOD_RESULT ReadGroupField(const void* handle, Field* out, Field ChannelGroupState::*field)
{
    FmodLock lock(fmodstandin::ObjectLock());
    ChannelGroupState* group = fmodstandin::FindHeld<ChannelGroupState>(handle);
    if (group == nullptr || out == nullptr)
        return group == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *out = group->*field;
    return FMOD_OK;
}

template <class Field>
FMOD_RESULT WriteGroupField(const void* handle, Field ChannelGroupState::*field, Field value)
{
    FmodLock lock(fmodstandin::ObjectLock());
    ChannelGroupState* group = fmodstandin::FindHeld<ChannelGroupState>(handle);
    if (group == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    group->*field = value;
    return FMOD_OK;
}
} // namespace

namespace FMOD
{

FMOD_RESULT ChannelControl::setVolume(float volume)
{
    return WriteGroupField(this, &ChannelGroupState::volume, volume);
}

FMOD_RESULT ChannelControl::getVolume(float* volume)
{
    return ReadGroupField(this, volume, &ChannelGroupState::volume);
}

FMOD_RESULT ChannelControl::setMute(bool mute)
{
    return WriteGroupField(this, &ChannelGroupState::mute, mute);
}

FMOD_RESULT ChannelControl::getMute(bool* mute)
{
    return ReadGroupField(this, mute, &ChannelGroupState::mute);
}

FMOD_RESULT ChannelControl::setPaused(bool paused)
{
    return WriteGroupField(this, &ChannelGroupState::paused, paused);
}

FMOD_RESULT ChannelControl::getPaused(bool* paused)
{
    return ReadGroupField(this, paused, &ChannelGroupState::paused);
}

FMOD_RESULT ChannelControl::addDSP(int32_t index, DSP* dspHandle)
{
    FmodLock lock(fmodstandin::ObjectLock());
    ChannelGroupState* group = GroupOf(this);
    DspState* dsp = Find<DspState>(dspHandle);
    if (group == nullptr || dsp == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    DetachDsp(*dsp, dspHandle);
    const size_t at = index < 0 ? group->dsps.size() : std::min<size_t>(static_cast<size_t>(index), group->dsps.size());
    group->dsps.insert(group->dsps.begin() + static_cast<std::ptrdiff_t>(at), dspHandle);
    dsp->owner = this;
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::getNumDSPs(int32_t* count)
{
    FmodLock lock(fmodstandin::ObjectLock());
    ChannelGroupState* group = GroupOf(this);
    if (group == nullptr || count == nullptr)
        return group == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *count = static_cast<int32_t>(group->dsps.size());
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::getDSP(int32_t index, DSP** dsp)
{
    FmodLock lock(fmodstandin::ObjectLock());
    ChannelGroupState* group = GroupOf(this);
    if (group == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (dsp == nullptr || index < 0 || static_cast<size_t>(index) >= group->dsps.size())
        return FMOD_ERR_INVALID_PARAM;
    *dsp = static_cast<DSP*>(group->dsps[static_cast<size_t>(index)]);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::addGroup(ChannelGroup* childHandle, bool, void*)
{
    FmodLock lock(fmodstandin::ObjectLock());
    ChannelGroupState* group = GroupOf(this);
    ChannelGroupState* child = GroupOf(childHandle);
    if (group == nullptr || child == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    // A group cannot go below itself or below one of its own descendants.
    for (void* at = this; at != nullptr;)
    {
        if (at == childHandle)
            return FMOD_ERR_INVALID_PARAM;
        ChannelGroupState* above = GroupOf(at);
        at = above != nullptr ? above->parent : nullptr;
    }
    DetachFromParent(*child, childHandle);
    child->parent = this;
    group->children.push_back(childHandle);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getNumGroups(int32_t* count)
{
    FmodLock lock(fmodstandin::ObjectLock());
    ChannelGroupState* group = GroupOf(this);
    if (group == nullptr || count == nullptr)
        return group == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *count = static_cast<int32_t>(group->children.size());
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getGroup(int32_t index, ChannelGroup** child)
{
    FmodLock lock(fmodstandin::ObjectLock());
    ChannelGroupState* group = GroupOf(this);
    if (group == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (child == nullptr || index < 0 || static_cast<size_t>(index) >= group->children.size())
        return FMOD_ERR_INVALID_PARAM;
    *child = static_cast<ChannelGroup*>(group->children[static_cast<size_t>(index)]);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getNumChannels(int32_t* count)
{
    FmodLock lock(fmodstandin::ObjectLock());
    ChannelGroupState* group = GroupOf(this);
    if (group == nullptr || count == nullptr)
        return group == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *count = 0;
    ForGroupChannels(*group, this, [&](void*) {
        ++*count;
        return true;
    });
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getChannel(int32_t index, Channel** channel)
{
    FmodLock lock(fmodstandin::ObjectLock());
    ChannelGroupState* group = GroupOf(this);
    if (group == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (channel == nullptr || index < 0)
        return FMOD_ERR_INVALID_PARAM;
    *channel = nullptr;
    int32_t at = 0;
    ForGroupChannels(*group, this, [&](void* handle) {
        if (at++ != index)
            return true;
        *channel = static_cast<Channel*>(handle);
        return false;
    });
    return *channel != nullptr ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT ChannelGroup::getParentGroup(ChannelGroup** parent)
{
    FmodLock lock(fmodstandin::ObjectLock());
    ChannelGroupState* group = GroupOf(this);
    if (group == nullptr || parent == nullptr)
        return group == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *parent = static_cast<ChannelGroup*>(group->parent);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getName(char* name, int32_t length)
{
    FmodLock lock(fmodstandin::ObjectLock());
    ChannelGroupState* group = GroupOf(this);
    if (group == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (name == nullptr || length <= 0)
        return FMOD_ERR_INVALID_PARAM;
    const size_t n = std::min(group->name.size(), static_cast<size_t>(length - 1));
    std::memcpy(name, group->name.data(), n);
    name[n] = '\0';
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::release()
{
    FmodLock lock(fmodstandin::ObjectLock());
    ChannelGroupState* group = GroupOf(this);
    if (group == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    LowLevelSystemState* system = Find<LowLevelSystemState>(group->system);
    if (system != nullptr && system->master == this)
        return FMOD_ERR_INVALID_PARAM; // the master group goes with its system
    ReleaseGroup(this);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getAudibility(float* audibility)
{
    FmodLock lock(fmodstandin::ObjectLock());
    if (GroupOf(this) == nullptr || audibility == nullptr)
        return GroupOf(this) == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    float product = 1.0f;
    for (void* at = this; at != nullptr;)
    {
        ChannelGroupState* group = GroupOf(at);
        if (group == nullptr)
            break;
        product = group->mute || group->paused ? 0.0f : product * group->volume;
        at = group->parent;
    }
    *audibility = product;
    return FMOD_OK;
}

FMOD_RESULT DSP::setParameterFloat(int32_t index, float value)
{
    FmodLock lock(fmodstandin::ObjectLock());
    DspState* dsp = Find<DspState>(this);
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (index < 0 || index >= kFmodDspParameterCount)
        return FMOD_ERR_INVALID_PARAM;
    dsp->parameters[index] = value;
    return FMOD_OK;
}

FMOD_RESULT DSP::getParameterFloat(int32_t index, float* value, char* valueText, int32_t valueTextLength)
{
    FmodLock lock(fmodstandin::ObjectLock());
    DspState* dsp = Find<DspState>(this);
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (index < 0 || index >= kFmodDspParameterCount || value == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *value = dsp->parameters[index];
    if (valueText != nullptr && valueTextLength > 0)
        valueText[0] = '\0';
    return FMOD_OK;
}

FMOD_RESULT DSP::getType(int32_t* type)
{
    FmodLock lock(fmodstandin::ObjectLock());
    DspState* dsp = Find<DspState>(this);
    if (dsp == nullptr || type == nullptr)
        return dsp == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *type = dsp->type;
    return FMOD_OK;
}

FMOD_RESULT DSP::release()
{
    FmodLock lock(fmodstandin::ObjectLock());
    DspState* dsp = Find<DspState>(this);
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    DetachDsp(*dsp, this);
    fmodstandin::RemoveObject(this);
    return FMOD_OK;
}

FMOD_RESULT System::setFileSystem(FMOD_FILE_OPEN_CALLBACK open, FMOD_FILE_CLOSE_CALLBACK close,
                                  FMOD_FILE_READ_CALLBACK read, FMOD_FILE_SEEK_CALLBACK seek,
                                  FMOD_FILE_ASYNCREAD_CALLBACK, FMOD_FILE_ASYNCCANCEL_CALLBACK, int32_t)
{
    FmodLock lock(fmodstandin::ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(this);
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    system->open = open;
    system->close = close;
    system->read = read;
    system->seek = seek;
    return FMOD_OK;
}

FMOD_RESULT System::setCallback(FMOD_SYSTEM_CALLBACK callback, uint32_t typeMask)
{
    FmodLock lock(fmodstandin::ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(this);
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    system->callback = callback;
    system->callbackMask = typeMask;
    return FMOD_OK;
}

FMOD_RESULT System::setUserData(void* userData)
{
    FmodLock lock(fmodstandin::ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(this);
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    system->userData = userData;
    return FMOD_OK;
}

FMOD_RESULT System::getUserData(void** userData)
{
    FmodLock lock(fmodstandin::ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(this);
    if (system == nullptr || userData == nullptr)
        return system == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *userData = system->userData;
    return FMOD_OK;
}

FMOD_RESULT System::getVersion(uint32_t* version)
{
    if (Find<LowLevelSystemState>(this) == nullptr || version == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    *version = FMOD_VERSION;
    return FMOD_OK;
}

FMOD_RESULT System::setReverbProperties(int32_t instance, const FMOD_REVERB_PROPERTIES* properties)
{
    FmodLock lock(fmodstandin::ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(this);
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (instance < 0 || instance >= 4 || properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    system->reverb[instance] = *properties;
    ++system->reverbSetCount;
    return FMOD_OK;
}

FMOD_RESULT System::getReverbProperties(int32_t instance, FMOD_REVERB_PROPERTIES* properties)
{
    FmodLock lock(fmodstandin::ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(this);
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (instance < 0 || instance >= 4 || properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *properties = system->reverb[instance];
    return FMOD_OK;
}

FMOD_RESULT System::mixerSuspend()
{
    FmodLock lock(fmodstandin::ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(this);
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    system->mixerSuspended = true;
    return FMOD_OK;
}

FMOD_RESULT System::mixerResume()
{
    FmodLock lock(fmodstandin::ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(this);
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    system->mixerSuspended = false;
    return FMOD_OK;
}

FMOD_RESULT System::getNumDrivers(int32_t* count)
{
    FmodLock lock(fmodstandin::ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(this);
    if (system == nullptr || count == nullptr)
        return system == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *count = system->output.IsOpen() ? 1 : 0;
    return FMOD_OK;
}

FMOD_RESULT System::setDriver(int32_t driver)
{
    FmodLock lock(fmodstandin::ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(this);
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    return driver == 0 && system->output.IsOpen() ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT System::getMasterChannelGroup(ChannelGroup** group)
{
    FmodLock lock(fmodstandin::ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(this);
    if (system == nullptr || group == nullptr)
        return system == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *group = static_cast<ChannelGroup*>(system->master);
    return FMOD_OK;
}

FMOD_RESULT System::getSoftwareFormat(int32_t* sampleRate, int32_t* speakerMode, int32_t* rawSpeakers)
{
    FmodLock lock(fmodstandin::ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(this);
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    const int32_t channels = system->output.GetChannels();
    if (sampleRate != nullptr)
        *sampleRate = system->output.GetSampleRate();
    if (speakerMode != nullptr)
        *speakerMode = channels == 1 ? 1 : 3;
    if (rawSpeakers != nullptr)
        *rawSpeakers = channels;
    return FMOD_OK;
}

FMOD_RESULT System::createChannelGroup(const char* name, ChannelGroup** group)
{
    FmodLock lock(fmodstandin::ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(this);
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *group = nullptr;
    if (const FMOD_RESULT injected = fmodstandin::CheckInjectedFailure("System::createChannelGroup"))
        return injected;
    void* handle = NewGroup(*system, this, name);
    if (handle == nullptr)
        return FMOD_ERR_MEMORY;
    // A new group starts under the master group.
    if (ChannelGroupState* master = GroupOf(system->master))
    {
        GroupOf(handle)->parent = system->master;
        master->children.push_back(handle);
    }
    *group = static_cast<ChannelGroup*>(handle);
    return FMOD_OK;
}

FMOD_RESULT System::createDSPByType(int32_t type, DSP** dsp)
{
    FmodLock lock(fmodstandin::ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(this);
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = nullptr;
    auto state = std::make_unique<DspState>();
    state->type = type;
    // The simple filters' cutoff (parameter 0) starts wide open, as a filter that changes nothing.
    if (type == FMOD_DSP_TYPE_LOWPASS_SIMPLE)
        state->parameters[0] = 22000.0f;
    if (type == FMOD_DSP_TYPE_HIGHPASS_SIMPLE)
        state->parameters[0] = 10.0f;
    void* handle = fmodstandin::AddObject(std::move(state), kFmodDspBytes);
    if (handle == nullptr)
        return FMOD_ERR_MEMORY;
    system->dsps.push_back(handle);
    *dsp = static_cast<DSP*>(handle);
    return FMOD_OK;
}

FMOD_RESULT System::playSound(Sound* soundHandle, ChannelGroup* group, bool paused, Channel** channel)
{
    FmodLock lock(fmodstandin::ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(this);
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (channel == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *channel = nullptr;
    fmodstandin::SoundFormat format;
    if (fmodstandin::FindHeld<fmodstandin::SoundState>(soundHandle) == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (!fmodstandin::GetSoundFormat(soundHandle, format))
        return FMOD_ERR_NOTREADY;
    void* groupHandle = group != nullptr ? static_cast<void*>(group) : system->master;
    if (GroupOf(groupHandle) == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (const FMOD_RESULT injected = fmodstandin::CheckInjectedFailure("System::playSound"))
        return injected;
    auto state = std::make_unique<fmodstandin::ChannelState>();
    state->system = this;
    state->sound = soundHandle;
    state->group = groupHandle;
    state->mode =
        fmodstandin::MergeChannelMode(FMOD_DEFAULT, fmodstandin::FindHeld<fmodstandin::SoundState>(soundHandle)->mode);
    state->paused = paused;
    state->frequency = static_cast<float>(format.sampleRate);
    state->sampleRate = format.sampleRate;
    state->channels = format.channels;
    state->frames = format.frames;
    state->loopStart = format.loopStart;
    state->loopEnd = format.loopEnd;
    void* handle = fmodstandin::AddObject(std::move(state), sizeof(fmodstandin::ChannelState));
    if (handle == nullptr)
        return FMOD_ERR_MEMORY;
    system->channels.push_back(handle);
    *channel = static_cast<Channel*>(handle);
    return FMOD_OK;
}

FMOD_RESULT System::set3DListenerAttributes(int32_t listener, const FMOD_VECTOR* position, const FMOD_VECTOR*,
                                            const FMOD_VECTOR*, const FMOD_VECTOR*)
{
    FmodLock lock(fmodstandin::ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(this);
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    if (position != nullptr)
        system->listenerPosition = *position;
    return FMOD_OK;
}

} // namespace FMOD

namespace fmodstandin
{

void DetachDspFromOwner(DspState& dsp, void* handle)
{
    if (ChannelGroupState* owner = FindHeld<ChannelGroupState>(dsp.owner))
        owner->dsps.erase(std::remove(owner->dsps.begin(), owner->dsps.end(), handle), owner->dsps.end());
    if (ChannelState* owner = FindHeld<ChannelState>(dsp.owner))
        owner->dsps.erase(std::remove(owner->dsps.begin(), owner->dsps.end(), handle), owner->dsps.end());
    dsp.owner = nullptr;
}

FMOD::System* CreateLowLevelSystem()
{
    FmodLock lock(ObjectLock());
    auto state = std::make_unique<LowLevelSystemState>();
    LowLevelSystemState* raw = state.get();
    void* handle = AddObject(std::move(state), sizeof(LowLevelSystemState));
    if (handle == nullptr)
        return nullptr;
    raw->master = NewGroup(*raw, handle, "Master");
    raw->output.SetMixer(
        [](void* context, float* out, uint32_t frames, const std::atomic<bool>& closing, bool* pSilent) {
            return RenderMasterMix(static_cast<FMOD::System*>(context), out, frames, &closing, pSilent);
        },
        handle);
    if (raw->master == nullptr)
    {
        RemoveObject(handle);
        return nullptr;
    }
    return static_cast<FMOD::System*>(handle);
}

void ReleaseLowLevelSystem(FMOD::System* handle)
{
    FmodLock lock(ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(handle);
    if (system == nullptr)
        return;
    ReleaseSystemChannels(*system);
    ReleaseSystemSounds(*system);
    for (void* dsp : system->dsps)
        RemoveObject(dsp);
    for (void* group : system->groups)
        RemoveObject(group);
    RemoveObject(handle);
}

void CallSystemCallback(FMOD::System* handle, uint32_t type)
{
    FMOD_SYSTEM_CALLBACK callback = nullptr;
    void* userData = nullptr;
    {
        FmodLock lock(ObjectLock());
        LowLevelSystemState* system = Find<LowLevelSystemState>(handle);
        if (system == nullptr || (system->callbackMask & type) == 0)
            return;
        callback = system->callback;
        userData = system->userData;
    }
    if (callback != nullptr)
        callback(handle, type, nullptr, nullptr, userData);
}

void RaiseSystemCallback(FMOD::System* system, uint32_t type)
{
    CallSystemCallback(system, type);
}

bool ObserveLowLevelSystem(FMOD::System* handle, LowLevelObservation& out)
{
    FmodLock lock(ObjectLock());
    LowLevelSystemState* system = Find<LowLevelSystemState>(handle);
    if (system == nullptr)
        return false;
    out.reverbSetCount = system->reverbSetCount;
    out.mixerSuspended = system->mixerSuspended;
    out.outputOpen = system->output.IsOpen();
    out.framesMixed = system->output.GetFramesMixed();
    out.channelGroupCount = static_cast<int32_t>(system->groups.size());
    return true;
}

} // namespace fmodstandin
