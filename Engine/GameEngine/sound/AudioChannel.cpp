#include "sound/AudioChannel.h"

#include "core/diag/EngineClock.h"
#include "sound/AudioChannelMap.h"
#include "sound/AudioThreadState.h"

#include <cmath>

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
constexpr float kFadeDurationEpsilon = 1e-6f;
constexpr float kShortestFade = 0.001f;
constexpr float kStartFromBeginningSeconds = 0.1f;

// Fade ids are unique in the process, so that an id never names another channel's fade.
std::atomic<int32_t> gNextFadeId{0};

// Which state each state may move to, one bit per target.
constexpr uint32_t Allow(std::initializer_list<ChannelLifeState> targets)
{
    uint32_t bits = 0;
    for (ChannelLifeState target : targets)
        bits |= 1u << static_cast<uint32_t>(target);
    return bits;
}
constexpr uint32_t kAllowedMoves[] = {
    Allow({ChannelLifeState::WaitingToStart}),
    Allow({ChannelLifeState::Loading, ChannelLifeState::Playing, ChannelLifeState::Stopping,
           ChannelLifeState::Suspended}),
    Allow({ChannelLifeState::WaitingToStart, ChannelLifeState::Stopping}),
    Allow({ChannelLifeState::Stopping}),
    Allow({ChannelLifeState::Stopped}),
    0,
    Allow({ChannelLifeState::WaitingToStart, ChannelLifeState::Stopping}),
};

} // namespace

float ChannelFade::Current() const
{
    if (std::fabs(duration) <= kFadeDurationEpsilon)
        return target;
    return start + (target - start) * elapsed / duration;
}

Channel::Channel(State& state, int32_t audioId, ChannelKind kind, const ChannelParameters& parameters, Symbol key)
    : mParameters(parameters), mAudioId(audioId), mKind(kind), mKey(key), mOwner(state)
{
}

void PtrModifyRefCount(Channel* channel, int delta)
{
    if (channel != nullptr && channel->mRefCount.fetch_add(delta) + delta == 0)
        delete channel;
}

void Channel::SetState(ChannelLifeState next)
{
    if ((kAllowedMoves[static_cast<int32_t>(mState)] & (1u << static_cast<uint32_t>(next))) != 0)
        mState = next;
}

void Channel::Suspend()
{
    SuspendAt(GetPosition());
}

void Channel::SuspendAt(float position)
{
    if (mState < ChannelLifeState::Stopping || mState == ChannelLifeState::Suspended)
    {
        mState = ChannelLifeState::Suspended;
        mParameters.time = position;
    }
    mbSuspended = true;
}

void Channel::SetVolume(float volume)
{
    mParameters.volume = volume;
    ApplyVolume(volume * GetFadeGain());
}

void Channel::SetPaused(bool paused)
{
    mParameters.paused = paused ? 1 : 0;
    mPlayStamp = mTickStamp = GetPerformanceCounter();
    ApplyPaused(paused);
}

int32_t Channel::SetFade(int32_t fadeId, float targetDb, float seconds)
{
    auto it = mFades.find(fadeId);
    if (it == mFades.end())
    {
        fadeId = gNextFadeId.fetch_add(1);
        it = mFades.emplace(fadeId, ChannelFade{}).first;
    }
    ChannelFade& fade = it->second;
    fade.start = fade.Current();
    fade.target = targetDb;
    fade.elapsed = 0.0f;
    fade.duration = seconds > kShortestFade ? seconds : kShortestFade;
    mbFadesMoving = true;
    return fadeId;
}

bool Channel::AdvanceFades(float seconds)
{
    bool moved = false;
    for (auto& [id, fade] : mFades)
    {
        if (fade.elapsed >= fade.duration)
            continue;
        fade.elapsed = fade.elapsed + seconds < fade.duration ? fade.elapsed + seconds : fade.duration;
        moved = true;
    }
    return moved;
}

float Channel::GetFadeGain() const
{
    float sum = 0.0f;
    for (const auto& [id, fade] : mFades)
        sum += fade.Current();
    return std::pow(10.0f, 0.05f * sum);
}

void Channel::MoveFades(float seconds, bool applyVolume)
{
    mbFadesMoving = AdvanceFades(seconds);
    if (mbFadesMoving && applyVolume)
        SetVolume(mParameters.volume);
}

inline void Channel::TickFades(const ChannelPassClock& clock, bool applyVolume)
{
    const float seconds = clock.SecondsSince(mTickStamp);
    // Most channels have no fade in motion: their tick does not walk the fades.
    if (mbFadesMoving)
        MoveFades(seconds, applyVolume);
    Update(seconds);
}

bool Channel::IsActuallyPlaying()
{
    return mState < ChannelLifeState::Stopped && IsPlaying();
}

void Channel::UpdateWaitingToStart(uint64_t now)
{
    const bool shutDown = mOwner.mbShutDownTemporarily;
    const bool looped = mParameters.looped != 0;
    if (mbStopRequested || (shutDown && !looped))
    {
        SetState(ChannelLifeState::Stopping);
        return;
    }
    if (HasFailed())
    {
        if (mParameters.reportPlayed != 0)
            PostChannelPlayed(mOwner, GetChannelId(), false);
        SetState(ChannelLifeState::Stopping);
        return;
    }
    if ((shutDown && looped) || mbSuspended)
    {
        SetState(ChannelLifeState::Suspended);
        return;
    }
    Prepare();
    if (!IsPrepared())
    {
        SetState(ChannelLifeState::Loading);
        return;
    }
    float start = -1.0f;
    if (UsesStartPosition() && mParameters.time > 0.0f)
    {
        if (mParameters.time > mParameters.tolerance)
            start = mParameters.time;
        const float length = GetLength();
        if (length > 0.0f && start > length)
        {
            SetState(ChannelLifeState::Stopping);
            return;
        }
        if (!(length > mParameters.tolerance) || mParameters.time <= kStartFromBeginningSeconds)
        {
            mParameters.time = 0.0f;
            start = 0.0f;
        }
    }
    if (!Start(start))
        return;
    if (mParameters.reportPlayed != 0)
        PostChannelPlayed(mOwner, GetChannelId(), true);
    mPlayStamp = mTickStamp = now;
    SetState(ChannelLifeState::Playing);
}

void Channel::UpdateOtherStates(const ChannelPassClock& clock)
{
    switch (mState)
    {
    case ChannelLifeState::Created:
        SetState(ChannelLifeState::WaitingToStart);
        UpdateWaitingToStart(clock.now);
        break;
    case ChannelLifeState::WaitingToStart: UpdateWaitingToStart(clock.now); break;
    case ChannelLifeState::Loading:
        if (HasFailed())
        {
            SetState(ChannelLifeState::Stopping);
            break;
        }
        PollLoading();
        if (!IsLoading())
            SetState(ChannelLifeState::WaitingToStart);
        break;
    case ChannelLifeState::Playing: UpdatePlaying(clock); break;
    case ChannelLifeState::Stopping:
        TickFades(clock, true);
        if (IsActuallyPlaying())
            break;
        ReleaseResources();
        SetState(ChannelLifeState::Stopped);
        break;
    case ChannelLifeState::Stopped: break;
    case ChannelLifeState::Suspended:
        TickFades(clock, false);
        if (mbStopRequested)
            SetState(ChannelLifeState::Stopping);
        else if (!((mOwner.mbShutDownTemporarily && mParameters.looped != 0) || mbSuspended))
            SetState(ChannelLifeState::WaitingToStart);
        break;
    }
}

ChannelLifeState Channel::RunUpdate(const ChannelPassClock& clock)
{
    // Most channels of a pass are playing: their update goes first, without the dispatch.
    if (mState == ChannelLifeState::Playing)
        UpdatePlaying(clock);
    else
        UpdateOtherStates(clock);
    return mState;
}

} // namespace AudioThread
} // namespace SoundSystemInternal
