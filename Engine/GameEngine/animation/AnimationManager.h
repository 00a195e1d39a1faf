#pragma once

// AnimationManager: what plays animations on one agent. A caller that starts an animation on the
// agent hands the controller and the animation to ApplyAnimation, which routes every animated value
// to the part of the agent that consumes it and arranges that the values leave again when the
// controller completes. The manager owns the mixers of the agent's animated property keys; once a
// frame RefreshAll blends them and writes the results into the agent's property sets, a key being
// written only when its value changed (or a new contribution arrived since the last write).
//
// Values of skeleton kinds go to the agent's skeleton instance (skeleton/SkeletonInstance.h), which
// Refresh updates when asked; values flagged as style values also go to the agent's Style
// (chore/Style.h). The target that the engine does not build yet (mesh) is simply never found. The mover sits in the
// movement layer, above this one: it is reached through the routing hooks that layer fills
// (animation/AnimationRoutingHooks.h).
//
// Every manager is in one global list in creation order. A manager lives as the object data of its
// agent's node (type AnimationManager, empty name). Main thread only.

#include <cstdint>

#include "containers/Map.h"
#include "containers/Set.h"
#include "core/memory/PooledAllocation.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

class Agent;
class Animation;
class AnimationMixerBase;
class AnimationValueInterfaceBase;
class PlaybackController;
class PropertyKeyFunction;
class TransitionMap;

// Flag of a property mixer: a contribution arrived since the key was last written, so the next
// write happens even when the blended value equals the stored one.
inline constexpr uint32_t kAnimatedPropertyNewContribution = 0x2000;

// One animated property key: its mixer (owned, named as the key) and the delegate that stores a
// value into the key of its target set (owned).
struct AnimatedPropertyValue
{
    POOLED_ALLOCATION("AnimatedPropertyValue")

    AnimatedPropertyValue() = default;
    // Deletes the key function and the mixer; the property set is not touched.
    ~AnimatedPropertyValue();
    AnimatedPropertyValue(const AnimatedPropertyValue&) = delete;
    AnimatedPropertyValue& operator=(const AnimatedPropertyValue&) = delete;

    Symbol mPropertyKey;
    AnimationMixerBase* mpMixer = nullptr;
    PropertyKeyFunction* mpKeyFunction = nullptr;
};

// The animated keys of one target set, in key order (the unsigned 64-bit key value).
using AnimatedPropertyTree = Map<Symbol, AnimatedPropertyValue*>;

class AnimationManager : public ListNode<AnimationManager, 0>
{
public:
    // Bits of ApplyAnimation's and Refresh's flags.
    enum : int32_t
    {
        eApply_Skeleton = 0x1,
        eApply_Mover = 0x2,
        eApply_Mesh = 0x4,
        eApply_Properties = 0x8,
        eApply_All = -1,
    };

    // The value kind that animates a property key.
    static constexpr int32_t kPropertyValueKind = 5;
    // The value kind of root motion, which goes to the agent's mover (AnimationRoutingHooks.h).
    static constexpr int32_t kMoverValueKind = 4;
    // The value kinds the agent's mesh takes (texture channels, names and visibility) and the
    // vertex animation kinds offered to it (AnimationRoutingHooks.h).
    static constexpr int32_t kFirstMeshValueKind = 16;
    static constexpr int32_t kLastMeshValueKind = 31;
    static constexpr int32_t kFirstVertexValueKind = 64;
    static constexpr int32_t kLastVertexValueKind = 96;
    // Passes without progress after which StopAll gives up (the eleventh ends it).
    static constexpr int32_t kMaxStuckPasses = 10;

    AnimationManager();
    // Leaves the global list, stops every controller and destroys the key mixers (the keys keep
    // their values).
    ~AnimationManager();
    AnimationManager(const AnimationManager&) = delete;
    AnimationManager& operator=(const AnimationManager&) = delete;

    // The agent's manager, made and attached to its node when it has none (null without a node).
    static AnimationManager* GetOrCreate(Agent* pAgent);

    void SetAgent(Agent* pAgent) { mpAgent = pAgent; }
    Agent* GetAgent() const { return mpAgent; }

    // Routes the animation's values to the agent's targets the flags allow. The values stay the
    // animation's: the controller keeps a loaded animation locked while it lives. The transition
    // map (may be empty) goes with every mixer contribution.
    void ApplyAnimation(Ptr<PlaybackController> controller, Animation* animation, int32_t flags,
                        const Handle<TransitionMap>& hTransitionMap);
    // Takes the controller and all its values out of every target (also the body of the delegate
    // that each ApplyAnimation adds to the controller's stopped callbacks).
    void RemoveController(PlaybackController* controller);
    // Stops and kills every controller; gives up after more than kMaxStuckPasses passes in which
    // the controller set did not shrink.
    void StopAll();

    void Refresh(int32_t flags);
    // Refresh for every manager, in creation order.
    static void RefreshAll(int32_t flags);
    // The frame write of one tree: blends every key that has a record in the base set (or its
    // parents) and stores the changed results into the target set.
    void ApplyAnimatedProperties(PropertySet* pTarget, PropertySet* pBase, AnimatedPropertyTree& tree);

    // The first controller in set order with that name, or null.
    Ptr<PlaybackController> FindController(Symbol name) const;

    static int32_t CountManagers();

    const AnimatedPropertyTree& GetRuntimePropertyValues() const { return mRuntimePropertyValues; }
    const AnimatedPropertyTree& GetTransientPropertyValues() const { return mTransientPropertyValues; }

    // Agents are not counted: the manager dies with its agent's node.
    Agent* mpAgent = nullptr;
    // Copied from the agent's walk animation set key by the walk animator; read by nobody here.
    Set<String> mAnimationSetNames;
    Set<Ptr<PlaybackController>> mpControllers;
    bool mbLogsEvents = false;

private:
    void AddPropertyValue(PlaybackController* controller, AnimationValueInterfaceBase* value,
                          const Handle<TransitionMap>& hTransitionMap);
    // Drops the controller's contributions from every node of the tree; emptied nodes go (and,
    // for the transient tree, their keys with them).
    void RemoveControllerFromTree(PlaybackController* controller, AnimatedPropertyTree& tree, PropertySet* pClearSet);
    void WriteKey(PropertySet* pTarget, PropertySet::KeyInfo* pRecord, AnimatedPropertyValue& node);
    static void DestroyTree(AnimatedPropertyTree& tree);

    AnimatedPropertyTree mRuntimePropertyValues;
    AnimatedPropertyTree mTransientPropertyValues;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<AnimationManager>)
{
    return "AnimationManager";
}
template <>
MetaClassDescription* GetMetaClassDescription<AnimationManager>();
