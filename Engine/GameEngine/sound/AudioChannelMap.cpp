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
constexpr int32_t kChannelFetchAhead = 2;

void PostChannelReply(State& state, const char* message, int32_t channelId, bool flag)
{
    if (state.mpReplyQueue == nullptr)
        return;
    uint8_t payload[8] = {};
    std::memcpy(payload, &channelId, sizeof(channelId));
    payload[4] = flag ? 1 : 0;
    state.mpReplyQueue->GetWriteBuffer()->Post(Symbol(message), payload, sizeof(payload));
}

bool IsOpening(ChannelLifeState life)
{
    return life == ChannelLifeState::Created || life == ChannelLifeState::WaitingToStart ||
           life == ChannelLifeState::Loading;
}
} // namespace

void RegisterChannel(State& state, const Ptr<Channel>& channel)
{
    if (!channel)
        return;
    ChannelTable& table = state.mbWalkingChannels ? state.mChannelsAddedMeanwhile : state.mChannels;
    table.Insert(channel->GetAudioId(), channel);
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
    if (Channel* channel = state.mChannels.Find(it->second))
        return channel;
    return state.mChannelsAddedMeanwhile.Find(it->second);
}

void UpdateChannels(State& state, const ChannelPassClock& clock)
{
    // Whether a channel is still opening is gathered on the same walk: the lockstep frame waits on it.
    bool opening = false;
    if (!state.mbMixerSuspended)
    {
        state.mbWalkingChannels = true;
        // The channels a few entries ahead are fetched while the current one is updated, so that
        // their reads are under way before their turn.
        auto ahead = state.mChannels.begin();
        for (int32_t i = 0; i < kChannelFetchAhead && ahead != state.mChannels.end(); ++i, ++ahead)
            ahead->second->PrefetchForPass();
        for (auto& [id, channel] : state.mChannels)
        {
            if (ahead != state.mChannels.end())
            {
                ahead->second->PrefetchForPass();
                ++ahead;
            }
            const ChannelLifeState life = channel->RunUpdate(clock);
            if (life == ChannelLifeState::Stopped)
                state.mStoppedChannels.push_back(channel);
            opening = opening || IsOpening(life);
        }
        state.mbWalkingChannels = false;
    }
    else
    {
        opening = AnyChannelOpening(state);
    }
    for (const auto& [id, channel] : state.mChannelsAddedMeanwhile)
        opening = opening || IsOpening(channel->GetState());
    state.mChannels.TakeAll(state.mChannelsAddedMeanwhile);
    state.mbChannelsOpening.store(opening, std::memory_order_relaxed);
}

bool AnyChannelOpening(const State& state)
{
    for (const auto& [id, channel] : state.mChannels)
        if (IsOpening(channel->GetState()))
            return true;
    return false;
}

void ReportStoppedChannels(State& state)
{
    for (Ptr<Channel>& channel : state.mStoppedChannels)
    {
        const int32_t channelId = channel->GetChannelId();
        if (channelId >= 0)
        {
            PostChannelReply(state, "ChannelStopped", channelId, channel->IsEventMissing());
            // The id leaves with its channel, unless a newer channel of that id took it over.
            auto id = state.mChannelIds.find(channelId);
            if (id != state.mChannelIds.end() && id->second == channel->GetAudioId())
                state.mChannelIds.erase(id);
        }
    }
    state.mChannels.EraseListed(state.mStoppedChannels);
    state.mStoppedChannels.clear();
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
