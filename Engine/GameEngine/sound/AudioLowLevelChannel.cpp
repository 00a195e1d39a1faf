#include "sound/AudioLowLevelChannel.h"

#include "fmod/FmodChannel.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodSound.h"
#include "sound/AudioBusSetUp.h"
#include "sound/AudioChannelMap.h"
#include "sound/AudioThreadState.h"
#include "sound/SoundBusDescription.h"

#include <cmath>
#include <cstdint>

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
constexpr int32_t kPanDspType = 27;
constexpr int32_t kPanDspSurroundDirection = 2;
constexpr int32_t kPanDspSurroundExtent = 3;
constexpr int32_t kPanDspLfeSend = 5;
constexpr int32_t kPanDspMode = 6;
constexpr int32_t kFilterCutoff = 0;
constexpr float kPanEpsilon = 1e-6f;
constexpr FMOD_MODE k3DMode = FMOD_3D | FMOD_3D_LINEARSQUAREROLLOFF;

FMOD_MODE LoopModeOf(bool looped)
{
    return looped ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF;
}

// The loop tail: when the sync point the looping sound runs on to is reached, it skips past the
// loop region (the position in the channel's user data) and plays the rest out, once.
FMOD_RESULT OnLoopTailSyncPoint(FMOD::Channel* channel, int32_t controlType,
                                FMOD_CHANNELCONTROL_CALLBACK_TYPE callbackType, void*, void*)
{
    if (controlType != FMOD_CHANNELCONTROL_CHANNEL || callbackType != FMOD_CHANNELCONTROL_CALLBACK_SYNCPOINT ||
        channel == nullptr)
        return FMOD_OK;
    void* userData = nullptr;
    channel->getUserData(&userData);
    const auto tail = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(userData));
    if (tail != 0)
        channel->setPosition(tail, FMOD_TIMEUNIT_PCM);
    else
        channel->stop();
    channel->setCallback(nullptr);
    return FMOD_OK;
}

// The map key of a bus, for comparing the bus chosen with the one the channel is on.
Symbol KeyOfBus(const State& state, const Bus* bus)
{
    for (const auto& [key, held] : state.mBuses)
        if (held.Get() == bus)
            return key;
    return Symbol();
}
} // namespace

LowLevelChannel::LowLevelChannel(State& state, int32_t audioId, const ChannelParameters& parameters,
                                 const SoundKey& key, bool unloadWhenDone, bool stream)
    : Channel(state, audioId, ChannelKind::LowLevel, parameters, key.name), mSoundLocation(key.location),
      mbUnloadWhenDone(unloadWhenDone), mbStream(stream)
{
    // While FMOD is shut down the cache can open nothing: the request waits for the restart's
    // Resume, so that a looped sound waits instead of failing.
    if (!state.mbShutDownTemporarily)
        RequestSound();
}

LowLevelChannel::~LowLevelChannel()
{
    ReleaseResources();
    GiveSoundBack();
    if (mSnapshotId >= 0)
        mOwner.mSnapshotMix.ReleaseSnapshot(mSnapshotId);
}

void LowLevelChannel::RequestSound()
{
    mOwner.mSoundCache.Request(CacheKey(), mbStream ? SoundRequestMode::StreamedUse : SoundRequestMode::Use, false,
                               0.0f, -1.0f, -1);
    mbHoldsSound = true;
}

// A channel gives its use back once, whether it is suspended or destroyed first.
void LowLevelChannel::GiveSoundBack()
{
    if (!mbHoldsSound)
        return;
    mbHoldsSound = false;
    mOwner.mSoundCache.Release(CacheKey(), mbUnloadWhenDone);
}

bool LowLevelChannel::IsEffectOn(ChannelEffect effect) const
{
    switch (effect)
    {
    case ChannelEffect::Pan: return mParameters.panEffect != 0;
    case ChannelEffect::LowPass: return mParameters.lowPassEnabled != 0;
    case ChannelEffect::HighPass: return mParameters.highPassEnabled != 0;
    }
    return false;
}

void LowLevelChannel::CreateEffect(ChannelEffect effect)
{
    FMOD::DSP*& dsp = mpEffects[static_cast<int32_t>(effect)];
    if (dsp != nullptr || mpChannel == nullptr || mOwner.mpLowLevel == nullptr)
        return;
    const int32_t types[] = {kPanDspType, FMOD_DSP_TYPE_LOWPASS_SIMPLE, FMOD_DSP_TYPE_HIGHPASS_SIMPLE};
    if (mOwner.mpLowLevel->createDSPByType(types[static_cast<int32_t>(effect)], &dsp) != FMOD_OK || dsp == nullptr)
    {
        dsp = nullptr;
        return;
    }
    switch (effect)
    {
    case ChannelEffect::LowPass: dsp->setParameterFloat(kFilterCutoff, mParameters.lowPassCutoff); break;
    case ChannelEffect::HighPass: dsp->setParameterFloat(kFilterCutoff, mParameters.highPassCutoff); break;
    case ChannelEffect::Pan:
        dsp->setParameterInt(kPanDspMode, 0);
        dsp->setParameterFloat(kPanDspSurroundDirection, mParameters.surroundDirection);
        dsp->setParameterFloat(kPanDspSurroundExtent, mParameters.surroundExtent);
        dsp->setParameterFloat(kPanDspLfeSend, mParameters.lfeSend);
        break;
    }
    mpChannel->addDSP(0, dsp);
}

void LowLevelChannel::SetEffectParameter(ChannelEffect effect, int32_t index, float value)
{
    if (FMOD::DSP* dsp = mpEffects[static_cast<int32_t>(effect)])
        dsp->setParameterFloat(index, value);
}

void LowLevelChannel::ApplyReverbSend()
{
    if (mpChannel == nullptr)
        return;
    float level = mParameters.reverbWet;
    auto it = mOwner.mBuses.find(mCurrentBus);
    if (it != mOwner.mBuses.end())
        level *= it->second->GetReverbLevel();
    mpChannel->setReverbProperties(0, level);
}

bool LowLevelChannel::Start(float startSeconds)
{
    if (mOwner.mpLowLevel == nullptr || mpSound == nullptr)
        return false;
    FMOD::Channel* channel = nullptr;
    if (mOwner.mpLowLevel->playSound(mpSound, nullptr, true, &channel) != FMOD_OK || channel == nullptr)
        return false;
    mpChannel = channel;
    const bool looped = mParameters.looped != 0;
    channel->setLoopCount(looped ? -1 : 0);
    if (Is3D())
        channel->setMode(k3DMode | LoopModeOf(looped));
    else
    {
        if (mParameters.panEffect == 0 && std::fabs(mParameters.pan) > kPanEpsilon)
            channel->setPan(mParameters.pan);
        channel->setMode(FMOD_2D | LoopModeOf(looped));
    }
    if (Is3D())
    {
        channel->set3DMinMaxDistance(mParameters.minDistance, mParameters.maxDistance);
        const Vector3 placed = PlaceRelativeToListener(mOwner, mParameters.GetPosition(), false);
        const FMOD_VECTOR position{placed.x, placed.y, placed.z};
        channel->set3DAttributes(&position, nullptr);
    }
    // The new FMOD channel is on no bus yet, whatever bus a change before the start chose.
    mCurrentBus = Symbol();
    SetBus(mParameters.GetBus());
    channel->setVolume(GetFadeGain() * mParameters.volume);
    channel->setPitch(mParameters.pitch);
    ApplyReverbSend();
    if (startSeconds > 0.0f)
        channel->setPosition(static_cast<uint32_t>(startSeconds * 1000.0f), FMOD_TIMEUNIT_MS);
    for (ChannelEffect effect : {ChannelEffect::LowPass, ChannelEffect::HighPass, ChannelEffect::Pan})
        if (IsEffectOn(effect))
            CreateEffect(effect);

    uint32_t length = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    int32_t syncPoints = 0;
    mpSound->getLength(&length, FMOD_TIMEUNIT_PCM);
    if (mpSound->getLoopPoints(&loopStart, FMOD_TIMEUNIT_PCM, &loopEnd, FMOD_TIMEUNIT_PCM) == FMOD_OK)
        mLoopEnd = static_cast<int32_t>(loopEnd);
    mbHasLoopTail = (loopStart != 0 || length != loopEnd + 1) && mpSound->getNumSyncPoints(&syncPoints) == FMOD_OK &&
                    syncPoints > 0;
    channel->setPaused(mParameters.paused != 0);
    return true;
}

void LowLevelChannel::Stop(bool immediate)
{
    if (mpChannel == nullptr)
        return;
    if (immediate || !mbHasLoopTail)
    {
        mpChannel->stop();
        return;
    }
    mpChannel->setMode(FMOD_LOOP_OFF);
    mpChannel->setUserData(reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(mLoopEnd + 1))));
    mpChannel->setCallback(&OnLoopTailSyncPoint);
}

float LowLevelChannel::GetPosition()
{
    uint32_t milliseconds = 0;
    if (mpChannel == nullptr || mpChannel->getPosition(&milliseconds, FMOD_TIMEUNIT_MS) != FMOD_OK)
        return 0.0f;
    return static_cast<float>(milliseconds) * 0.001f;
}

float LowLevelChannel::GetLength()
{
    FMOD::Sound* sound = mpSound;
    if (sound == nullptr && mpChannel != nullptr)
        mpChannel->getCurrentSound(&sound);
    if (sound == nullptr)
        return 0.0f;
    FMOD_OPENSTATE openState = FMOD_OPENSTATE_ERROR;
    if (sound->getOpenState(&openState, nullptr, nullptr, nullptr) != FMOD_OK || openState == FMOD_OPENSTATE_ERROR)
        return 0.0f;
    uint32_t milliseconds = 0;
    FMOD_RESULT result = sound->getLength(&milliseconds, FMOD_TIMEUNIT_MS);
    while (result == FMOD_ERR_NOTREADY)
        result = sound->getLength(&milliseconds, FMOD_TIMEUNIT_MS);
    return result == FMOD_OK ? static_cast<float>(milliseconds) * 0.001f : 0.0f;
}

float LowLevelChannel::GetAudibility()
{
    float audibility = 0.0f;
    if (mpChannel == nullptr || mpChannel->getAudibility(&audibility) != FMOD_OK)
        return 0.0f;
    return audibility;
}

Ptr<Channel> LowLevelChannel::Recreate()
{
    return Ptr<Channel>(
        new LowLevelChannel(mOwner, NextChannelId(mOwner), mParameters, CacheKey(), mbUnloadWhenDone, mbStream));
}

void LowLevelChannel::Suspend()
{
    const float position = GetPosition();
    ReleaseResources();
    GiveSoundBack();
    mpSound = nullptr;
    mpChannel = nullptr;
    SuspendAt(position);
}

void LowLevelChannel::Resume()
{
    if (!mbHoldsSound)
        RequestSound();
    Channel::Resume();
}

bool LowLevelChannel::HasFailed()
{
    return mOwner.mSoundCache.IsFailed(CacheKey());
}

void LowLevelChannel::Prepare()
{
    if (mOwner.mSoundCache.IsUnloaded(CacheKey()))
        mOwner.mSoundCache.Request(CacheKey(), mbStream ? SoundRequestMode::StreamedUse : SoundRequestMode::Use, false,
                                   0.0f, -1.0f, -1);
    mpSound = mOwner.mSoundCache.GetSound(CacheKey(), false);
}

bool LowLevelChannel::IsLoading()
{
    return IsSuspended() || mOwner.mSoundCache.GetSound(CacheKey(), false) == nullptr;
}

void LowLevelChannel::ReleaseResources()
{
    for (FMOD::DSP*& dsp : mpEffects)
    {
        if (dsp != nullptr)
            dsp->release();
        dsp = nullptr;
    }
}

void LowLevelChannel::Update(float)
{
    if (mOwner.mbBusReverbChanged)
        ApplyReverbSend();
}

void LowLevelChannel::Set3DPosition(const Vector3& position)
{
    if (!Is3D() || mpChannel == nullptr)
        return;
    const FMOD_VECTOR at{position.x, position.y, position.z};
    mpChannel->set3DAttributes(&at, nullptr);
}

void LowLevelChannel::ApplyVolume(float level)
{
    if (mpChannel != nullptr)
        mpChannel->setVolume(level);
}

void LowLevelChannel::ApplyPaused(bool paused)
{
    if (mpChannel != nullptr)
        mpChannel->setPaused(paused);
}

void LowLevelChannel::Seek(float seconds)
{
    if (mpChannel != nullptr)
        mpChannel->setPosition(static_cast<uint32_t>(seconds * 1000.0f), FMOD_TIMEUNIT_MS);
}

bool LowLevelChannel::IsPlaying()
{
    bool playing = false;
    return mpChannel != nullptr && mpChannel->isPlaying(&playing) == FMOD_OK && playing;
}

void LowLevelChannel::SetParameter(LowLevelParameter parameter, float value)
{
    switch (parameter)
    {
    case LowLevelParameter::Pitch:
        mParameters.pitch = value;
        if (mpChannel != nullptr)
            mpChannel->setPitch(value);
        break;
    case LowLevelParameter::Pan:
        mParameters.pan = value;
        if (mpChannel != nullptr && !Is3D())
            mpChannel->setPan(value);
        break;
    case LowLevelParameter::SurroundDirection:
        mParameters.surroundDirection = value;
        SetEffectParameter(ChannelEffect::Pan, kPanDspSurroundDirection, value);
        break;
    case LowLevelParameter::SurroundExtent:
        mParameters.surroundExtent = value;
        SetEffectParameter(ChannelEffect::Pan, kPanDspSurroundExtent, value);
        break;
    case LowLevelParameter::LfeSend:
        mParameters.lfeSend = value;
        SetEffectParameter(ChannelEffect::Pan, kPanDspLfeSend, value);
        break;
    case LowLevelParameter::ReverbWet:
        mParameters.reverbWet = value;
        ApplyReverbSend();
        break;
    case LowLevelParameter::MinDistance:
        mParameters.minDistance = value;
        if (mpChannel != nullptr && Is3D())
        {
            float maxDistance = mParameters.maxDistance;
            mpChannel->get3DMinMaxDistance(nullptr, &maxDistance);
            mpChannel->set3DMinMaxDistance(value, maxDistance);
        }
        break;
    case LowLevelParameter::MaxDistance:
        mParameters.maxDistance = value;
        if (mpChannel != nullptr && Is3D())
        {
            float minDistance = mParameters.minDistance;
            mpChannel->get3DMinMaxDistance(&minDistance, nullptr);
            mpChannel->set3DMinMaxDistance(minDistance, value);
        }
        break;
    case LowLevelParameter::LowPassCutoff:
        mParameters.lowPassCutoff = value;
        SetEffectParameter(ChannelEffect::LowPass, kFilterCutoff, value);
        break;
    case LowLevelParameter::HighPassCutoff:
        mParameters.highPassCutoff = value;
        SetEffectParameter(ChannelEffect::HighPass, kFilterCutoff, value);
        break;
    case LowLevelParameter::SnapshotIntensity:
        mParameters.snapshotIntensity = value;
        if (mSnapshotId >= 0)
            mOwner.mSnapshotMix.SetSnapshotIntensity(mSnapshotId, value);
        break;
    }
}

void LowLevelChannel::EnableEffect(ChannelEffect effect, bool enabled)
{
    const uint8_t flag = enabled ? 1 : 0;
    switch (effect)
    {
    case ChannelEffect::Pan: mParameters.panEffect = flag; break;
    case ChannelEffect::LowPass: mParameters.lowPassEnabled = flag; break;
    case ChannelEffect::HighPass: mParameters.highPassEnabled = flag; break;
    }
    if (enabled)
    {
        CreateEffect(effect);
        return;
    }
    FMOD::DSP*& dsp = mpEffects[static_cast<int32_t>(effect)];
    if (dsp != nullptr)
        dsp->release();
    dsp = nullptr;
}

void LowLevelChannel::SetLooped(bool looped)
{
    mParameters.looped = looped ? 1 : 0;
    if (mpChannel == nullptr)
        return;
    mpChannel->setLoopCount(looped ? -1 : 0);
    mpChannel->setMode(LoopModeOf(looped));
}

void LowLevelChannel::SetBus(Symbol requested)
{
    mParameters.bus = requested.GetCRC();
    Bus* bus = nullptr;
    if (requested.GetCRC() != 0)
    {
        const Symbol key = mOwner.mbEventSystemMode ? BusKeyFromPath(mOwner, requested) : requested;
        auto it = mOwner.mBuses.find(key);
        if (it != mOwner.mBuses.end())
            bus = it->second.Get();
    }
    else if (!mOwner.mbEventSystemMode && mOwner.mbBusesFromDescriptions && mOwner.mpBusHolder != nullptr)
    {
        auto assigned = mOwner.mpBusHolder->assetMap.find(GetKey());
        if (assigned != mOwner.mpBusHolder->assetMap.end())
        {
            auto it = mOwner.mBuses.find(assigned->second);
            if (it != mOwner.mBuses.end())
                bus = it->second.Get();
        }
    }
    if (bus == nullptr)
        bus = GetUserControlBus(mOwner, eUserControl_Sfx);
    if (bus == nullptr)
        return;
    const Symbol chosen = KeyOfBus(mOwner, bus);
    if (chosen == mCurrentBus)
        return;
    mCurrentBus = chosen;
    if (mpChannel != nullptr)
        mpChannel->setChannelGroup(bus->GetChannelGroup());
}

void LowLevelChannel::SetSnapshot(const Ptr<SnapshotDefinition>& snapshot, float intensity)
{
    if (mSnapshotId >= 0)
        mOwner.mSnapshotMix.ReleaseSnapshot(mSnapshotId);
    mSnapshotId = -1;
    if (snapshot)
        mSnapshotId = mOwner.mSnapshotMix.StartSnapshot(snapshot, intensity);
}

} // namespace AudioThread
} // namespace SoundSystemInternal
