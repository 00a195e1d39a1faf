#include "sound/AudioChannelMap.h"

#include "sound/AudioChannel.h"
#include "sound/AudioThreadState.h"

#include <cstring>

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
void PostChannelReply(State& state, const char* message, int32_t channelId, bool flag)
{
    if (state.mpReplyQueue == nullptr)
        return;
    uint8_t payload[8] = {};
    std::memcpy(payload, &channelId, sizeof(channelId));
    payload[4] = flag ? 1 : 0;
    state.mpReplyQueue->GetWriteBuffer()->Post(Symbol(message), payload, sizeof(payload));
}

Channel* FindIn(std::map<int32_t, Ptr<Channel>>& channels, int32_t audioId)
{
    auto it = channels.find(audioId);
    return it == channels.end() ? nullptr : it->second.Get();
}
} // namespace

void RegisterChannel(State& state, const Ptr<Channel>& channel)
{
    if (!channel)
        return;
    auto& map = state.mbWalkingChannels ? state.mChannelsAddedMeanwhile : state.mChannels;
    map[channel->GetAudioId()] = channel;
    if (channel->GetChannelId() >= 0)
        state.mChannelIds[channel->GetChannelId()] = channel->GetAudioId();
}

Channel* FindChannel(State& state, int32_t channelId)
{
    if (channelId < 0)
        return nullptr;
    auto it = state.mChannelIds.find(channelId);
    if (it == state.mChannelIds.end())
        return nullptr;
    if (Channel* channel = FindIn(state.mChannels, it->second))
        return channel;
    return FindIn(state.mChannelsAddedMeanwhile, it->second);
}

void UpdateChannels(State& state)
{
    if (!state.mbMixerSuspended)
    {
        state.mbWalkingChannels = true;
        for (auto& [id, channel] : state.mChannels)
        {
            channel->RunUpdate();
            if (channel->GetState() == ChannelLifeState::Stopped)
                state.mStoppedChannels.push_back(channel);
        }
        state.mbWalkingChannels = false;
    }
    for (auto& [id, channel] : state.mChannelsAddedMeanwhile)
        state.mChannels[id] = std::move(channel);
    state.mChannelsAddedMeanwhile.clear();
}

bool AnyChannelOpening(const State& state)
{
    for (const auto& [id, channel] : state.mChannels)
    {
        const ChannelLifeState life = channel->GetState();
        if (life == ChannelLifeState::Created || life == ChannelLifeState::WaitingToStart ||
            life == ChannelLifeState::Loading)
            return true;
    }
    return false;
}

void ReportStoppedChannels(State& state)
{
    for (Ptr<Channel>& channel : state.mStoppedChannels)
    {
        if (channel->GetChannelId() >= 0)
            PostChannelReply(state, "ChannelStopped", channel->GetChannelId(), channel->IsEventMissing());
        state.mChannels.erase(channel->GetAudioId());
    }
    state.mStoppedChannels.clear();
    for (auto it = state.mChannelIds.begin(); it != state.mChannelIds.end();)
        it = FindIn(state.mChannels, it->second) == nullptr &&
                     FindIn(state.mChannelsAddedMeanwhile, it->second) == nullptr
                 ? state.mChannelIds.erase(it)
                 : std::next(it);
}

void StopAllChannels(State& state)
{
    for (auto* map : {&state.mChannels, &state.mChannelsAddedMeanwhile})
        for (auto& [id, channel] : *map)
            channel->Stop(true);
    state.mStoppedChannels.clear();
    state.mChannelIds.clear();
    state.mChannelsAddedMeanwhile.clear();
    state.mChannels.clear();
}

void SuspendChannels(State& state)
{
    for (auto& [id, channel] : state.mChannels)
        channel->Suspend();
}

void ResumeChannels(State& state)
{
    for (auto& [id, channel] : state.mChannels)
        channel->Resume();
}

void ApplyChannelPosition(State& state, Channel& channel)
{
    channel.Set3DPosition(
        PlaceRelativeToListener(state, channel.GetParameters().GetPosition(), channel.IgnoresPlayerOrigin()));
}

void ReapplyChannelPositions(State& state)
{
    for (auto& [id, channel] : state.mChannels)
        ApplyChannelPosition(state, *channel);
}

void PostChannelPlayed(State& state, int32_t channelId, bool started)
{
    PostChannelReply(state, "ChannelPlayed", channelId, started);
}

} // namespace AudioThread
} // namespace SoundSystemInternal
