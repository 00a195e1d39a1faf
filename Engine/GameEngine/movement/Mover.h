#pragma once

// Mover: an agent's root motion. The animation manager hands it the controllers of the animations
// applied to its agent and their root-motion values (kind 4), which it keeps in two transform
// mixers, each made on first use: the first for ordinary values, the second for values flagged
// kSecondMixerValueFlag. Values flagged kAbsoluteValueFlag are not motion but the node's whole
// local transform (a navigation camera's placement): they go to a third mixer, whose blend the
// update writes into the node. A controller leaves the mover, with its values, when it stops.
//
// Moving the agent's node by the mixed root motion comes with walking; until then the update
// applies only the absolute values. A mover is the object data of its agent's node (type Mover, empty
// name), made through its type description by whoever needs it first. Main thread only.

#include <cstdint>

#include "containers/Set.h"
#include "core/math/Transform.h"
#include "core/object/Flags.h"
#include "core/object/Ptr.h"
#include "meta/MetaFwd.h"
#include "playback/PlaybackController.h"

class Agent;
class AnimationMixerBase;
class Node;
class AnimationValueInterfaceBase;

class Mover
{
public:
    // Bits of mFlags.
    enum : uint32_t
    {
        // The mover does not move its agent (a script disabled it).
        eMover_Disabled = 0x2,
        // Something the next update must take into account changed: a controller joined, or the
        // agent's placement moved its node.
        eMover_Changed = 0x8,
        // The next update takes the current root sample as its new reference, then clears the bit.
        eMover_Reanchor = 0x10,
    };

    // The flag of a root-motion value that selects the second mixer.
    static constexpr uint32_t kSecondMixerValueFlag = 0x100000;
    // The flag of a value that gives the node's local transform itself.
    static constexpr uint32_t kAbsoluteValueFlag = 0x80000;
    static constexpr int32_t kAbsoluteMixer = 2;
    static constexpr int32_t kMixerCount = 3;

    Mover() = default;
    // Leaves the stopped callbacks of its controllers and deletes its mixers (their contributions
    // with them).
    ~Mover();
    Mover(const Mover&) = delete;
    Mover& operator=(const Mover&) = delete;

    // The agent is not counted: the mover dies with its agent's node.
    void SetAgent(Agent* pAgent) { mpAgent = pAgent; }
    Agent* GetAgent() const { return mpAgent; }

    // Records a controller new to the mover, with a delegate on its stopped callbacks that takes it
    // out again (RemoveController), and marks the mover changed. Always true.
    bool AddController(PlaybackController* controller);
    // Takes a transform value of the controller into the mixer its flags select (made when
    // missing); false, the value untaken, for a value of another type or when no mixer can be had.
    bool AddAnimationValue(PlaybackController* controller, AnimationValueInterfaceBase* value);
    // Takes the controller and its values out of the mover (the body of its stopped delegate).
    void RemoveController(PlaybackController* controller);

    // Writes the blend of the absolute values into the agent node's local transform, each part by
    // its weight (nothing while no value contributes).
    void Update(float seconds);
    // Update for the mover of every agent.
    static void UpdateAll(float seconds);

    // The mixer of that index, null until a value needed it.
    AnimationMixerBase* GetMixer(int32_t index) const;
    const Set<Ptr<PlaybackController>>& GetControllers() const { return mControllers; }

    Agent* mpAgent = nullptr;
    Flags mFlags;
    // Where the mover stands now, given its own node: its placement, except while it is flagged
    // changed (a controller joined, or the agent was put somewhere), when the node, which took the
    // change, is where it stands. What reads the mover's placement (the path blocking value's
    // rotation, a save's agent placements) reads it through here.
    const Transform& CurrentPlacement(const Node& ownNode) const;

    // Where the mover has taken its agent so far. The frame step that accumulates root motion comes
    // with walking: until then it is where it was set, or where the update last put the node.
    Transform mPlacement;

private:
    Set<Ptr<PlaybackController>> mControllers;
    AnimationMixerBase* mpMixers[kMixerCount] = {};
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Mover>)
{
    return "Mover";
}
// Its object functions and its agent (movement/MoverDescription.cpp).
template <>
MetaClassDescription* GetMetaClassDescription<Mover>();
