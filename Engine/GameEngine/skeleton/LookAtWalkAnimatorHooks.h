#pragma once

// What a procedural look-at asks of the agent's walk animator (walking, above this layer): an idle
// look-at leaves its whole-skeleton pose with the walk animator, and a dialog-chore look-at measures
// the host joint's frame from that pose. Filled by the walk animator's owner when it starts, emptied
// when it stops; an empty slot behaves as an agent without a walk animator.
//
// Main thread only (look-at values compute during animation mixing).

#include <cstdint>

#include "core/math/Transform.h"

class Agent;
class SkeletonPose;

struct LookAtWalkAnimatorHooks
{
    // Whether the agent has a walk animator. Empty: false.
    bool (*hasWalkAnimator)(Agent* agent) = nullptr;
    // WalkAnimator::SetLookAtPose: the walk animator keeps the first `boneCount` bone transforms
    // of the pose. Empty: nothing.
    void (*setLookAtPose)(Agent* agent, const SkeletonPose& pose, int32_t boneCount) = nullptr;
    // WalkAnimator::ClearLookAtPose. Empty: nothing.
    void (*clearLookAtPose)(Agent* agent) = nullptr;
    // WalkAnimator::GetLookAtPose, one bone: false when no pose is kept or the bone is not in it.
    // Empty: false.
    bool (*lookAtPoseBone)(Agent* agent, int32_t bone, Transform& out) = nullptr;
};

LookAtWalkAnimatorHooks& GetLookAtWalkAnimatorHooks();

// Whether the agent (may be null) has a walk animator.
bool LookAtHasWalkAnimator(Agent* agent);
// The walk animator drops its look-at pose (nothing without one).
void ClearLookAtWalkPose(Agent* agent);
// What an idle look-at does with the pose it computed: with `handOver` (the calling controller's
// walk-pose flag) the walk animator keeps the pose, else it drops its look-at pose. Nothing without
// a walk animator.
void HandLookAtPoseToWalkAnimator(Agent* agent, const SkeletonPose& pose, bool handOver);
