#pragma once

// A channel on the audio thread: one playing sound request. It holds the request's parameters,
// runs a seven-state life (created, waiting to start, loading, playing, stopping, stopped,
// suspended) once per pass and drives its FMOD objects through the virtual operations that each
// kind of channel provides. The base class keeps the life cycle, the fades (volume offsets in
// decibels) and the shared parameters. Audio thread only.

#include "core/math/Vector3.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "sound/AudioChannelParameters.h"

#include <atomic>
#include <cstdint>
#include <map>

namespace SoundSystemInternal
{
namespace AudioThread
{

class State;
class LowLevelChannel;

enum class ChannelKind : int32_t
{
    LowLevel = 1, // also the stream channel
    Event = 2,
    Snapshot = 3,
    Dialog = 4,
    Ambience = 5,
};

enum class ChannelLifeState : int32_t
{
    Created = 0,
    WaitingToStart = 1,
    Loading = 2,
    Playing = 3,
    Stopping = 4,
    Stopped = 5,
    Suspended = 6,
};

// A volume offset in decibels moving from start to target over duration seconds.
struct ChannelFade
{
    float start = 0.0f;
    float target = 0.0f;
    float duration = 0.0f;
    float elapsed = 0.0f;

    float Current() const;
};

// The moment a pass updates its channels at: one clock reading shared by every channel of the pass.
struct ChannelPassClock
{
    uint64_t now = 0;
    double secondsPerCycle = 0.0;

    // Seconds from `stamp` to now, moving the stamp to now.
    float SecondsSince(uint64_t& stamp) const
    {
        const double seconds = now > stamp ? static_cast<double>(now - stamp) * secondsPerCycle : 0.0;
        stamp = now;
        return static_cast<float>(seconds);
    }
};

class alignas(64) Channel
{
public:
    Channel(State& state, int32_t audioId, ChannelKind kind, const ChannelParameters& parameters, Symbol key);
    virtual ~Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    virtual void Stop(bool) {}
    virtual float GetPosition() { return 0.0f; }
    virtual float GetLength() { return 0.0f; }
    virtual float GetAudibility() = 0;
    virtual bool IsLooped() { return false; }
    virtual bool UsesStartPosition() { return true; }
    virtual bool IsEventMissing() { return false; }
    // A new channel of the same kind from this one's request, under a new audio-thread id; the
    // caller registers it.
    virtual Ptr<Channel> Recreate() = 0;
    virtual void Suspend();
    virtual void Resume() { mbSuspended = false; }
    virtual bool HasFailed() { return true; }
    virtual void Prepare() {}
    virtual bool IsPrepared() { return true; }
    // Start seconds, -1 for none; false: try again next pass.
    virtual bool Start(float) { return true; }
    virtual void PollLoading() {}
    virtual bool IsLoading() { return mbSuspended; }
    virtual void ReleaseResources() {}
    virtual bool IgnoresPlayerOrigin() { return false; }
    virtual void Update(float) {}
    virtual void Set3DPosition(const Vector3&) {}
    virtual void ApplyVolume(float) {}
    virtual void ApplyPaused(bool) {}
    virtual void SetEventParameter(Symbol, float) {}
    virtual void Seek(float) {}
    virtual bool IsPlaying() { return false; }
    // The low-level channel behind this one, for the messages only low-level channels take; null
    // for every other kind (a stream channel too, whose fields differ).
    virtual LowLevelChannel* AsLowLevel() { return nullptr; }

    int32_t GetChannelId() const { return mParameters.id; }
    int32_t GetAudioId() const { return mAudioId; }
    ChannelKind GetKind() const { return mKind; }
    ChannelLifeState GetState() const { return mState; }
    Symbol GetKey() const { return mKey; }
    const ChannelParameters& GetParameters() const { return mParameters; }
    bool IsStopRequested() const { return mbStopRequested; }
    void RequestStop() { mbStopRequested = true; }
    bool IsSuspended() const { return mbSuspended; }

    void SetVolume(float volume);
    void SetPaused(bool paused);
    bool IsPaused() const { return mParameters.paused != 0; }
    void SetTime(float seconds) { mParameters.time = seconds; }
    void SetTolerance(float seconds) { mParameters.tolerance = seconds; }
    void SetStoredPosition(const Vector3& position) { mParameters.SetPosition(position); }
    // Moves a fade to `targetDb` over `seconds`; an unknown id starts a new fade (from 0 dB) under a
    // new id, which is returned.
    int32_t SetFade(int32_t fadeId, float targetDb, float seconds);
    // True when a fade moved.
    bool AdvanceFades(float seconds);
    float GetFadeGain() const;
    const std::map<int32_t, ChannelFade>& GetFades() const { return mFades; }

    // One pass of the life cycle, at the pass's moment; the state it leaves the channel in.
    ChannelLifeState RunUpdate(const ChannelPassClock& clock);
    // Starts fetching the two cache lines a pass reads of this channel (the first, and the one of
    // the play stamp and the owner, where a derived class's first members follow), so that the walk
    // can ask for the next channels while it updates this one.
    void PrefetchForPass() const
    {
        __builtin_prefetch(this, 1);
        __builtin_prefetch(&mPlayStamp, 1);
    }

protected:
    // The playing state's update (the common case of every pass). A kind whose class is final
    // overrides it with UpdatePlayingAs<that class>: the operations the update asks (Update,
    // IsPlaying, IsLooped) are then called directly, one dispatch per channel and pass instead of
    // one per operation.
    virtual void UpdatePlaying(const ChannelPassClock& clock) { UpdatePlayingAs<Channel>(clock); }
    template <class Kind>
    void UpdatePlayingAs(const ChannelPassClock& clock);

    // The only way the life state changes: a move the cycle does not allow is ignored.
    void SetState(ChannelLifeState next);
    // The base suspension with the position to resume from (taken before the FMOD objects went).
    void SuspendAt(float position);

private:
    void UpdateOtherStates(const ChannelPassClock& clock);
    void UpdateWaitingToStart(uint64_t now);
    // The fade tick of the playing, stopping and suspended states: the fades and the channel's own
    // update move on by the seconds since the last tick.
    [[gnu::always_inline]] void TickFades(const ChannelPassClock& clock, bool applyVolume);
    void MoveFades(float seconds, bool applyVolume);
    bool IsActuallyPlaying();

    // The members are laid out for the pass, which visits every channel: what a playing channel's
    // update reads comes first, in the object's first cache line together with the parameters'
    // paused and looped flags; the play stamp and the owner come last, beside the first members of
    // the derived class (a low-level channel's FMOD channel).
    ChannelLifeState mState = ChannelLifeState::Created;
    bool mbStopRequested = false;
    bool mbSuspended = false;
    // A fade has not reached its target yet: the tick advances the fades.
    bool mbFadesMoving = false;
    uint64_t mTickStamp = 0;

protected:
    ChannelParameters mParameters;

private:
    int32_t mAudioId = 0;
    ChannelKind mKind = ChannelKind::LowLevel;
    Symbol mKey;
    std::map<int32_t, ChannelFade> mFades;

public:
    std::atomic<int32_t> mRefCount{0};

private:
    uint64_t mPlayStamp = 0;

protected:
    State& mOwner;
};

template <class Kind>
void Channel::UpdatePlayingAs(const ChannelPassClock& clock)
{
    Kind& self = static_cast<Kind&>(*this);
    const float seconds = clock.SecondsSince(mTickStamp);
    // Most channels have no fade in motion: their tick does not walk the fades.
    if (mbFadesMoving)
        MoveFades(seconds, true);
    self.Update(seconds);
    const bool playing = mState < ChannelLifeState::Stopped && self.IsPlaying();
    // The cheap tests first: a looped event channel asks FMOD whether it is one-shot.
    if (playing && !IsPaused() && !self.IsLooped())
        mParameters.time += clock.SecondsSince(mPlayStamp);
    if (mbStopRequested || !playing)
        SetState(ChannelLifeState::Stopping);
}

void PtrModifyRefCount(Channel* channel, int delta);

} // namespace AudioThread
} // namespace SoundSystemInternal
