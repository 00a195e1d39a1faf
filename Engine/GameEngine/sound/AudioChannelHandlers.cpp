#include "sound/AudioChannelHandlers.h"

#include "sound/AudioChannel.h"
#include "sound/AudioChannelMap.h"
#include "sound/AudioLowLevelChannel.h"
#include "sound/AudioThreadState.h"
#include "sound/MessageRoundTrip.h"

#include <cmath>
#include <cstring>

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
constexpr float kSilentVolume = 1e-6f;

enum ChannelParameterId : int32_t
{
    eChannelParameter_Time = 1,
    eChannelParameter_Volume = 2,
    eChannelParameter_Tolerance = 4,
    eChannelParameter_FirstLowLevel = 3,
    eChannelParameter_LastLowLevel = 14,
};

template <class T>
T ReadChannelField(const uint8_t* payload, size_t offset)
{
    T value;
    std::memcpy(&value, payload + offset, sizeof(T));
    return value;
}

State& ChannelStateOf(void* owner)
{
    return *static_cast<State*>(owner);
}

Channel* ChannelOf(void* owner, const uint8_t* payload)
{
    return FindChannel(ChannelStateOf(owner), ReadChannelField<int32_t>(payload, 0));
}

LowLevelChannel* LowLevelChannelOf(void* owner, const uint8_t* payload)
{
    Channel* channel = ChannelOf(owner, payload);
    return channel != nullptr ? channel->AsLowLevel() : nullptr;
}

// A one-shot that is within its tolerance of its end finishes on its own.
bool IsNearEnd(Channel& channel)
{
    return !channel.IsLooped() && channel.GetLength() - channel.GetPosition() < channel.GetParameters().tolerance;
}

void OnPlaySoundData(void* owner, const uint8_t* payload)
{
    State& state = ChannelStateOf(owner);
    ChannelParameters parameters;
    std::memcpy(static_cast<void*>(&parameters), payload + 32, kChannelParametersSize);
    parameters.id = ReadChannelField<int32_t>(payload, 0);
    const SoundKey key{Symbol(ReadChannelField<uint64_t>(payload, 8)), Symbol(ReadChannelField<uint64_t>(payload, 16))};
    RegisterChannel(state, Ptr<Channel>(new LowLevelChannel(state, NextChannelId(state), parameters, key,
                                                            payload[24] != 0, payload[25] != 0)));
}

// Event, snapshot and dialog channels end with their own ending unless paused; the others stop at
// once unless they are a one-shot about to end anyway.
void OnStopChannel(void* owner, const uint8_t* payload)
{
    Channel* channel = ChannelOf(owner, payload);
    if (channel == nullptr)
        return;
    channel->RequestStop();
    if (!(channel->GetState() < ChannelLifeState::Stopped && channel->IsPlaying()))
        return;
    const ChannelKind kind = channel->GetKind();
    const bool hasEnding = kind == ChannelKind::Event || kind == ChannelKind::Snapshot || kind == ChannelKind::Dialog;
    if (channel->IsPaused())
        channel->Stop(true);
    else if (hasEnding)
        channel->Stop(false);
    else if (!IsNearEnd(*channel))
        channel->Stop(true);
}

void OnPauseChannel(void* owner, const uint8_t* payload)
{
    if (Channel* channel = ChannelOf(owner, payload))
        channel->SetPaused(payload[4] != 0);
}

void OnSetChannelLooped(void* owner, const uint8_t* payload)
{
    if (LowLevelChannel* channel = LowLevelChannelOf(owner, payload))
        channel->SetLooped(payload[4] != 0);
}

void OnChangeChannelEffectEnabled(void* owner, const uint8_t* payload)
{
    const int32_t effect = ReadChannelField<int32_t>(payload, 4);
    if (effect < 0 || effect > static_cast<int32_t>(ChannelEffect::HighPass))
        return;
    if (LowLevelChannel* channel = LowLevelChannelOf(owner, payload))
        channel->EnableEffect(static_cast<ChannelEffect>(effect), payload[8] != 0);
}

void OnChangeChannelParameter(void* owner, const uint8_t* payload)
{
    Channel* channel = ChannelOf(owner, payload);
    if (channel == nullptr)
        return;
    const int32_t parameter = ReadChannelField<int32_t>(payload, 4);
    const float value = ReadChannelField<float>(payload, 8);
    switch (parameter)
    {
    case eChannelParameter_Time:
        channel->SetTime(value);
        channel->UsesStartPosition();
        return;
    case eChannelParameter_Volume:
        if (std::fabs(value) <= kSilentVolume && IsNearEnd(*channel))
            return;
        channel->SetVolume(value);
        return;
    case eChannelParameter_Tolerance: channel->SetTolerance(value); return;
    default: break;
    }
    if (parameter < eChannelParameter_FirstLowLevel || parameter > eChannelParameter_LastLowLevel)
        return;
    if (LowLevelChannel* lowLevel = channel->AsLowLevel())
        lowLevel->SetParameter(static_cast<LowLevelParameter>(parameter), value);
}

void OnChangeChannelEventParameter(void* owner, const uint8_t* payload)
{
    if (Channel* channel = ChannelOf(owner, payload))
        channel->SetEventParameter(Symbol(ReadChannelField<uint64_t>(payload, 8)),
                                   ReadChannelField<float>(payload, 16));
}

void OnChangeChannel3dPosition(void* owner, const uint8_t* payload)
{
    Channel* channel = ChannelOf(owner, payload);
    if (channel == nullptr)
        return;
    channel->SetStoredPosition(ReadChannelField<Vector3>(payload, 4));
    ApplyChannelPosition(ChannelStateOf(owner), *channel);
}

void OnChangeChannelBus(void* owner, const uint8_t* payload)
{
    if (LowLevelChannel* channel = LowLevelChannelOf(owner, payload))
        channel->SetBus(Symbol(ReadChannelField<uint64_t>(payload, 8)));
}

void OnChangeChannelSnapshot(void* owner, const uint8_t* payload)
{
    // The sender's reference is ours from here on, found channel or not.
    Ptr<SnapshotDefinition> snapshot(ReadChannelField<SnapshotDefinition*>(payload, 8));
    if (snapshot)
        PtrModifyRefCount(snapshot.Get(), -1);
    if (LowLevelChannel* channel = LowLevelChannelOf(owner, payload))
        channel->SetSnapshot(snapshot, ReadChannelField<float>(payload, 16));
}

void OnChannelTimelinePosition(void* owner, const uint8_t* payload)
{
    Channel* channel = FindChannel(ChannelStateOf(owner), ReadChannelField<int32_t>(payload, 8));
    WriteReply(payload, channel != nullptr ? channel->GetPosition() : 0.0f);
}

constexpr MessageHandlerRow kChannelCommandRows[] = {
    {"PlaySoundData", &OnPlaySoundData},
    {"StopChannel", &OnStopChannel},
    {"PauseChannel", &OnPauseChannel},
    {"SetChannelLooped", &OnSetChannelLooped},
    {"ChangeChannelEffectEnabled", &OnChangeChannelEffectEnabled},
    {"ChangeChannelParameter", &OnChangeChannelParameter},
    {"ChangeChannelEventParameter", &OnChangeChannelEventParameter},
    {"ChangeChannel3dPostion", &OnChangeChannel3dPosition},
    {"ChangeChannelBus", &OnChangeChannelBus},
    {"ChangeChannelSnapshot", &OnChangeChannelSnapshot},
};

constexpr MessageHandlerRow kChannelImmediateRows[] = {
    {"ChannelTimelinePosition", &OnChannelTimelinePosition},
};
} // namespace

void RegisterChannelHandlers(State& state)
{
    state.mCommandHandlers.Register(&state, kChannelCommandRows);
    state.mImmediateHandlers.Register(&state, kChannelImmediateRows);
}

} // namespace AudioThread
} // namespace SoundSystemInternal
