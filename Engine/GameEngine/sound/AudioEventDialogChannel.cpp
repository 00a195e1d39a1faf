#include "sound/AudioEventDialogChannel.h"

#include "fmod/FmodEventInstance.h"
#include "fmod/FmodSound.h"
#include "fmod/FmodStudio.h"
#include "sound/AudioDialogSoundPosition.h"
#include "sound/AudioThreadState.h"
#include "sound/DialogWaveMap.h"

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
// Added to the embedded sound's own mode: it opens on the loader thread and stays compressed.
constexpr FMOD_MODE kDialogSoundMode = FMOD_NONBLOCKING | FMOD_CREATECOMPRESSEDSAMPLE;

// The open states of a sound still on its way, beside loading.
constexpr FMOD_OPENSTATE kOpenStateConnecting = 3;
constexpr FMOD_OPENSTATE kOpenStateBuffering = 4;
constexpr FMOD_OPENSTATE kOpenStateSeeking = 5;

FMOD_OPENSTATE DialogSoundOpenState(FMOD::Sound* sound)
{
    FMOD_OPENSTATE openState = FMOD_OPENSTATE_READY;
    sound->getOpenState(&openState, nullptr, nullptr, nullptr);
    return openState;
}
} // namespace

EventDialogChannel::EventDialogChannel(State& state, int32_t audioId, const ChannelParameters& parameters,
                                       Symbol eventKey, const DialogLineRequest& request)
    : EventChannel(state, audioId, parameters, eventKey, ChannelKind::Dialog), mRequest(request)
{
    if (state.mpDialogWaveMap != nullptr)
        if (const SoundBankWaveMapEntry* entry = state.mpDialogWaveMap->FindWave(request.waveMapOwner, request.wave))
            mSoundTableKey = entry->strFileName;
    CreateDialogSound();
}

EventDialogChannel::~EventDialogChannel()
{
    // The instance goes first, so that it no longer plays the sound given back.
    ReleaseResources();
    GiveSoundBack();
}

bool EventDialogChannel::IsKeyGiven() const
{
    return mRequest.sound.name.GetCRC() != 0 &&
           (mRequest.sound.location.GetCRC() != 0 || mRequest.keyGivenWithoutLocation);
}

void EventDialogChannel::CreateDialogSound()
{
    mpSound = nullptr;
    mbCached = false;
    if (!mSoundTableKey.empty())
    {
        FMOD_STUDIO_SOUND_INFO info;
        FMOD::Sound* sound = nullptr;
        if (mOwner.mpStudio == nullptr || mOwner.mpLowLevel == nullptr ||
            mOwner.mpStudio->getSoundInfo(mSoundTableKey.c_str(), &info) != FMOD_OK ||
            mOwner.mpLowLevel->createSound(info.name_or_data, info.mode | kDialogSoundMode, &info.exinfo, &sound) !=
                FMOD_OK ||
            sound == nullptr)
        {
            mbFailed = true;
            return;
        }
        mpSound = sound;
        mpSound->setUserData(DialogSoundTag());
        mSubsoundIndex = info.subsoundindex;
        return;
    }
    if (IsKeyGiven())
    {
        mbCached = true;
        mOwner.mSoundCache.Request(mRequest.sound, SoundRequestMode::Use, false, 0.0f, -1.0f, -1);
        mpSound = mOwner.mSoundCache.GetSound(mRequest.sound, false);
        if (mpSound != nullptr)
            mpSound->setUserData(DialogSoundTag());
        return;
    }
    mbFailed = true;
}

void EventDialogChannel::GiveSoundBack()
{
    if (mbCached)
        mOwner.mSoundCache.Release(mRequest.sound, true);
    else if (mpSound != nullptr)
        mpSound->release();
    mpSound = nullptr;
    mbCached = false;
}

void EventDialogChannel::Prepare()
{
    if (!mbCached)
        return;
    mpSound = mOwner.mSoundCache.GetSound(mRequest.sound, false);
    uint32_t milliseconds = 0;
    if (mpSound == nullptr)
        return;
    mpSound->setUserData(DialogSoundTag());
    if (mpSound->getLength(&milliseconds, FMOD_TIMEUNIT_MS) == FMOD_OK)
        mRequest.lengthSeconds = static_cast<float>(milliseconds) / 1000.0f;
}

bool EventDialogChannel::IsPrepared()
{
    return mpSound != nullptr && !IsLoading();
}

void EventDialogChannel::PollLoading()
{
    if (!mbCached && mpSound != nullptr && DialogSoundOpenState(mpSound) == FMOD_OPENSTATE_ERROR)
        mbFailed = true;
}

bool EventDialogChannel::IsLoading()
{
    if (IsSuspended())
        return true;
    if (mbCached)
        return mOwner.mSoundCache.GetSound(mRequest.sound, false) == nullptr;
    if (mpSound == nullptr)
        return false;
    const FMOD_OPENSTATE openState = DialogSoundOpenState(mpSound);
    return openState == FMOD_OPENSTATE_LOADING || openState == kOpenStateConnecting ||
           openState == kOpenStateBuffering || openState == kOpenStateSeeking;
}

FMOD::Sound* EventDialogChannel::GetProgrammerSound()
{
    if (mpSound == nullptr || mSubsoundIndex < 0)
        return mpSound;
    // Asked on FMOD's loader thread, which is the one opening the sound: waiting there for a sound
    // still opening would never end, so only a ready sound gives its subsound.
    if (DialogSoundOpenState(mpSound) != FMOD_OPENSTATE_READY)
        return nullptr;
    FMOD::Sound* subsound = nullptr;
    return mpSound->getSubSound(mSubsoundIndex, &subsound) == FMOD_OK ? subsound : nullptr;
}

float EventDialogChannel::GetPosition()
{
    FMOD::ChannelGroup* group = nullptr;
    float seconds = 0.0f;
    if (HasValidInstance() && mpInstance->getChannelGroup(&group) == FMOD_OK && GetDialogSoundPosition(group, seconds))
        return seconds;
    return EventChannel::GetPosition();
}

void EventDialogChannel::Seek(float seconds)
{
    EventChannel::Seek(seconds);
    FMOD::ChannelGroup* group = nullptr;
    if (HasValidInstance() && mpInstance->getChannelGroup(&group) == FMOD_OK)
        SetDialogSoundPosition(group, seconds);
}

Ptr<Channel> EventDialogChannel::Recreate()
{
    return Ptr<Channel>(new EventDialogChannel(mOwner, NextChannelId(mOwner), mParameters, GetKey(), mRequest));
}

void EventDialogChannel::Suspend()
{
    const float position = GetPosition();
    ForgetEvent();
    SuspendAt(position);
    GiveSoundBack();
}

void EventDialogChannel::Resume()
{
    CreateDialogSound();
    EventChannel::Resume();
}

} // namespace AudioThread
} // namespace SoundSystemInternal
