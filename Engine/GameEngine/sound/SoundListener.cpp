#include "sound/SoundListener.h"

#include "core/diag/EngineClock.h"
#include "sound/SoundCommandPosting.h"
#include "sound/SoundSceneHooks.h"
#include "sound/SoundSystemImplementation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Squared moves up to this (0.01 units) and turns up to kTurnThreshold per component are not sent.
constexpr float kMoveThresholdSquared = 0.0001f;
constexpr float kTurnThreshold = 0.001f;
constexpr float kGlideSeconds = 0.25f;
constexpr float kGlideStepSeconds = 0.05f;
// Five float steps of 0.05 s leave about 7e-9 s of a 0.25 s glide; a rest this small ends it rather
// than costing a sixth frame that sends the same placement again.
constexpr float kGlideRestSeconds = 0.000001f;

bool Turned(const Quaternion& a, const Quaternion& b)
{
    return std::fabs(a.x - b.x) > kTurnThreshold || std::fabs(a.y - b.y) > kTurnThreshold ||
           std::fabs(a.z - b.z) > kTurnThreshold || std::fabs(a.w - b.w) > kTurnThreshold;
}

Vector3 Blend(const Vector3& from, const Vector3& to, float m)
{
    return from + (to - from) * m;
}

// Reads the scene's player origin and listener into the target placement; true when something
// changed, and `glide` set when a move was longer than the glide distance.
bool ReadScenePlacement(SoundListenerState& state, Scene* scene, bool& glide)
{
    const SoundSceneLayerHooks& queries = GetSoundSceneHooks().scene;
    const float distance = queries.getListenerGlideDistance != nullptr ? queries.getListenerGlideDistance(scene) : 0.0f;
    const float glideSquared = distance * distance;
    bool change = false;

    Vector3 originPosition;
    WeakPointerID* origin =
        queries.getPlayerOrigin != nullptr ? queries.getPlayerOrigin(scene, originPosition) : nullptr;
    if (state.mpPlayerOrigin.Get() != origin)
    {
        state.mpPlayerOrigin = origin;
        change = true;
    }
    const bool present = origin != nullptr;
    if (present != state.mTarget.mbPlayerOriginPresent)
    {
        state.mTarget.mbPlayerOriginPresent = present;
        state.mCurrent.mbPlayerOriginPresent = present;
        change = true;
    }
    if (present)
    {
        const float moved = (originPosition - state.mTarget.mPlayerOriginPosition).LengthSquared();
        if (moved > kMoveThresholdSquared)
        {
            state.mTarget.mPlayerOriginPosition = originPosition;
            change = true;
            if (distance > 0.0f && moved > glideSquared)
                glide = true;
            else
                state.mFrom.mPlayerOriginPosition = state.mCurrent.mPlayerOriginPosition = originPosition;
        }
    }

    Vector3 position;
    Quaternion orientation;
    if (queries.getListenerPlacement != nullptr && queries.getListenerPlacement(scene, position, orientation))
    {
        const float moved = (position - state.mTarget.mListenerPosition).LengthSquared();
        if (moved > kMoveThresholdSquared || Turned(orientation, state.mTarget.mListenerOrientation))
        {
            state.mTarget.mListenerPosition = position;
            state.mTarget.mListenerOrientation = orientation;
            change = true;
            if (distance > 0.0f && moved > glideSquared)
            {
                glide = true;
            }
            else
            {
                state.mFrom.mListenerPosition = state.mCurrent.mListenerPosition = position;
                state.mFrom.mListenerOrientation = state.mCurrent.mListenerOrientation = orientation;
            }
        }
    }
    return change;
}

// One step of the running glide: at most 0.05 s of the time since the last step.
void StepGlide(SoundListenerState& state)
{
    const uint64_t counter = GetPerformanceCounter();
    const uint64_t ticks = counter > state.mLastCounter ? counter - state.mLastCounter : 0;
    state.mLastCounter = counter;
    const float elapsed = static_cast<float>(static_cast<double>(ticks) * GetSecondsPerCycle());
    state.mRemainingGlide -= std::min(elapsed, kGlideStepSeconds);
    if (state.mRemainingGlide < kGlideRestSeconds)
        state.mRemainingGlide = 0.0f;
    const float m = 1.0f - 4.0f * state.mRemainingGlide;
    const SoundListenerPlacement& from = state.mFrom;
    const SoundListenerPlacement& to = state.mTarget;
    state.mCurrent.mListenerPosition = Blend(from.mListenerPosition, to.mListenerPosition, m);
    state.mCurrent.mPlayerOriginPosition = Blend(from.mPlayerOriginPosition, to.mPlayerOriginPosition, m);
    Slerp(state.mCurrent.mListenerOrientation, from.mListenerOrientation, to.mListenerOrientation, m);
}

bool PostPlacement(const SoundListenerPlacement& placement, SoundCommandPosting& posting)
{
    uint8_t payload[kUpdateListenerPayloadSize] = {};
    std::memcpy(payload, &placement.mListenerPosition, sizeof(Vector3));
    std::memcpy(payload + 16, &placement.mListenerOrientation, sizeof(Quaternion));
    payload[32] = placement.mbPlayerOriginPresent ? 1 : 0;
    std::memcpy(payload + 36, &placement.mPlayerOriginPosition, sizeof(Vector3));
    static const Symbol kUpdateListener("UpdateListener");
    return posting.Post(kUpdateListener, payload, sizeof(payload));
}
} // namespace

SoundListenerState::SoundListenerState() : mLastCounter(GetPerformanceCounter()) {}

void UpdateSoundListener(SoundSystem::Implementation& impl, Scene* bottomScene, SoundCommandPosting& posting)
{
    SoundListenerState& state = impl.mListener;
    bool glide = false;
    const bool change = bottomScene != nullptr && ReadScenePlacement(state, bottomScene, glide);
    if (glide)
    {
        state.mFrom = state.mCurrent;
        state.mRemainingGlide = kGlideSeconds;
    }
    const bool stepped = state.mRemainingGlide > 0.0f;
    if (stepped)
        StepGlide(state);
    if (stepped || change || state.mbUnsent)
        state.mbUnsent = !PostPlacement(state.mCurrent, posting);
}
