#pragma once

// ChoreAgentInst: one agent's share of a playing chore. Every resource of its ChoreAgent adds its
// animated values to the instance's own animation (one mixer per distinct name, value type, kind
// and pose-space bits), which the agent's animation manager then plays under the chore controller.
// It keeps the sync values through which each resource controller follows the chore's time along
// the resource's "time", "contribution" and "additive" curves, and it answers the chore controller's play state: the
// chore camera layer and attaching the agent to another agent while the chore plays.
//
// Owned by its ChoreInst's agent list; Ptr<ChoreAgentInst> counts nothing. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "animation/Animation.h"
#include "chore/ChoreFwd.h"
#include "core/memory/PooledAllocation.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "meta/MetaFwd.h"
#include "playback/PlaybackController.h"

class Agent;
class AnimationValueInterfaceBase;
class AttachToControllerInfo;
class ChoreAgentInst;
class ChoreInst;

inline void PtrModifyRefCount(ChoreAgentInst*, int) {}

class ChoreAgentInst : public ListNode<ChoreAgentInst, 0>
{
public:
    // A resource controller that follows one control curve of its resource.
    struct SyncValue : ListNode<SyncValue, 0>
    {
        POOLED_ALLOCATION("SyncValue")
        Ptr<PlaybackController> mpController;
        AnimationValueInterfaceBase* mpValue = nullptr; // the resource's control curve, not owned
        // Lent by another owner (LinkBorrowedContributionSync): the instance unlinks it and drops its
        // controller, but never frees it.
        bool mbBorrowed = false;
    };
    enum SyncKind : int32_t
    {
        eSync_Time,
        eSync_Contribution,
        eSync_Additive,
        eSync_Count,
    };

    ChoreAgentInst() = default;
    ChoreAgentInst(const ChoreAgentInst&) = delete;
    ChoreAgentInst& operator=(const ChoreAgentInst&) = delete;
    ~ChoreAgentInst();

    // Binds the chore agent and the scene agent (null: an instance without agent); with an agent,
    // pushes the chore camera layer on a scene's own agent.
    void SetChoreAgentAndAgent(const Ptr<ChoreAgent>& choreAgent, const Ptr<Agent>& agent);
    // Unhooks from the old chore controller, hooks the stopped and play-state callbacks to the new
    // one (null: none) and follows its current time.
    void SetController(const Ptr<PlaybackController>& controller);

    void UpdateTimeSyncFromController(bool unused = false);
    // Time curves, then contribution curves, then additive curves, each at the chore time.
    void UpdateTimeSync(float time, bool unused = false);

    // Appends a sync value of the controller and control curve; false without memory.
    bool AddSync(SyncKind kind, const Ptr<PlaybackController>& controller, AnimationValueInterfaceBase* curve);
    // Removes (and frees) every sync value of the controller from the time or contribution list.
    void RemoveTimeSync(Ptr<PlaybackController> controller);
    void RemoveContributionSync(Ptr<PlaybackController> controller);
    // Unlinks without freeing: the caller owns those sync values.
    void UnlinkTimeSync(Ptr<PlaybackController> controller);
    void UnlinkContributionSync(Ptr<PlaybackController> controller);
    void UnlinkAdditiveSync(Ptr<PlaybackController> controller);
    // Puts a sync value that its lender keeps owning at the front of the contribution list.
    void LinkBorrowedContributionSync(SyncValue* sync);
    int32_t CountSyncs(SyncKind kind) const { return mSyncs[kind].GetCount(); }
    const LinkedList<SyncValue>& GetSyncs(SyncKind kind) const { return mSyncs[kind]; }

    // Takes one value of the resource the record describes into the instance's animation; false
    // when the flags or the resource groups refuse it (the caller keeps a refused value).
    bool ApplyResources(AttachToControllerInfo& record, AnimationValueInterfaceBase& value);

    // The dialog sound event the agent speaks the resource's language line with (the empty Symbol
    // for an agent that is no voice speaker): what a line played as a chore resource syncs to.
    static Symbol CreateSyncValue(ChoreResource& resource, Agent& agent);

    // The two callbacks of the chore controller.
    void OnControllerStopped(PlaybackController* controller);
    void OnControllerPlayStateChanged(PlaybackController* controller);

    ChoreInst* GetChoreInst() const { return mpChoreInst; }
    ChoreAgent* GetChoreAgent() const { return mpChoreAgent.Get(); }
    Agent* GetAgent() const { return mpAgent.Get(); }
    PlaybackController* GetController() const { return mpController.Get(); }

    ChoreInst* mpChoreInst = nullptr;
    // The weights of values that the resource groups let through in part; the mixers of mAnimation
    // read them, so they are declared first and go last.
    std::vector<std::unique_ptr<float[]>> mResourceGroupWeights;
    Animation mAnimation;

private:
    void EmptySyncs();
    // Frees an unlinked sync value, or hands a borrowed one back without its controller.
    static void ReleaseSync(SyncValue* sync);
    void RemoveSyncsOf(SyncKind kind, PlaybackController* controller, bool free);
    // Weights of one value by the resource's groups: the unit table, weights kept in
    // mResourceGroupWeights, or refused (null).
    const float* WeightsFor(const ChoreResource& resource, const AnimationValueInterfaceBase& value);
    // What a mover value (kind 4) is mixed as: the absolute-node track wrapped so that the chore's
    // offset applies (a new value owned by its holder, which owns the track), or the value itself,
    // a path-distance track then bound to the resource controller's parent.
    AnimationValueInterfaceBase* PrepareMoverValue(AttachToControllerInfo& record, AnimationValueInterfaceBase& value);
    // Whether an attachment of this agent (or of the nested chore's agent) keeps the absolute-node
    // track unwrapped.
    bool AttachmentBlocksWrapping(const AttachToControllerInfo& record) const;
    // A copy of `count` weights kept for the instance's life (padded to whole groups of four); null
    // when no block can be had.
    const float* KeepWeights(const float* weights, int32_t count);
    void PushCameraLayer();
    void ReleaseCameraLayer();

    Ptr<ChoreAgent> mpChoreAgent;
    Ptr<Agent> mpAgent;
    Ptr<PlaybackController> mpController;
    LinkedList<SyncValue> mSyncs[eSync_Count];
    bool mbCameraLayerPushed = false;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ChoreAgentInst>)
{
    return "ChoreAgentInst";
}
