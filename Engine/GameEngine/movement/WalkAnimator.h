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
#include "meta/MetaFwd.h"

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

private:
    std::vector<Transform> mLookAtPose;
    bool mbLookAtPoseValid = false;
};

// Fills and empties the look-at hooks of the skeleton layer (start-up row of movement).
bool InstallWalkAnimatorLookAtHooks();
void RemoveWalkAnimatorLookAtHooks();

constexpr const char* MetaTypeNameOf(MetaTypeTag<WalkAnimator>)
{
    return "WalkAnimator";
}
template <>
MetaClassDescription* GetMetaClassDescription<WalkAnimator>();
