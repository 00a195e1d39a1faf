#include "sound/SoundSystemStartUp.h"

#include "core/diag/EngineClock.h"
#include "fmod/FmodOutput.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/async/AsyncLoadHooks.h"
#include "resources/patchset/ResourcePatchSetHooks.h"
#include "sound/SoundAmbience.h"
#include "sound/SoundBankWaveMap.h"
#include "sound/SoundBusDescription.h"
#include "sound/SoundContainers.h"
#include "sound/SoundEventBankDummy.h"
#include "sound/SoundEventBankMap.h"
#include "sound/SoundEventData.h"
#include "sound/SoundFrameHooks.h"
#include "sound/SoundPlaybackScheduler.h"
#include "sound/SoundSystem.h"
#include "sound/SoundWaveLengths.h"

void ContributeSoundBusMetaTypes();
void ContributeSoundSceneSettingTypes();

namespace
{
void NotifySoundPatchSetChanged()
{
    SoundSystem::NotifyPatchSetChanged(SoundSystem::Get());
}

void NotifySoundPatchSetDisabled()
{
    SoundSystem::NotifyPatchSetDisabled(SoundSystem::Get());
}

void SynchronizeSoundAfterMount()
{
    SoundSystem::Synchronize(SoundSystem::Get());
}

// A sound event's length, asked of the audio thread when the event first needs it.
float QuerySoundEventLengthOfSystem(const Symbol& eventGuid)
{
    return SoundSystem::QuerySoundEventLength(SoundSystem::Get(), eventGuid);
}
// The dialog wave lengths the main thread knows from the loaded dialog banks.
float VoiceWaveLengthOfSystem(uint32_t id)
{
    return SoundSystem::GetVoiceWaveLength(SoundSystem::Get(), static_cast<int32_t>(id));
}

float WaveLengthOfSystem(Symbol wave)
{
    return SoundSystem::GetWaveLength(SoundSystem::Get(), wave);
}

// A headless sound output mixes the engine clock's time, so that a run on a fixed step hears (and
// captures) exactly the time its frames took.
double EngineClockSecondsForOutput()
{
    return static_cast<double>(GetPerformanceCounter()) * GetSecondsPerCycle();
}

// Preload packages hand their sound data and sound events to the sound system, and wait for them
// when they wait for their loads.
void QueueSoundDataPreloadOfSystem(int32_t batch, Symbol name, Symbol location, float time, float deadline,
                                   bool immediate)
{
    SoundSystem::QueueSoundDataForPreload(SoundSystem::Get(), batch, name, location, time, deadline, immediate);
}

void QueueSoundEventPreloadOfSystem(int32_t batch, Symbol name, float time, float deadline, bool immediate)
{
    SoundSystem::QueueSoundEventDataForPreload(SoundSystem::Get(), batch, name, time, deadline, immediate);
}

void WaitForSoundPreloadsOfSystem()
{
    SoundSystem::WaitForPreloads(SoundSystem::Get());
}

// The chores and timed text play their prepared requests through the system.
int32_t PlayPreparedOfSystem(SoundPlayRequest& request)
{
    return SoundSystem::PlayPrepared(SoundSystem::Get(), request);
}
} // namespace

void RegisterSoundSystemTypes()
{
    RegisterSoundContainers();
    ContributeSoundBusMetaTypes();
    ContributeSoundSceneSettingTypes();
    ContributeSoundEventBankTypes();
    ContributeSoundBankWaveMapTypes();
    ContributeSoundEventBankMapTypes();
    ContributeSoundAmbienceTypes();
    RegisterMetaTypes();
    GetMetaClassDescription<AssetCollection>();
}

bool InstallSoundSystemHooks()
{
    ResourcePatchSetSoundHooks& hooks = GetResourcePatchSetHooks().sound;
    hooks.notifyPatchSetChanged = &NotifySoundPatchSetChanged;
    hooks.notifyPatchSetDisabled = &NotifySoundPatchSetDisabled;
    hooks.synchronizeSound = &SynchronizeSoundAfterMount;
    SoundEventData::SetLengthQuery(&QuerySoundEventLengthOfSystem);
    SetSoundWaveLengthQueries(&VoiceWaveLengthOfSystem, &WaveLengthOfSystem);
    fmodstandin::SetOutputClock(&EngineClockSecondsForOutput);
    AsyncLoadSoundHooks& preloads = GetAsyncLoadHooks().sound;
    preloads.mQueueSoundDataForPreload = &QueueSoundDataPreloadOfSystem;
    preloads.mQueueSoundEventDataForPreload = &QueueSoundEventPreloadOfSystem;
    preloads.mWaitForSoundPreloads = &WaitForSoundPreloadsOfSystem;
    // Playing: prepared requests and the frame's playback scheduler step.
    SoundEventData::SetPreparedPlayer(&PlayPreparedOfSystem);
    GetSoundFrameHooks().playbackScheduler = &UpdatePlaybackSchedulers;
    return true;
}

void RemoveSoundSystemHooks()
{
    GetResourcePatchSetHooks().sound = ResourcePatchSetSoundHooks();
    SoundEventData::SetLengthQuery(nullptr);
    SetSoundWaveLengthQueries(nullptr, nullptr);
    GetAsyncLoadHooks().sound = AsyncLoadSoundHooks();
    SoundEventData::SetPreparedPlayer(nullptr);
    GetSoundFrameHooks().playbackScheduler = nullptr;
    // A system the shell did not shut down goes with its layer (its output still on the engine clock).
    SoundSystem::Shutdown();
    fmodstandin::SetOutputClock(nullptr);
}
