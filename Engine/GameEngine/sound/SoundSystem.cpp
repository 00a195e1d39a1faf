#include "sound/SoundSystem.h"

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/diag/EngineClock.h"
#include "core/thread/ThreadContext.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodStudio.h"
#include "meta/MetaClassDescription.h"
#include "os/CriticalSection.h"
#include "os/Sleep.h"
#include "properties/PropertySet.h"
#include "sound/MessageRoundTrip.h"
#include "sound/SoundBusDescription.h"
#include "sound/SoundEventBankPosting.h"
#include "sound/SoundGlobalBusHolder.h"
#include "sound/SoundPreloads.h"
#include "sound/SoundSynchronize.h"
#include "sound/SoundSystemImplementation.h"
#include "sound/SoundUntakenPlayMessages.h"

#include <atomic>
#include <cstring>
#include <new>

namespace
{
SoundSystem* gSoundSystem = nullptr;
SoundBusSystem::BusDescription* gRootBusDescription = nullptr;
bool gPendingPatchSetChanged = false;
// Written once by whichever thread asks first; both threads would write the same values.
std::atomic<int32_t> gOutputSampleRate{0};
std::atomic<int32_t> gOutputRawSpeakers{0};

constexpr uint32_t kAudioInitPollMilliseconds = 16;
// How long a display-name lookup waits for the audio thread before answering the empty GUID.
constexpr double kNameLookupWaitMilliseconds = 100.0;

SoundSystem::Implementation* RunningImplementation(SoundSystem* system)
{
    if (system == nullptr || system->GetImplementation() == nullptr || system->GetImplementation()->mbDisabled)
        return nullptr;
    return system->GetImplementation();
}

void PostImmediateAndWait(SoundSystem::Implementation& impl, const char* message, const void* payload, uint64_t size)
{
    impl.mpImmediateQueue->GetWriteBuffer()->Post(Symbol(message), payload, size);
    impl.mpImmediateQueue->FlushAndWait(impl.mpWakeEvent);
}

void ReadOutputFormat()
{
    if (gOutputSampleRate.load() != 0 || gSoundSystem == nullptr)
        return;
    FMOD::System* lowLevel = gSoundSystem->GetImplementation()->mAudioThread.mpLowLevel;
    int32_t rate = 0;
    int32_t speakers = 0;
    if (lowLevel == nullptr || lowLevel->getSoftwareFormat(&rate, nullptr, &speakers) != FMOD_OK)
        return;
    gOutputRawSpeakers.store(speakers);
    gOutputSampleRate.store(rate);
}
} // namespace

// Replies of the audio thread.
void OnReplyInitComplete(void* owner, const uint8_t* payload);
void OnReplyCreateBus(void* owner, const uint8_t* payload);
void OnReplyChannelStopped(void* owner, const uint8_t* payload);
void OnReplyChannelPlayed(void* owner, const uint8_t* payload);

namespace
{
constexpr MessageHandlerRow kReplyRows[] = {
    {"InitComplete", &OnReplyInitComplete},
    {"CreateBus", &OnReplyCreateBus},
    {"Synchronize", &HandleSynchronize},
    // The channel replies (sound/SoundChannelReplies.cpp).
    {"ChannelStopped", &OnReplyChannelStopped},
    {"ChannelPlayed", &OnReplyChannelPlayed},
};
} // namespace

void OnReplyInitComplete(void* owner, const uint8_t* payload)
{
    auto* impl = static_cast<SoundSystem::Implementation*>(owner);
    impl->mbDisabled = payload[0] != 0;
    impl->mbMixerMode = payload[1] != 0;
    impl->mbEventMode = payload[2] != 0;
    impl->mbInitComplete.store(true);
}

SoundSystem::Implementation::Implementation()
{
    mReplyHandlers.Register(this, kReplyRows);
    // Sound data replies (lengths measured on request).
    RegisterSoundDataReplies(*this);
    // The property-set type by its own description: a search by the extension "prop" walks every
    // registered type, which at start-up costs more than the rest of this constructor.
    mhSoundDataModule.SetObject(ResourceAddress(kSoundDataModuleName), GetMetaClassDescription<PropertySet>());
    LoadGlobalBusHolder();
    mpWakeEvent = &mAudioThread.mWakeEvent;
    mpCommandQueue = &mAudioThread.mCommandQueue;
    mpImmediateQueue = &mAudioThread.mImmediateQueue;
    mAudioThread.mpReplyQueue = &mReplyQueue;
    mAudioThread.mpDialogWaveMap = &mDialogWaveMap;
    mAudioThread.mpDefaultBusDescription = GetRootBusDescription();
    mAudioThread.mpBusHolder = GetGlobalBusHolder();
}

SoundSystem::Implementation::~Implementation()
{
    SoundSystemInternal::AudioThread::StopAudioThread(mAudioThread);
    // Streams and ambiences the stopped thread never started.
    ReleaseUntakenPlayMessages(mAudioThread.mCommandQueue);
    mhSoundDataModule.Clear();
    mAudioThread.mpBusHolder = nullptr;
    ReleaseGlobalBusHolder();
}

void SoundSystem::Implementation::DispatchReplies()
{
    mReplyQueue.Dispatch(mReplyHandlers);
}

void SoundSystem::Implementation::StartAudioThread()
{
    mbResourcesChanged = gPendingPatchSetChanged;
    if (!SoundSystemInternal::AudioThread::StartAudioThread(mAudioThread))
    {
        EngineLog(LogLevel::Ordinary, "Sound", "the audio thread could not start; sound is disabled\n");
        mbDisabled = true;
        return;
    }
    const uint64_t start = GetPerformanceCounter();
    while (!mbInitComplete.load())
    {
        if (ElapsedSecondsSince(start) * 1000.0 > kAudioInitTimeoutMilliseconds)
        {
            // The thread still runs; it is told to quit and joined when the system goes.
            EngineLog(LogLevel::Ordinary, "Sound", "the audio thread did not finish starting; sound is disabled\n");
            mbDisabled = true;
            return;
        }
        os::SleepMilliseconds(kAudioInitPollMilliseconds);
        DispatchReplies();
    }
}

SoundSystem::~SoundSystem()
{
    delete mpImplementation;
}

void SoundSystem::Initialize()
{
    if (gRootBusDescription == nullptr)
        gRootBusDescription = new (std::nothrow) SoundBusSystem::BusDescription;
    if (gSoundSystem != nullptr)
        return;
    auto* system = new (std::nothrow) SoundSystem;
    if (system == nullptr)
        return;
    system->mpImplementation = new (std::nothrow) Implementation;
    if (system->mpImplementation == nullptr)
    {
        delete system;
        return;
    }
    gSoundSystem = system;
    system->mpImplementation->StartAudioThread();
}

void SoundSystem::Shutdown()
{
    if (gSoundSystem != nullptr)
    {
        delete gSoundSystem;
        gSoundSystem = nullptr;
    }
    delete gRootBusDescription;
    gRootBusDescription = nullptr;
    gPendingPatchSetChanged = false;
}

bool SoundSystem::IsInitialized()
{
    return gSoundSystem != nullptr;
}

SoundSystem* SoundSystem::Get()
{
    return gSoundSystem;
}

void SoundSystem::MuteSystem(SoundSystem* system, bool mute)
{
    if (Implementation* impl = RunningImplementation(system))
    {
        const uint8_t payload = mute ? 1 : 0;
        PostImmediateAndWait(*impl, "MuteSystem", &payload, 1);
    }
}

void SoundSystem::PauseSystem(SoundSystem* system, bool paused)
{
    if (Implementation* impl = RunningImplementation(system))
    {
        const uint8_t payload = paused ? 1 : 0;
        PostImmediateAndWait(*impl, "PauseSystem", &payload, 1);
    }
}

void SoundSystem::ShutdownTemporarily(SoundSystem* system)
{
    if (Implementation* impl = RunningImplementation(system))
        RoundTrip<bool>(*impl->mpImmediateQueue, impl->mpWakeEvent, Symbol("ShutdownTemporarily"), nullptr, 0);
}

void SoundSystem::RestartFromTemporaryShutdown(SoundSystem* system)
{
    if (Implementation* impl = RunningImplementation(system))
        RoundTrip<bool>(*impl->mpImmediateQueue, impl->mpWakeEvent, Symbol("RestartFromTemporaryShutdown"), nullptr, 0);
}

void SoundSystem::SetAudioThreadPauseThreshold(SoundSystem* system, float seconds)
{
    Implementation* impl = RunningImplementation(system);
    if (impl == nullptr)
        return;
    CriticalSection* lock = RequestSynchronize(*impl->mpImmediateQueue, impl->mpWakeEvent);
    if (lock == nullptr)
        return;
    impl->mAudioThread.mPauseThreshold = static_cast<double>(seconds);
    ReleaseSynchronize(lock);
}

void SoundSystem::Synchronize(SoundSystem* system)
{
    Implementation* impl = RunningImplementation(system);
    if (impl == nullptr)
        return;
    CriticalSection* lock = RequestSynchronize(*impl->mpImmediateQueue, impl->mpWakeEvent);
    if (lock == nullptr)
        return;
    SoundSystemInternal::AudioThread::State& state = impl->mAudioThread;
    Ptr<ResourceConcreteLocation> master = ResourceFindLocation(Symbol("Master Bank.bank"));
    Ptr<ResourceConcreteLocation> strings = ResourceFindLocation(Symbol("Master Bank.strings.bank"));
    state.mMasterBankLocation = master ? master->mName : Symbol();
    state.mStringsBankLocation = strings ? strings->mName : Symbol();
    SoundSystemInternal::AudioThread::UnloadMasterBanks(state);
    SoundSystemInternal::AudioThread::LoadMasterBanks(state, state.mMasterBankLocation, state.mStringsBankLocation);
    SoundSystemInternal::AudioThread::EnumerateStudioObjects(state);
    ReleaseSynchronize(lock);
}

void SoundSystem::NotifyPatchSetChanged(SoundSystem* system)
{
    if (system != nullptr && system->mpImplementation != nullptr)
        system->mpImplementation->mbResourcesChanged = true;
    else
        gPendingPatchSetChanged = true;
}

void SoundSystem::NotifyPatchSetDisabled(SoundSystem* system)
{
    if (system != nullptr && system->mpImplementation != nullptr)
        system->mpImplementation->mbPatchSetDisabled = true;
}

void SoundSystem::LoadEventBank(SoundSystem* system, Symbol bank, Symbol owner)
{
    if (system == nullptr || system->mpImplementation == nullptr)
        return;
    system->mpImplementation->mBanksToLoad[owner].insert(bank);
    system->mpImplementation->mbBanksSettled = false;
}

void SoundSystem::UnloadEventBank(SoundSystem* system, Symbol bank, Symbol owner)
{
    if (system == nullptr || system->mpImplementation == nullptr)
        return;
    system->mpImplementation->mBanksToUnload[owner].insert(bank);
}

void SoundSystem::PostEventBankRequests(SoundSystem* system)
{
    if (system == nullptr || system->mpImplementation == nullptr)
        return;
    system->mpImplementation->PostBankRequests();
}

void SoundSystem::Implementation::PostBankRequests()
{
    // Without a working audio thread the requests only accumulate.
    if (mbDisabled)
        return;
    const EventBankPosting posted = PostEventBankChanges({mLoadedBanks, mBanksToLoad, mBanksToUnload},
                                                         *mpImmediateQueue, mpWakeEvent, &FindEventBankLocationName);
    // Settled means no load waits to be posted.
    if (posted != EventBankPosting::eDeferred)
        mbBanksSettled = true;
}

namespace
{
// Hands one preload to the audio thread as the calling thread may.
void PostPreload(SoundSystem::Implementation& impl, Symbol id, const void* payload, uint64_t size, bool immediate)
{
    if (!IsMainThread())
    {
        MessageQueue& queue = *impl.mpCommandQueue;
        if (MessageBuffer* shared = queue.LockShared(); shared != nullptr)
            shared->Post(id, payload, size);
        queue.UnlockShared();
        return;
    }
    if (!immediate)
    {
        impl.mpCommandQueue->GetWriteBuffer()->Post(id, payload, size);
        return;
    }
    impl.mpImmediateQueue->GetWriteBuffer()->Post(id, payload, size);
    impl.mpImmediateQueue->FlushAndWait(impl.mpWakeEvent);
}
} // namespace

void SoundSystem::QueueSoundDataForPreload(SoundSystem* system, int32_t batch, Symbol sound, Symbol location,
                                           float requestTime, float keepUntilTime, bool immediate)
{
    if (system == nullptr || system->mpImplementation == nullptr || system->mpImplementation->mbDisabled)
        return;
    uint8_t payload[kSoundDataPreloadPayloadSize];
    EncodeSoundDataPreload(payload, sound, location, {batch, requestTime, keepUntilTime});
    PostPreload(*system->mpImplementation, Symbol("QueueSoundDataForPreload"), payload, sizeof(payload), immediate);
}

void SoundSystem::QueueSoundEventDataForPreload(SoundSystem* system, int32_t batch, Symbol event, float requestTime,
                                                float keepUntilTime, bool immediate)
{
    if (system == nullptr || system->mpImplementation == nullptr || system->mpImplementation->mbDisabled)
        return;
    uint8_t payload[kSoundEventPreloadPayloadSize];
    EncodeSoundEventPreload(payload, event, {batch, requestTime, keepUntilTime});
    PostPreload(*system->mpImplementation, Symbol("QueueSoundEventDataForPreload"), payload, sizeof(payload),
                immediate);
}

float SoundSystem::GetWaveLength(SoundSystem* system, Symbol wave)
{
    if (system == nullptr || system->mpImplementation == nullptr)
        return 0.0f;
    const SoundBankWaveMapEntry* entry = system->mpImplementation->mDialogWaveMap.FindWave(Symbol(), wave);
    return entry != nullptr ? entry->fLengthSeconds : 0.0f;
}

float SoundSystem::GetVoiceWaveLength(SoundSystem* system, int32_t lineId)
{
    return GetWaveLength(system, MakeWaveKey(Symbol(), lineId));
}

bool SoundSystem::WaitForPreloads(SoundSystem* system)
{
    if (system == nullptr || system->mpImplementation == nullptr || system->mpImplementation->mbDisabled)
        return true;
    Implementation& impl = *system->mpImplementation;
    return WaitForPreloadsOver(*impl.mpImmediateQueue, impl.mpWakeEvent, impl.mbPreloadsDone);
}

void SoundSystem::UnloadOwnerEventBanks(SoundSystem* system, Symbol owner)
{
    if (system == nullptr || system->mpImplementation == nullptr)
        return;
    Implementation& impl = *system->mpImplementation;
    auto loaded = impl.mLoadedBanks.find(owner);
    if (loaded == impl.mLoadedBanks.end() || loaded->second.empty())
        return;
    impl.mBanksToUnload[owner].insert(loaded->second.begin(), loaded->second.end());
}

void SoundSystem::MarkEventPreloadFoldersChanged(SoundSystem* system)
{
    if (system != nullptr && system->mpImplementation != nullptr)
        system->mpImplementation->mbEventPreloadFoldersChanged = true;
}

bool SoundSystem::IsEventMode()
{
    return gSoundSystem != nullptr && gSoundSystem->mpImplementation->mbEventMode;
}

bool SoundSystem::IsReadyForPlayback(SoundSystem* system)
{
    if (system == nullptr || system->mpImplementation == nullptr)
        return false;
    return !system->mpImplementation->mbEventMode || system->mpImplementation->mbBanksSettled;
}

int32_t SoundSystem::GetOutputSampleRate()
{
    ReadOutputFormat();
    return gOutputSampleRate.load();
}

int32_t SoundSystem::GetOutputRawSpeakerCount()
{
    ReadOutputFormat();
    return gOutputRawSpeakers.load();
}

float SoundSystem::QuerySoundEventLength(SoundSystem* system, Symbol eventGuid)
{
    Implementation* impl = RunningImplementation(system);
    if (impl == nullptr)
        return 0.0f;
    const uint64_t crc = eventGuid.GetCRC();
    return RoundTrip<float>(*impl->mpImmediateQueue, impl->mpWakeEvent, Symbol("SoundEventLength"), &crc, sizeof(crc),
                            0.0f);
}

Symbol SoundSystem::GetEventGuidFromDisplayName(SoundSystem* system, Symbol path)
{
    Implementation* impl = RunningImplementation(system);
    if (impl == nullptr)
        return Symbol();
    const uint64_t crc = path.GetCRC();
    Symbol guid;
    if (!BoundedRoundTrip(*impl->mpImmediateQueue, impl->mpWakeEvent, Symbol("SoundEventGuidFromDisplayName"), &crc,
                          sizeof(crc), kNameLookupWaitMilliseconds, guid))
    {
        EngineLog(LogLevel::Ordinary, "Sound", "no event for the display name %s after %.0f ms; answering none\n",
                  path.AsString(), kNameLookupWaitMilliseconds);
        return Symbol();
    }
    return guid;
}

const SoundBusSystem::BusDescription* GetRootBusDescription()
{
    return gRootBusDescription;
}
