// The sound frame: once per engine frame the main thread handles the audio thread's replies, posts
// its bank changes and, when the audio thread took the last batch, recomputes every channel and
// sends what changed as one new batch.

#include "core/thread/FrameTimer.h"
#include "playback/PlaybackController.h"
#include "sound/SoundBankMaps.h"
#include "sound/SoundBusParameters.h"
#include "sound/SoundCacheFlush.h"
#include "sound/SoundChannelFlush.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundChannelUpdate.h"
#include "sound/SoundCommandPosting.h"
#include "sound/SoundData.h"
#include "sound/SoundFrameHooks.h"
#include "sound/SoundFrameLockstep.h"
#include "sound/SoundListener.h"
#include "sound/SoundSceneHooks.h"
#include "sound/SoundSystemImplementation.h"
#include "sound/SoundUserVolumes.h"

using SoundSystemInternal::MainThread::ChannelState;

namespace
{

void RunStep(SoundFrameHooks::Step step, SoundSystem::Implementation& system)
{
    if (step != nullptr)
        step(system);
}

// Controllers that started with a provisional length take the one the audio thread reported.
void CorrectSoundLengths(SoundSystem::Implementation& system)
{
    if (!system.mbSoundLengthsArrived)
        return;
    for (auto& [id, channel] : system.mChannels)
    {
        ChannelPlayback* playback = channel.mpPlayback.Get();
        if (playback == nullptr || !playback->mbLengthPending ||
            playback->mReference.mKind != SoundReference::eKind_SoundData)
            continue;
        if (!playback->mpController)
        {
            playback->mbLengthPending = false;
            continue;
        }
        const auto* sound = static_cast<const SoundData*>(playback->mReference.mhSound.GetObject());
        if (sound != nullptr && sound->GetCachedLength() >= 0.0f)
        {
            playback->mpController->SetLength(sound->GetCachedLength());
            playback->mbLengthPending = false;
        }
    }
    system.mbSoundLengthsArrived = false;
}

} // namespace

void SoundSystem::Update(SoundSystem* system, float deltaTime)
{
    if (system != nullptr && system->mpImplementation != nullptr && deltaTime > 0.0f)
        system->mpImplementation->Update();
}

void SoundSystem::HoldFrameWake(SoundSystem* system, bool hold)
{
    if (system == nullptr || system->mpImplementation == nullptr)
        return;
    Implementation& impl = *system->mpImplementation;
    impl.mbHoldFrameWake = hold;
    if (!hold && impl.mbFrameWakePending)
    {
        impl.mbFrameWakePending = false;
        if (impl.mpWakeEvent != nullptr)
            impl.mpWakeEvent->Set();
    }
}

ChannelState* SoundSystem::Implementation::CreateChannelForPlayback(ChannelPlayback* playback)
{
    const int32_t id = mNextChannelId++;
    ChannelState& channel = mChannels[id];
    channel.mId = id;
    channel.mpPlayback = playback;
    if (playback != nullptr && playback->mpController)
        channel.mbLooped = playback->mpController->mFlags.Test(PlaybackController::eController_Looping);
    ChannelUpdateContext context{mbMixerMode, mbEventMode, &mBuses, FrameTimer::GetTimeScale()};
    channel.UpdateFromPlayback(context, true);
    channel.mDirty |= ChannelState::eDirty_New;
    return &channel;
}

void SoundSystem::Implementation::Update()
{
    if (mbDisabled)
        return;
    const SoundFrameHooks& hooks = GetSoundFrameHooks();
    DispatchReplies();
    // The scene the listener and the volumes follow, taken once for the whole frame (nothing the
    // frame runs closes a scene).
    const SoundSceneLayerHooks& scenes = GetSoundSceneHooks().scene;
    Scene* const bottomScene = scenes.bottomScene != nullptr ? scenes.bottomScene() : nullptr;
    MessageBuffer& commands = *mpCommandQueue->GetWriteBuffer();
    // Posted every frame: the name is hashed once.
    static const Symbol kHeartbeat("Heartbeat");
    commands.PostEmpty(kHeartbeat);
    PostBankRequests();
    // The audio thread has not taken the last batch: the channels keep their marks for a later one.
    if (!mpCommandQueue->IsHandOverEmpty())
        return;

    CorrectSoundLengths(*this);
    RunStep(hooks.playbackModules, *this);
    UpdateSoundBankMaps(*this);
    RunStep(hooks.ambienceAndMusic, *this);
    RunStep(hooks.playbackScheduler, *this);

    const ChannelUpdateContext context{mbMixerMode, mbEventMode, &mBuses, FrameTimer::GetTimeScale()};
    mChangedChannels.clear();
    for (auto& [id, channel] : mChannels)
    {
        channel.UpdateFromPlayback(context, false);
        if (channel.HasChanges())
            mChangedChannels.push_back(&channel);
    }

    // One posting for the rest of the frame: a message that does not fit stops every later one,
    // whose senders keep their changes for the next frame.
    SoundCommandPosting posting(&commands);
    UpdateSoundListener(*this, bottomScene, posting);
    if (hooks.reverb != nullptr)
        hooks.reverb(*this, posting);
    if (!mbEventMode)
        FlushSoundBusParameters(*this, posting);
    UpdateUserControlVolumes(*this, bottomScene, posting);

    const ChannelFlushResult flushed = FlushChannels(posting, mChangedChannels, &mDialogWaveMap);
    const bool handedOver = mpCommandQueue->Flush();
    if (handedOver && mpWakeEvent != nullptr)
    {
        if (mbHoldFrameWake && !IsSoundFrameLockstep())
            mbFrameWakePending = true;
        else
            mpWakeEvent->Set();
    }
    WaitForAudioPassInLockstep(*this, handedOver);
    FlushSoundCacheAfterPatchSetDisabled(*this);
    for (size_t index = 0; index < flushed.mFlushed; ++index)
    {
        mChangedChannels[index]->mDirty = 0;
        mChangedChannels[index]->mChangedEventParameters.clear();
    }
    for (const int32_t id : flushed.mSetAside)
        mChannels.erase(id);
    mChangedChannels.clear();
}
