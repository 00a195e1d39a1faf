#pragma once

// Attaching an animation to a chore agent (the AttachToController operation of Animation): which values take
// part, one skeleton-pose compound for the per-bone pose values, a copy of the root pose value of
// a kind of its own, and location tracks whose attachment agents the chore renames.

#include <cstdint>

#include "meta/MetaFwd.h"

class Animation;
class ChoreAttachRequest;

// Value kinds and flags the attachment reads and sets.
enum AnimationAttachKinds : int32_t
{
    eAttachKind_SkeletonPose = 3,
    eAttachKind_Mover = 4,
    eAttachKind_PoseCompound = 8,
    eAttachKind_RootPose = 9,
};
inline constexpr uint32_t kAttachValueMovesAgent = 0x400000;
inline constexpr uint32_t kAttachValuePoseSpace = 0x180000;
inline constexpr uint32_t kAttachValueCreated = 0x4000;

// Offers the animation's values to the request's agent; the animation's own values stay its own.
void AttachAnimationToController(Animation& animation, ChoreAttachRequest& request);

// The AttachToController operation of Animation: pUserData is the ChoreAttachRequest; always 1.
int32_t AnimationAttachToController(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                    void* pUserData);
