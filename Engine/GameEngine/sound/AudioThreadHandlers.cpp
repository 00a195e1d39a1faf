// The handlers of the audio thread's two queues: the system and bus messages. A message whose
// handler is not registered yet ends the draining of its buffer, as an unknown id does.

#include "sound/AudioThreadState.h"

#include "core/diag/EngineClock.h"
#include "fmod/FmodStudio.h"
#include "sound/AudioAmbienceChannelHandlers.h"
#include "sound/AudioBusSetUp.h"
#include "sound/AudioChannelHandlers.h"
#include "sound/AudioChannelMap.h"
#include "sound/AudioEventChannelHandlers.h"
#include "sound/AudioLowLevelBus.h"
#include "sound/AudioStreamChannelHandlers.h"
#include "sound/MessageRoundTrip.h"
#include "sound/SoundSynchronize.h"

#include <cstring>

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
template <class T>
T ReadAudioField(const uint8_t* payload, size_t offset)
{
    T value;
    std::memcpy(&value, payload + offset, sizeof(T));
    return value;
}

State& StateOf(void* owner)
{
    return *static_cast<State*>(owner);
}

void OnAdjustUserControlVolume(void* owner, const uint8_t* payload)
{
    State& state = StateOf(owner);
    const uint32_t control = ReadAudioField<uint32_t>(payload, 0);
    const bool fixedLayout = state.mbBusesFromDescriptions || state.mbEventSystemMode;
    if (control > eUserControl_Music && fixedLayout)
        return;
    if (Bus* bus = GetUserControlBus(state, static_cast<int32_t>(control)))
        bus->SetUserVolume(ReadAudioField<float>(payload, 4));
}

void OnOverrideMuteUserControlBus(void* owner, const uint8_t* payload)
{
    State& state = StateOf(owner);
    if (Bus* bus = GetUserControlBus(state, static_cast<int32_t>(ReadAudioField<uint32_t>(payload, 0))))
    {
        bus->mbUserMute = payload[4];
        bus->ApplyMute();
    }
}

void OnChangeBusParameter(void* owner, const uint8_t* payload)
{
    State& state = StateOf(owner);
    if (state.mbEventSystemMode)
        return;
    auto it = state.mBuses.find(Symbol(ReadAudioField<uint64_t>(payload, 0)));
    if (it == state.mBuses.end())
        return;
    auto& bus = static_cast<LowLevelBus&>(*it->second);
    const float value = ReadAudioField<float>(payload, 12);
    switch (ReadAudioField<int32_t>(payload, 8))
    {
    case 1: bus.SetVolume(value); break;
    case 2:
        bus.SetReverbScale(value);
        state.mbBusReverbChanged = true;
        break;
    case 3: bus.SetLowPassAmount(value); break;
    case 4: bus.SetHighPassAmount(value); break;
    default: break;
    }
}

void OnUpdateListener(void* owner, const uint8_t* payload)
{
    State& state = StateOf(owner);
    state.mListenerPosition = ReadAudioField<Vector3>(payload, 0);
    state.mListenerOrientation = ReadAudioField<Quaternion>(payload, 16);
    state.mbUsesPlayerOrigin = payload[32] != 0;
    state.mPlayerOrigin = ReadAudioField<Vector3>(payload, 36);
    ReapplyChannelPositions(state);
    if (state.mpStudio == nullptr)
        return;
    const Vector3 forward = RotateVector(Vector3(0.0f, 0.0f, 1.0f), state.mListenerOrientation);
    const Vector3 up = RotateVector(Vector3(0.0f, 1.0f, 0.0f), state.mListenerOrientation);
    FMOD_3D_ATTRIBUTES attributes;
    attributes.position = {state.mListenerPosition.x, state.mListenerPosition.y, state.mListenerPosition.z};
    attributes.forward = {forward.x, forward.y, forward.z};
    attributes.up = {up.x, up.y, up.z};
    state.mpStudio->setListenerAttributes(0, &attributes);
}

void OnChangeReverb(void* owner, const uint8_t* payload)
{
    State& state = StateOf(owner);
    std::memcpy(static_cast<void*>(&state.mReverbTarget), payload, sizeof(SoundReverbDefinition));
    state.mReverbBlend = 0.0f;
}

void OnHeartbeat(void* owner, const uint8_t*)
{
    StateOf(owner).mLastHeartbeat = GetPerformanceCounter();
}

void OnMuteSystem(void* owner, const uint8_t* payload)
{
    if (Bus* master = GetUserControlBus(StateOf(owner), eUserControl_Master))
    {
        master->mbSystemMute = payload[0];
        master->ApplyMute();
    }
}

void OnPauseSystem(void* owner, const uint8_t* payload)
{
    State& state = StateOf(owner);
    const bool paused = payload[0] != 0;
    if (Bus* master = GetUserControlBus(state, eUserControl_Master))
        master->SetPaused(paused);
    if (state.mpLowLevel != nullptr)
    {
        if (paused)
            state.mpLowLevel->mixerSuspend();
        else
            state.mpLowLevel->mixerResume();
    }
    state.mbMixerSuspended = paused;
}

void OnSoundEventLength(void* owner, const uint8_t* payload)
{
    State& state = StateOf(owner);
    float length = 0.0f;
    const CatalogueEntry* entry = FindEventGuid(state, Symbol(ReadAudioField<uint64_t>(payload, 8)));
    FMOD::Studio::EventDescription* description = nullptr;
    int32_t milliseconds = 0;
    if (entry != nullptr && state.mpStudio != nullptr &&
        state.mpStudio->getEventByID(&entry->guid, &description) == FMOD_OK && description != nullptr &&
        description->isValid() && description->getLength(&milliseconds) == FMOD_OK)
        length = static_cast<float>(milliseconds) / 1000.0f;
    WriteReply(payload, length);
}

void OnSoundEventGuidFromDisplayName(void* owner, const uint8_t* payload)
{
    WriteReply(payload, KeyFromPath(StateOf(owner), Symbol(ReadAudioField<uint64_t>(payload, 8))));
}

void OnShutdownTemporarily(void* owner, const uint8_t* payload)
{
    State& state = StateOf(owner);
    if (!state.mbShutDownTemporarily)
        ShutDownTemporarily(state);
    WriteReply(payload, true);
}

void OnRestartFromTemporaryShutdown(void* owner, const uint8_t* payload)
{
    State& state = StateOf(owner);
    if (state.mbShutDownTemporarily)
        RestartFromTemporaryShutdown(state);
    WriteReply(payload, true);
}

// Queue A: the per-frame traffic (the channel rows come with the sound player; the preload, bank
// and length rows live with the sound cache's handlers).
constexpr MessageHandlerRow kCommandRows[] = {
    {"AdjustUserControlVolume", &OnAdjustUserControlVolume},
    {"OverrideMuteUserControlBus", &OnOverrideMuteUserControlBus},
    {"ChangeBusParameter", &OnChangeBusParameter},
    {"UpdateListener", &OnUpdateListener},
    {"ChangeReverb", &OnChangeReverb},
    {"Heartbeat", &OnHeartbeat},
};

// Queue B: the immediate requests and round trips.
constexpr MessageHandlerRow kImmediateRows[] = {
    {"MuteSystem", &OnMuteSystem},
    {"PauseSystem", &OnPauseSystem},
    {"SoundEventLength", &OnSoundEventLength},
    {"SoundEventGuidFromDisplayName", &OnSoundEventGuidFromDisplayName},
    {"ShutdownTemporarily", &OnShutdownTemporarily},
    {"RestartFromTemporaryShutdown", &OnRestartFromTemporaryShutdown},
    {"Synchronize", &HandleSynchronize},
};
} // namespace

void RegisterAudioThreadHandlers(State& state)
{
    state.mCommandHandlers.Register(&state, kCommandRows);
    state.mImmediateHandlers.Register(&state, kImmediateRows);
    RegisterSoundCacheHandlers(state);
    RegisterChannelHandlers(state);
    // Studio channels: events, snapshots, dialog lines.
    RegisterEventChannelHandlers(state);
    // Caller-filled PCM streams.
    RegisterStreamChannelHandlers(state);
    // Ambiences and the events they roll.
    RegisterAmbienceChannelHandlers(state);
}

} // namespace AudioThread
} // namespace SoundSystemInternal
