#pragma once

// WalkAnimator, as far as look-at needs it until walking lands: the agent's walk animator (object
// data of the agent's node, empty name) keeps the whole-skeleton pose an idle look-at computed, so
// that a dialog-chore look-at measures the host joint's frame from it, and its module defines the
// four "Look-at ..." keys every look-at reads. It reaches the skeleton layer through the look-at
// hooks (skeleton/LookAtWalkAnimatorHooks.h), filled at start-up.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/object/Ptr.h"
#include "meta/MetaFwd.h"
#include "playback/PlaybackController.h"

class Agent;
class PropertySet;
class SkeletonPose;

class WalkAnimator
{
public:
    // Defaults of the look-at keys of the walk-animator module.
    static constexpr bool kLookAtActiveDefault = true;
    static constexpr float kLookAtBufferAngleDefault = 0.0f;
    static constexpr float kLookAtMinBufferAngleDefault = 0.0f;
    static constexpr float kLookAtFadeTimeDefault = 1.0f;

    // Bits of the priority-mode word all walk animators share.
    enum : uint32_t
    {
        ePriorities_Current = 0x1,
        ePriorities_Set = 0x2,
    };
    // The priorities of the two walk controllers, before and after UsePrioritiesVer2.
    static constexpr int32_t kWalkControllerPriorities[2] = {-599, -598};
    static constexpr int32_t kWalkControllerPrioritiesVer2[2] = {-549, -548};

    // Sets both bits of the priority-mode word.
    static void UseCurrentPriorities();
    // The same, and the walk controllers take the second pair of priorities.
    static void UsePrioritiesVer2();
    static uint32_t GetPriorityMode();
    // The priority of walk controller 0 or 1.
    static int32_t GetWalkControllerPriority(int32_t index);
    // Back to the start values (a new run of the engine).
    static void ResetPriorities();

    // The agent's walk animator, or null.
    static WalkAnimator* FindForAgent(const Agent* pAgent);
    // The agent's walk animator, made and attached to its node when it has none (null without a node).
    static WalkAnimator* GetOrCreateForAgent(Agent* pAgent);
    // Adds the four "Look-at ..." keys with their defaults to a module set.
    static void AddLookAtKeys(PropertySet& moduleProps);

    // Keeps the first `boneCount` bone transforms of the pose (SetBlendGraphSkeleton).
    void SetLookAtPose(const SkeletonPose& pose, int32_t boneCount);
    // Drops the kept pose (ClearPoseValid).
    void ClearLookAtPose();
    // The kept pose, or null.
    const std::vector<Transform>* GetLookAtPose() const { return mbLookAtPoseValid ? &mLookAtPose : nullptr; }

    // The controllers of the idle and the forward walk while they play, else null.
    PlaybackController* GetIdleController() const { return mpIdleController.Get(); }
    PlaybackController* GetForwardController() const { return mpForwardController.Get(); }
    // The root velocity of the forward animation (metres a second, in the agent's space).
    const Vector3& GetForwardAnimVelocity() const { return mForwardAnimVelocity; }

    // Where the agent stood at the last update: its motion is measured from there.
    Vector3 mPrevPos;
    Ptr<PlaybackController> mpIdleController;
    Ptr<PlaybackController> mpForwardController;
    Vector3 mForwardAnimVelocity;

private:
    std::vector<Transform> mLookAtPose;
    bool mbLookAtPoseValid = false;
};

// Fills and empties the walking-agent slots of the script host's engine category.
bool InstallWalkingAgentScriptSlots();
void RemoveWalkingAgentScriptSlots();

// Fills and empties the look-at hooks of the skeleton layer (start-up row of movement).
bool InstallWalkAnimatorLookAtHooks();
void RemoveWalkAnimatorLookAtHooks();

constexpr const char* MetaTypeNameOf(MetaTypeTag<WalkAnimator>)
{
    return "WalkAnimator";
}
template <>
MetaClassDescription* GetMetaClassDescription<WalkAnimator>();
