#pragma once

// A pose dependency of a skeleton instance: something mixed into the instance's pose that reads
// another agent (a look-at whose axis animations follow a target). Linked into the instance's
// dependency list by its owner, unlinked by its owner or, should the instance go first, by the
// instance. Nothing walks the list yet: it tells which agents an instance's pose depends on.

#include "core/object/ListNode.h"

class Agent;

class AnimationDependency : public ListNode<AnimationDependency, 0>
{
public:
    AnimationDependency() = default;
    AnimationDependency(const AnimationDependency&) = delete;
    AnimationDependency& operator=(const AnimationDependency&) = delete;
    virtual ~AnimationDependency() = default;

    // The agent the pose depends on now, or null.
    virtual Agent* GetDependentAgent() const = 0;
};
