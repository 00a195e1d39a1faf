#include "sound/SoundPlaybackScheduler.h"

#include "core/object/FunctionBase.h"
#include "playback/PlaybackController.h"
#include "sound/SoundSystemImplementation.h"

#include <map>
#include <utility>
#include <vector>

namespace SoundSystemInternal
{
namespace MainThread
{
namespace
{
// A range starts once the parent's time is this far into it.
constexpr float kRangeStartLead = 0.001f;
// A scene running this slowly or slower holds its chores' sounds where they are.
constexpr float kFrozenTimeScale = 0.01f;

bool IsChannelKnown(const SoundSystem::Implementation& system, int32_t id)
{
    return system.mChannels.find(id) != system.mChannels.end();
}
} // namespace

void PlaybackScheduler::Update(SoundSystem::Implementation& system)
{
    ChannelPlayback* playback = mpPlayback.Get();
    if (playback == nullptr)
        return;
    PlaybackController* own = playback->mpController.Get();
    if (own != nullptr && !own->mFlags.Test(PlaybackController::eController_Playing))
        return;
    const bool paused = own != nullptr && own->GetRoot()->IsPaused();

    if (mbSinglePlayback)
    {
        if (mChannels.empty())
            mChannels[0] = system.CreateChannelForPlayback(playback)->mId;
        return;
    }

    PlaybackController* parent = playback->mpParentController.Get();
    if (parent == nullptr || parent->SceneFactor() <= kFrozenTimeScale)
        return;
    const float time = parent->mEffectiveTime;
    const float contribution = parent->mEffectiveContribution;
    for (int32_t index = 0; index < static_cast<int32_t>(mRanges.size()); ++index)
    {
        const PlaybackRange& range = mRanges[static_cast<size_t>(index)];
        const auto recorded = mChannels.find(index);
        if (time - kRangeStartLead >= range.mStart && time < range.mEnd && contribution > 0.0f)
        {
            if (recorded == mChannels.end())
                mChannels[index] = system.CreateChannelForPlayback(playback)->mId;
            continue;
        }
        if (recorded == mChannels.end())
            continue;
        const auto channel = system.mChannels.find(recorded->second);
        if (channel == system.mChannels.end())
        {
            mChannels.erase(recorded);
            continue;
        }
        if (time < range.mStart || paused || (mbStopAtRangeEnd && time > range.mEnd))
        {
            channel->second.RequestStop();
            mChannels.erase(recorded);
        }
    }
}

void PlaybackScheduler::Stop(SoundSystem::Implementation& system, PlaybackController* controller)
{
    for (const auto& [index, id] : mChannels)
    {
        const auto channel = system.mChannels.find(id);
        if (channel != system.mChannels.end())
            channel->second.DetachPlayback();
    }
    mRanges.clear();
    for (const auto& [index, id] : mChannels)
        system.StopWithCoda(id);
    if (!mpStopController)
        mChannels.clear();
    mpPlayback = nullptr;
    if (controller != nullptr)
        controller->GetStoppedCallbacks().RemoveCallbacksOfObject(this);
}

void PlaybackScheduler::OnControllerStopped(PlaybackController* controller)
{
    if (mpSystem != nullptr)
        Stop(*mpSystem, controller);
}

void PlaybackScheduler::WatchController(SoundSystem::Implementation& system)
{
    mpSystem = &system;
    PlaybackController* controller = mpPlayback ? mpPlayback->mpController.Get() : nullptr;
    if (controller == nullptr)
        return;
    if (auto* delegate =
            NewMethodDelegate<PlaybackScheduler, PlaybackController*>(this, &PlaybackScheduler::OnControllerStopped))
        if (!controller->GetStoppedCallbacks().AddCallback(delegate))
            delete delegate;
}

bool PlaybackScheduler::IsFinished(const SoundSystem::Implementation& system) const
{
    if (mpPlayback)
        return false;
    for (const auto& [index, id] : mChannels)
        if (IsChannelKnown(system, id))
            return false;
    return true;
}

PlaybackScheduler::~PlaybackScheduler()
{
    if (mpPlayback && mpPlayback->mpController)
        mpPlayback->mpController->GetStoppedCallbacks().RemoveCallbacksOfObject(this);
}

} // namespace MainThread
} // namespace SoundSystemInternal

namespace
{
using HeldReferences = std::map<const PlaybackController*, int32_t>;

// Counts, for the controllers already in the map, the references the system's entries hold on them:
// their playbacks' own and parent controllers, the tracks' contributions, the controllers a stop
// came from.
void CountReferencesHeldBySystem(const SoundSystem::Implementation& system, HeldReferences& held)
{
    const auto count = [&held](const PlaybackController* controller) {
        const auto found = held.find(controller);
        if (found != held.end())
            ++found->second;
    };
    const auto countTrack = [&count](const ParameterTrack& track) {
        for (const ParameterTrack::Contribution& contribution : track.mContributions)
            count(contribution.mpController.Get());
    };
    for (const auto& [id, entry] : system.mPlaybacks)
    {
        count(entry.mpStopController.Get());
        const ChannelPlayback* playback = entry.mpPlayback.Get();
        if (playback == nullptr)
            continue;
        count(playback->mpController.Get());
        count(playback->mpParentController.Get());
        for (const ParameterTrack& track : playback->mTracks)
            countTrack(track);
        for (const ParameterTrack& track : playback->mEventParameterTracks)
            countTrack(track);
    }
}

// A sound controller that is stopped (not completed, so its stopped callbacks never ran) and held by
// nobody but the sound system can never play again, and the system's own references keep it from
// being destroyed, which is what would stop its sound: its entries stop as that destruction would.
void StopAbandonedPlaybacks(SoundSystem::Implementation& system)
{
    std::vector<std::pair<int32_t, const PlaybackController*>> stopped;
    for (const auto& [id, entry] : system.mPlaybacks)
    {
        const PlaybackController* own = entry.mpPlayback ? entry.mpPlayback->mpController.Get() : nullptr;
        if (own != nullptr &&
            !own->mFlags.Test(PlaybackController::eController_Playing | PlaybackController::eController_PlayPending))
            stopped.emplace_back(id, own);
    }
    if (stopped.empty())
        return;
    HeldReferences held;
    for (const auto& [id, controller] : stopped)
        held.emplace(controller, 0);
    CountReferencesHeldBySystem(system, held);
    for (const auto& [id, controller] : stopped)
        if (controller->GetRefCount() <= held[controller])
            system.StopWithCoda(id);
}
} // namespace

void UpdatePlaybackSchedulers(SoundSystem::Implementation& system)
{
    StopAbandonedPlaybacks(system);
    for (auto entry = system.mPlaybacks.begin(); entry != system.mPlaybacks.end();)
    {
        entry->second.Update(system);
        if (entry->second.IsFinished(system))
            entry = system.mPlaybacks.erase(entry);
        else
            ++entry;
    }
}
