// Playing a prepared request and the per-channel operations on the ids it gives out.

#include "core/diag/Diagnostics.h"
#include "core/diag/EngineClock.h"
#include "core/object/FunctionBase.h"
#include "core/thread/SyncEvent.h"
#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "sound/MessageRoundTrip.h"
#include "sound/SoundChannelHolder.h"
#include "sound/SoundEventData.h"
#include "sound/SoundSystemImplementation.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using SoundSystemInternal::MainThread::ChannelState;
using SoundSystemInternal::MainThread::PlaybackScheduler;

namespace
{
// How long GetRawTime waits for the audio thread before answering 0.
constexpr double kRawTimeWaitMilliseconds = 100.0;

SoundSystem::Implementation* LiveImplementation(SoundSystem* system)
{
    SoundSystem::Implementation* impl = system != nullptr ? system->GetImplementation() : nullptr;
    return impl != nullptr && !impl->mbDisabled ? impl : nullptr;
}

// The playback of an entry that still plays, or null.
ChannelPlayback* PlaybackOfEntry(SoundSystem* system, int32_t id)
{
    SoundSystem::Implementation* impl = system != nullptr ? system->GetImplementation() : nullptr;
    if (impl == nullptr)
        return nullptr;
    const auto entry = impl->mPlaybacks.find(id);
    return entry != impl->mPlaybacks.end() ? entry->second.mpPlayback.Get() : nullptr;
}

float AskTimelinePosition(SoundSystem::Implementation& impl, int32_t channelId)
{
    float seconds = 0.0f;
    if (!BoundedRoundTrip(*impl.mpImmediateQueue, impl.mpWakeEvent, Symbol("ChannelTimelinePosition"), &channelId,
                          sizeof(channelId), kRawTimeWaitMilliseconds, seconds))
    {
        EngineLog(LogLevel::Ordinary, "Sound", "no timeline position of channel %d after %.0f ms; answering 0\n",
                  channelId, kRawTimeWaitMilliseconds);
        return 0.0f;
    }
    return seconds;
}
} // namespace

PlaybackScheduler& SoundSystem::Implementation::SchedulePlayback(const SoundPlayRequest& request)
{
    const int32_t id = mNextChannelId++;
    PlaybackScheduler& entry = mPlaybacks.try_emplace(id).first->second;
    entry.mId = id;
    entry.mbSinglePlayback = request.mRanges.GetSize() == 0;
    entry.mbStopAtRangeEnd = request.mbStopAtRangeEnd;
    for (int32_t index = 0; index < request.mRanges.GetSize(); ++index)
        entry.mRanges.push_back({request.mRanges[index].mStart, request.mRanges[index].mEnd});

    Ptr<ChannelPlayback> playback = MakeChannelPlayback(request);
    entry.mpPlayback = playback;
    entry.WatchController(*this);
    entry.Update(*this);
    return entry;
}

PlaybackScheduler& SoundSystem::Implementation::PlayRecord(const SoundPlaybackRecord& record)
{
    return SchedulePlayback(SoundPlayRequest(record));
}

int32_t SoundSystem::PlayPrepared(SoundSystem* system, const SoundPlayRequest& request)
{
    Implementation* impl = LiveImplementation(system);
    if (impl == nullptr)
        return -1;
    const int32_t id = impl->SchedulePlayback(request).mId;
    // A direct sound follows no controller, so none carries its id.
    if (!request.mbDirect)
        AttachChannelID(request.mpController, id);
    return id;
}

int32_t SoundSystem::PlayPreparedRecord(SoundSystem* system, const SoundPlaybackRecord& record)
{
    Implementation* impl = LiveImplementation(system);
    if (impl == nullptr)
        return -1;
    const int32_t id = impl->PlayRecord(record).mId;
    if (!record.mbDirect)
        AttachChannelID(record.mpController, id);
    return id;
}

void SoundSystem::AttachChannelID(PlaybackController* controller, int32_t id)
{
    if (controller == nullptr)
        return;
    auto* holder = new SoundChannelHolder(id);
    // Each holder has its own name, so that a later id goes in front of an earlier one.
    char name[32];
    std::snprintf(name, sizeof(name), "anon%016llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(holder)));
    if (!controller->AddObjDataFirst(Symbol(name), GetMetaClassDescription<SoundChannelHolder>(), holder))
    {
        holder->mId = -1;
        delete holder;
    }
}

int32_t SoundSystem::GetChannelID(const PlaybackController* controller)
{
    if (controller == nullptr)
        return -1;
    const auto* holder = static_cast<const SoundChannelHolder*>(
        controller->GetObjDataOfType(GetMetaClassDescription<SoundChannelHolder>()));
    return holder != nullptr ? holder->mId : -1;
}

void SoundSystem::StopWithCoda(SoundSystem* system, int32_t id)
{
    if (Implementation* impl = system != nullptr ? system->GetImplementation() : nullptr)
        impl->StopWithCoda(id);
}

void SoundSystem::Implementation::StopWithCoda(int32_t id)
{
    const auto entry = mPlaybacks.find(id);
    if (entry != mPlaybacks.end())
    {
        if (ChannelPlayback* playback = entry->second.mpPlayback.Get())
        {
            entry->second.mpStopController = playback->mpController;
            entry->second.Stop(*this, entry->second.mpStopController.Get());
        }
        return;
    }
    const auto channel = mChannels.find(id);
    if (channel != mChannels.end())
        channel->second.RequestStop();
}

void SoundSystem::SetPitch(SoundSystem* system, int32_t id, float pitch)
{
    if (ChannelPlayback* playback = PlaybackOfEntry(system, id))
        playback->mPitchBase = pitch;
}

void SoundSystem::SetRawTime(SoundSystem* system, int32_t id, float seconds)
{
    if (ChannelPlayback* playback = PlaybackOfEntry(system, id))
        playback->mStartOffset = seconds;
}

void SoundSystem::SetChannel3dDistances(SoundSystem* system, int32_t id, float minimum, float maximum)
{
    if (ChannelPlayback* playback = PlaybackOfEntry(system, id))
    {
        playback->mMinDistance = minimum;
        playback->mMaxDistance = maximum;
    }
}

void SoundSystem::SetChannelEventParameter(SoundSystem* system, int32_t id, Symbol name, float value)
{
    if (ChannelPlayback* playback = PlaybackOfEntry(system, id))
        playback->mEventParameterValues[name] = value;
}

bool SoundSystem::IsChannelAlive(SoundSystem* system, int32_t id)
{
    Implementation* impl = system != nullptr ? system->GetImplementation() : nullptr;
    return impl != nullptr && (impl->mPlaybacks.count(id) != 0 || impl->mChannels.count(id) != 0);
}

ChannelState* SoundSystem::FindChannelState(SoundSystem* system, int32_t id)
{
    Implementation* impl = system != nullptr ? system->GetImplementation() : nullptr;
    if (impl == nullptr)
        return nullptr;
    const auto channel = impl->mChannels.find(id);
    return channel != impl->mChannels.end() ? &channel->second : nullptr;
}

float SoundSystem::GetRawTime(SoundSystem* system, int32_t id)
{
    Implementation* impl = LiveImplementation(system);
    if (impl == nullptr)
        return 0.0f;
    const auto entry = impl->mPlaybacks.find(id);
    if (entry == impl->mPlaybacks.end() || !entry->second.mpPlayback || !entry->second.mbSinglePlayback ||
        entry->second.mChannels.empty())
        return 0.0f;
    const int32_t channelId = entry->second.mChannels.begin()->second;
    if (impl->mChannels.count(channelId) == 0 || impl->mpImmediateQueue == nullptr)
        return 0.0f;
    return AskTimelinePosition(*impl, channelId);
}
