#pragma once

// The animation-constraints agent module: an agent whose properties take
// "module_animation_constraints.prop" as a parent gets an AnimationConstraintParameters object (in
// its node's object data under the empty name) and, when it has a skeleton instance, a particle IK
// skeleton bound to it. The object follows the agent's " Use Animation Constraints " key into the
// skeleton instance, which solves its IK skeleton only while the key is on. The module file holds
// that key (off) and the twenty joint keys with their defaults (ParticleIKJoints.h).

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "scene/agent/Agent.h"

class ResourceConcreteLocation;

// The agent key (a bool, false in "module_animation_constraints.prop") whose changes a particle IK
// skeleton follows; its text has a blank at each end, and without them it names another key. The
// chore keeps it with its other statics for other subsystems (chore/ChoreSharedStatics.cpp).
extern const Symbol kAnimationConstraintsKey;

class AnimationConstraintParameters
{
public:
    AnimationConstraintParameters() = default;
    // A copy keeps the switch and holds the same agent, without callbacks of its own.
    AnimationConstraintParameters(const AnimationConstraintParameters& other);
    AnimationConstraintParameters& operator=(const AnimationConstraintParameters&) = delete;
    ~AnimationConstraintParameters();

    // Moves the key callback from the previous agent's properties to the agent's, and fires it.
    void SetAgent(Agent* pAgent);

    bool mbUseAnimationConstraints = false;
    Ptr<Agent> mpAgent;

private:
    void Release();
    void SetUseAnimationConstraints(bool value);
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<AnimationConstraintParameters>)
{
    return "AnimationConstraintParameters";
}
template <>
MetaClassDescription* GetMetaClassDescription<AnimationConstraintParameters>();

// The module's set-up step for one agent.
void SetupAnimationConstraintsModule(Agent* pAgent);
// Writes the module file with its defaults.
bool RegisterAnimationConstraintsModule(const Ptr<ResourceConcreteLocation>& location);
