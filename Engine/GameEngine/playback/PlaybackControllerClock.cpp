// The clock of playback controllers: play state, time, the per-frame step with looping and end
// detection, the contribution fades, and the frame update over the global list (the only place
// where controllers are deleted).

#include "playback/PlaybackController.h"

#include <cmath>
#include <cstdint>

namespace
{
// Times this large (or not finite) are replaced by 0.
constexpr float kControllerTimeLimit = 1e30f;
// The cross-fade target that means "the outgoing controller's contribution".
constexpr float kCrossFadeSentinelLow = -1.000001f;
constexpr float kCrossFadeSentinelHigh = -0.999999f;

// The eased fade curve: 0.5g + 1.5g^2 - g^3, flat-ish at both ends.
float EaseFade(float g)
{
    return ((1.5f - g) * g + 0.5f) * g;
}

// A frame update running: a nested one (from a callback) must not delete under the outer walk.
bool gControllerWalkRunning = false;
bool gControllerDeletePassWanted = false;
} // namespace

// ---- Play state ---------------------------------------------------------------------------------

void PlaybackController::Play()
{
    if (!IsPlaying())
    {
        mFlags.Set(eController_Active);
        if (mpParent.Get() == nullptr)
        {
            mFlags.Set(eController_Playing);
            for (PlaybackController* child = mpFirstChild.Get(); child != nullptr; child = child->mpNextSibling.Get())
                child->SetEffectiveActive(true, false);
            NotifyContribution(mEffectiveContribution);
        }
        FireRing(mPlayStateCallbacks);
    }
    mFlags.Set(eController_PlayPending);
    mFlags.Clear(eController_Paused);
}

void PlaybackController::Pause()
{
    Play();
    mFlags.Set(eController_Paused);
}

void PlaybackController::Stop()
{
    mFlags.Clear(eController_PlayPending | eController_Paused);
    if (IsPlaying())
        ForceActive(false);
}

void PlaybackController::Complete()
{
    if (IsPlaying())
    {
        mFlags.Clear(eController_Active);
        if (mpParent.Get() == nullptr)
        {
            mFlags.Clear(eController_Playing);
            for (PlaybackController* child = mpFirstChild.Get(); child != nullptr; child = child->mpNextSibling.Get())
                child->SetEffectiveActive(false, false);
            NotifyContribution(0.0f);
        }
        FireRing(mPlayStateCallbacks);
    }
    FireRing(mStoppedCallbacks);
    mFlags.Set(eController_Completed);
}

void PlaybackController::FireEndCallbacks()
{
    FireRing(mEndCallbacks);
}

void PlaybackController::Kill()
{
    FireRing(mEndCallbacks);
    Complete();
}

// ---- Time ---------------------------------------------------------------------------------------

void PlaybackController::SetTime(float time)
{
    if (mLength == 0.0f || std::isnan(mLength))
        mLength = time;
    bool wrap = time < 0.0f;
    if (time > mLength)
    {
        if (mFlags.Test(eController_Looping))
            wrap = true;
        else
            time = mLength;
    }
    if (wrap)
    {
        time = std::fmod(time, mLength);
        if (time < 0.0f)
            time += mLength;
    }
    if (mLength > 0.0f)
    {
        if (time <= 0.0f)
            time = 0.0f;
        else if (time > mLength || std::isnan(time))
            time = mLength;
    }
    StoreTime((std::isfinite(time) && std::fabs(time) < kControllerTimeLimit) ? time : 0.0f);
}

void PlaybackController::Advance(float gameDelta, float realDelta)
{
    if (!mFlags.Test(eController_Active) || mFlags.Test(eController_Paused | eController_ExternallyDriven))
        return;
    if (!(mLength >= kMinPlayableLength))
    {
        FireRing(mEndCallbacks);
        Complete();
        return;
    }
    const float delta = mFlags.Test(eController_TimeSyncDisabled) ? realDelta : gameDelta;
    float time = delta * mTimeScale * SceneFactor() + mEffectiveTime;
    UpdateFade(time, gameDelta);

    // The fade's callbacks may have changed the length and the flags.
    const float length = mLength;
    if (mFlags.Test(eController_TimeSyncDisabled))
        time = 0.0f;
    if (time >= 0.0f && time <= length)
    {
        // Inside a playable length and below the time limit SetTime would keep the time as it is.
        if (time > 0.0f && time < kControllerTimeLimit)
            StoreTime(time);
        else
            SetTime(time);
        return;
    }
    if (mFlags.Test(eController_Looping))
    {
        // A wrap needs a playable length and a time it can count whole lengths of.
        if (!(length >= kMinPlayableLength) || !std::isfinite(time))
        {
            FireRing(mEndCallbacks);
            Complete();
            return;
        }
        double wraps = 0.0;
        if (mTimeScale > 0.0f && time > length)
            wraps = -std::trunc(static_cast<double>(time) / length);
        else if (mTimeScale <= 0.0f && time < 0.0f)
        {
            wraps = std::trunc(-static_cast<double>(time) / length);
            if (time + wraps * length < 0.0)
                wraps += 1.0;
        }
        if (wraps != 0.0)
        {
            time = static_cast<float>(time + wraps * length);
            mFadeStartTime = static_cast<float>(mFadeStartTime + wraps * length);
            const double count = std::fabs(wraps);
            const double room = static_cast<double>(INT32_MAX) - mLoops;
            mLoops += static_cast<int32_t>(count < room ? count : room);
        }
        SetTime(time);
        return;
    }
    if (time > length)
    {
        SetTime(length);
        mFlags.Set(eController_EndReached);
        if (mFlags.Test(eController_EndPause))
            mFlags.Set(eController_Paused);
        return;
    }
    SetTime(0.0f);
    mFlags.Set(eController_EndReached);
}

// ---- Fades --------------------------------------------------------------------------------------

void PlaybackController::StartFade(float duration, float from, float to, int32_t mode)
{
    mFadeFrom = from;
    mFadeTo = to;
    mFadeStartTime = mEffectiveTime;
    mFadeClock = mEffectiveTime;
    mFadeDuration = duration;
    mFadeMode = mode;
    SetContribution(from);
    mFlags.Set(eController_Fading);
}

void PlaybackController::FadeIn(float duration, int32_t mode)
{
    if (duration > 0.0f)
    {
        mFlags.Clear(eController_FadingOut | eController_Fading | eController_PauseAtFadeEnd);
        mFlags.Set(eController_FadingIn);
        const float target = mEffectiveContribution;
        if (target != 0.0f)
            StartFade(duration, 0.0f, target, mode);
        else
        {
            SetContribution(0.0f);
            mFlags.Clear(kFadeBits);
        }
    }
    Play();
}

void PlaybackController::FadeOut(float duration, int32_t mode)
{
    const float contribution = mEffectiveContribution;
    if (contribution > 0.0f && duration > 0.0f)
    {
        mFlags.Clear(eController_FadingIn | eController_Fading | eController_PauseAtFadeEnd);
        mFlags.Set(eController_FadingOut);
        StartFade(duration, contribution, 0.0f, mode);
        return;
    }
    Stop();
    Complete();
}

void PlaybackController::FadeTo(float duration, float from, float to, bool pauseAtEnd, int32_t mode)
{
    if (from != to && duration > 0.0f)
    {
        StartFade(duration, from, to, mode);
        if (pauseAtEnd)
            mFlags.Set(eController_PauseAtFadeEnd);
        return;
    }
    SetContribution(to);
    mFlags.Clear(kFadeBits);
    if (pauseAtEnd)
        Pause();
}

void PlaybackController::CrossFade(Ptr<PlaybackController> outgoing, Ptr<PlaybackController> incoming, float duration,
                                   float target, int32_t mode)
{
    if (target >= kCrossFadeSentinelLow && target <= kCrossFadeSentinelHigh)
        target = outgoing ? outgoing->mEffectiveContribution : 1.0f;
    if (outgoing)
        outgoing->FadeOut(duration, mode);
    if (incoming)
        incoming->FadeTo(duration, incoming->mEffectiveContribution, target, mode != 0, 0);
}

void PlaybackController::UpdateFade(float newTime, float gameDelta)
{
    if (!mFlags.Test(eController_Fading))
        return;
    const bool rising = mFadeTo > mFadeFrom;
    float value = 0.0f;
    if (mFadeMode == 1 || mFadeMode == 2)
    {
        mFadeClock += gameDelta;
        const float x = mFadeMode == 1 ? newTime : mFadeClock;
        float g = (x - mFadeStartTime) / mFadeDuration;
        if (std::isnan(g) || g < 0.0f)
            g = 0.0f;
        else if (g > 1.0f)
            g = 1.0f;
        value = mFadeFrom + (mFadeTo - mFadeFrom) * EaseFade(g);
    }
    else if (mFadeMode == 0)
        value = (mFadeTo - mFadeFrom) / mFadeDuration * gameDelta + mEffectiveContribution;
    if (!(value >= 0.0f))
        value = 0.0f;
    if (value > 1.0f)
        value = 1.0f;
    SetContribution(value);

    if (rising)
    {
        if (mFadeTo > mEffectiveContribution)
            return;
        mFlags.Clear(eController_FadingIn | eController_FadingOut | eController_Fading);
        SetContribution(mFadeTo);
        if (mFlags.Test(eController_PauseAtFadeEnd))
        {
            mFlags.Clear(eController_PauseAtFadeEnd);
            Pause();
        }
    }
    else
    {
        if (mFadeTo < mEffectiveContribution)
            return;
        SetContribution(mFadeTo);
        mFlags.Clear(eController_Fading);
        if (mFlags.Test(eController_FadingOut))
        {
            mFlags.Clear(eController_FadingOut);
            mFlags.Set(eController_EndReached);
        }
        else if (mFlags.Test(eController_PauseAtFadeEnd))
            Pause();
        mFlags.Clear(eController_PauseAtFadeEnd);
    }
    FireRing(mFadeDoneCallbacks);
    mFadeStartTime = 0.0f;
    mFadeClock = 0.0f;
    mFadeDuration = 0.0f;
    mFadeFrom = 0.0f;
    mFadeTo = 0.0f;
}

// ---- The frame update ---------------------------------------------------------------------------

// Only the frame update's pass calls it, once per controller: kept inline there.
inline void PlaybackController::ProcessFrame(float gameDelta, float realDelta)
{
    const float delta = mFlags.Test(eController_TimeSyncDisabled) ? realDelta : gameDelta;
    if (!(delta > 0.0f))
        return;
    if (mFlags.Test(eController_PlayPending))
    {
        mFlags.Clear(eController_PlayPending);
        return;
    }
    if (mFlags.Test(eController_EndReached))
    {
        FireRing(mEndCallbacks);
        mFlags.Clear(eController_EndReached);
        if (mFlags.Test(eController_Paused))
            mFlags.Set(eController_Completed);
        else
            Complete();
        return;
    }
    // Advance's own first test, made here so that an idle controller costs no call.
    if (mFlags.Test(eController_Active) && !mFlags.Test(eController_Paused | eController_ExternallyDriven))
        Advance(gameDelta, realDelta);
}

int PlaybackController::RunPass(bool process, float gameDelta, float realDelta)
{
    int deleted = 0;
    PlaybackController* controller = GetFirstController();
    while (controller != nullptr)
    {
        if (process)
            controller->ProcessFrame(gameDelta, realDelta);
        // Released while whole first: its script object may still stop and complete it, and may
        // hold it again. The next link is read after every callback of this controller has run.
        const bool goes = controller->mRefCount.load() == 0 && controller->ReleaseBeforeDelete();
        PlaybackController* next = NextController(controller);
        if (goes)
        {
            delete controller;
            ++deleted;
        }
        controller = next;
    }
    return deleted;
}

void PlaybackController::UpdateAll(float gameDelta, float realDelta)
{
    if (gControllerWalkRunning)
    {
        // Called back from inside a walk: deleting now could free the walk's position. The outer
        // walk runs the deletion passes instead.
        gControllerDeletePassWanted = true;
        return;
    }
    gControllerWalkRunning = true;
    gControllerDeletePassWanted = false;
    int deleted = RunPass(true, gameDelta, realDelta);
    while (deleted > 0 || gControllerDeletePassWanted)
    {
        gControllerDeletePassWanted = false;
        deleted = RunPass(false, 0.0f, 0.0f);
    }
    gControllerWalkRunning = false;
}

void PlaybackController::FlushDeleted()
{
    UpdateAll(0.0f, 0.0f);
}

void PlaybackController::KillAll()
{
    // Controllers the callbacks create are appended and reached too; a frame update called back
    // from here deletes nothing until the walk is over.
    const bool nested = gControllerWalkRunning;
    gControllerWalkRunning = true;
    for (PlaybackController* controller = GetFirstController(); controller != nullptr;
         controller = NextController(controller))
        controller->Kill();
    gControllerWalkRunning = nested;
    UpdateAll(0.0f, 0.0f);
}
