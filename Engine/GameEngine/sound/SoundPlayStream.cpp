// SoundSystem::PlayStream: a caller's PCM stream on a channel of its own, started paused under a new
// looping controller that the caller plays, pauses and stops.

#include "playback/PlaybackController.h"
#include "sound/SoundChannelMessages.h"
#include "sound/SoundCommandPosting.h"
#include "sound/SoundPlayParameters.h"
#include "sound/SoundStreamDescription.h"
#include "sound/SoundSystemImplementation.h"

using SoundSystemInternal::MainThread::ChannelState;
using SoundSystemInternal::MainThread::PlaybackScheduler;

namespace
{
// The stream's controller runs this long, looping: it only carries play, pause and stop.
constexpr float kStreamControllerLength = 1.23f;

void ReleaseUnplayedStream(const SoundStreamDescription& stream)
{
    if (stream.release != nullptr)
        stream.release(stream.releaseContext);
}
} // namespace

PlaybackScheduler* SoundSystem::Implementation::PlayStream(const SoundStreamDescription& stream)
{
    Ptr<PlaybackController> controller = PlaybackController::New();
    if (!controller)
        return nullptr;
    const int32_t entryId = mNextChannelId++;
    PlaybackScheduler& entry = mPlaybacks.try_emplace(entryId).first->second;
    entry.mId = entryId;
    entry.mbSinglePlayback = true;
    Ptr<ChannelPlayback> playback(new ChannelPlayback);
    playback->mpController = controller;
    playback->mpParentController = controller;
    entry.mpPlayback = playback;

    // Kept alive: the stream has no sound resource whose absence would stop it.
    const int32_t channelId = mNextChannelId++;
    ChannelState& channel = mChannels[channelId];
    channel.mId = channelId;
    channel.mbKeepAlive = true;
    channel.mbPaused = true;
    channel.mpPlayback = playback;
    entry.mChannels[0] = channelId;

    controller->SetLength(kStreamControllerLength);
    controller->mFlags.Set(PlaybackController::eController_Looping);
    controller->Play();
    controller->Pause();

    // Announced at once, ahead of the next frame's messages about it.
    SoundCommandPosting posting(mpCommandQueue->GetWriteBuffer());
    if (!PostPlayStream(posting, channel, stream))
    {
        mChannels.erase(channelId);
        mPlaybacks.erase(entryId);
        return nullptr;
    }
    entry.WatchController(*this);
    return &entry;
}

SoundPlayResult SoundSystem::PlayStream(SoundSystem* system, const SoundStreamDescription& stream)
{
    SoundPlayResult result;
    Implementation* impl = system != nullptr ? system->GetImplementation() : nullptr;
    PlaybackScheduler* entry = impl != nullptr && !impl->mbDisabled ? impl->PlayStream(stream) : nullptr;
    if (entry == nullptr)
    {
        // No channel will ever call it: the caller's data is let go now, as it would be at the end.
        ReleaseUnplayedStream(stream);
        return result;
    }
    result.mpController = entry->mpPlayback->mpController;
    result.mChannelId = entry->mId;
    AttachChannelID(result.mpController.Get(), result.mChannelId);
    return result;
}
