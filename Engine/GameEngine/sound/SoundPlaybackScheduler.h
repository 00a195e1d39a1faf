#pragma once

// A playback scheduler entry: what stands behind a channel id that a play call gave out. It owns the
// playback built from the request and starts channels for it as the sound's timeline requires: one
// channel for the whole playback, or one per time range of the parent controller's time (a chore's
// blocks). Its frame update runs when it is made and then every sound frame; its stop handler runs
// when the sound's own controller stops, or for StopWithCoda.

#include "core/object/Ptr.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundSystem.h"

#include <cstdint>
#include <map>
#include <vector>

class PlaybackController;

namespace SoundSystemInternal
{
namespace MainThread
{

// Seconds of the parent controller's time.
struct PlaybackRange
{
    float mStart = 0.0f;
    float mEnd = 0.0f;
};

class PlaybackScheduler
{
public:
    PlaybackScheduler() = default;
    // Leaves the stopped callbacks of the controller it still watches.
    ~PlaybackScheduler();
    PlaybackScheduler(const PlaybackScheduler&) = delete;
    PlaybackScheduler& operator=(const PlaybackScheduler&) = delete;

    // Starts or stops the entry's channels for the frame.
    void Update(SoundSystem::Implementation& system);
    // Detaches and stops every recorded channel and drops the playback; with a controller, the
    // entry's delegate leaves that controller's stopped callbacks.
    void Stop(SoundSystem::Implementation& system, PlaybackController* controller);
    // The delegate on the sound controller's stopped callbacks.
    void OnControllerStopped(PlaybackController* controller);
    // Puts that delegate on the stopped callbacks of the playback's sound controller, if any; the
    // delegate stops the entry in the system that holds it.
    void WatchController(SoundSystem::Implementation& system);
    // No playback any more and none of its channels alive: the entry can go.
    bool IsFinished(const SoundSystem::Implementation& system) const;

    int32_t mId = -1;
    Ptr<ChannelPlayback> mpPlayback;
    bool mbSinglePlayback = true;
    bool mbStopAtRangeEnd = false;
    std::vector<PlaybackRange> mRanges;
    // Range index (0 in single playback) to the id of the channel playing it.
    std::map<int32_t, int32_t> mChannels;
    // Set by StopWithCoda: the controller the stop came from.
    Ptr<PlaybackController> mpStopController;
    // The system whose playback map holds the entry (set by WatchController).
    SoundSystem::Implementation* mpSystem = nullptr;
};

} // namespace MainThread
} // namespace SoundSystemInternal

// The frame step of the playback scheduler: every entry's update, then the removal of the finished
// entries (the sound frame's hook).
void UpdatePlaybackSchedulers(SoundSystem::Implementation& system);
