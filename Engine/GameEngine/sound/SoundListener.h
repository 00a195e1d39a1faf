#pragma once

// The listener step of the main-thread sound frame: where the player's ears are (the scene's
// listener agent) and the agent distances are measured from (its player-origin agent), sent to the
// audio thread as "UpdateListener" only when they changed. A move longer than the listener
// interface's glide distance is not jumped but reached over 0.25 s, in steps of at most 0.05 s.

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/object/WeakPtr.h"
#include "sound/SoundSystem.h"

#include <cstdint>

class Scene;
class SoundCommandPosting;

struct SoundListenerPlacement
{
    Vector3 mListenerPosition;
    Quaternion mListenerOrientation;
    bool mbPlayerOriginPresent = false;
    Vector3 mPlayerOriginPosition;
};

struct SoundListenerState
{
    SoundListenerState();

    SoundListenerPlacement mFrom;    // where the running glide started
    SoundListenerPlacement mTarget;  // the placement last read from the scene
    SoundListenerPlacement mCurrent; // the placement sent
    float mRemainingGlide = 0.0f;    // seconds; above 0 while a glide runs
    uint64_t mLastCounter;           // performance counter at the last glide step (or construction)
    // The command buffer refused the last message: the current placement goes with the next frame.
    bool mbUnsent = false;
    // The player-origin agent last seen; held weakly, it does not keep the agent alive.
    WeakPtr<WeakPointerID> mpPlayerOrigin;
};

// "UpdateListener": listener position, orientation at 16, player origin present at 32, player-origin
// position at 36.
inline constexpr uint64_t kUpdateListenerPayloadSize = 48;

// Frame step 12: reads the placement from the bottom scene (none: the last placement stays, a
// running glide still completes) and posts it when it changed or a glide step ran.
void UpdateSoundListener(SoundSystem::Implementation& impl, Scene* bottomScene, SoundCommandPosting& posting);
