#pragma once

// What a direct play call (a script's AudioPlay, a module) asks of SoundSystem::Play besides the
// sound: who plays it and how the controller it gives back starts.

#include "core/math/Vector3.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"

#include <cstdint>

class PlaybackController;
class Scene;
class WeakPointerID;

// Any of them may be null. The agent and the scene travel as what the sound layer can hold of them:
// the agent's weak-pointer base, the scene with its weak-pointer base (both filled by the caller, which
// knows the scene's type).
struct PlaybackTarget
{
    WeakPointerID* mpAgent = nullptr;
    Scene* mpScene = nullptr;
    WeakPointerID* mpSceneID = nullptr;
    Ptr<PlaybackController> mpController;
};

struct SoundPlayParameters
{
    PlaybackTarget mTarget;
    // Empty: the default bus.
    Symbol mBus;
    Vector3 mPosition;
    // Set on the controller only below 1.0.
    float mContribution = 1.0f;
    // Seconds; used when the sound starts at once.
    float mFadeInTime = 0.0f;
    // ORed into the controller's flags.
    uint32_t mControllerFlags = 0;
    bool mbLoop = false;
    bool mb3D = false;
    bool mbStart = true;
    bool mbPositionGiven = false;
};

// The controller that drives the sound and the channel id naming it (-1 for none).
struct SoundPlayResult
{
    Ptr<PlaybackController> mpController;
    int32_t mChannelId = -1;
};
