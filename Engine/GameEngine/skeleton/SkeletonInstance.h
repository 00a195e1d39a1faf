#pragma once

// SkeletonInstance: the posed skeleton of one agent. One joint record (with its node) per skeleton
// entry hangs under a "Skeleton Instance" node under the agent's node; pose mixers receive the
// animated values of playing controllers; once a frame the instance evaluates them into the joints'
// local transforms, solves its IK skeleton when asked, and fills one skinning matrix per joint.
// Until a renderer asks for the full pose, an instance updates only joint 0 and its extra nodes. An
// instance may borrow another agent's pose and matrices ("Render Share Skeleton With Agent"), and
// the meshes drawn limit the full pose to the joints they request (SkeletonInstanceJoints.cpp).
//
// The instance lives in the object data of its agent's node under the empty name. A copy (made by
// its description) starts without joints, mixers, buffers or subsets: it shares nothing with its
// source. Main thread, except UpdateForced and the matrices, which the renderer's job may use while
// the main thread waits.

#include <cstdint>
#include <memory>
#include <vector>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/math/Matrix4.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/HandleLock.h"
#include "skeleton/AnimationDependency.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SklNodeData.h"

class Agent;
class AnimationMixerBase;
class AnimationValueInterfaceBase;
class IKSkeleton;
class InverseKinematicsBase;
class PlaybackController;
class TransitionMap;

// A named node of the instance that is not a joint, with its own mixer.
class SklExtraNodeData : public SklNodeData, public ListNode<SklExtraNodeData>
{
public:
    SklExtraNodeData() = default;
    ~SklExtraNodeData();
    SklExtraNodeData(const SklExtraNodeData&) = delete;
    SklExtraNodeData& operator=(const SklExtraNodeData&) = delete;

    Map<String, float> mGroupMembership;
    AnimationMixerBase* mpMixer = nullptr; // owned; made for the first value routed here
};

// The joint names a renderer asks for, one row per level of detail.
struct JointRequest
{
    struct Row
    {
        DCArray<Symbol> mJoints;
        int32_t mLOD = -1;
    };
    std::vector<Row> mRows;
    bool mbTouched = false;
};

class SkeletonInstance : public WeakPointerID
{
public:
    // Value kinds routed here.
    static constexpr int32_t kBoneValueKind = 3;
    static constexpr int32_t kPoseValueKind = 8;
    static constexpr int32_t kRootValueKind = 9;
    // Value flag: a bone value's translations are in the bone frame.
    static constexpr uint32_t kBoneFrameValueFlag = 0x200;

    SkeletonInstance();
    // A copy that shares nothing: same agent and skeleton, as many default joint records, the key
    // values; no mixers, matrices, IK, subset or extra nodes.
    SkeletonInstance(const SkeletonInstance& other);
    SkeletonInstance& operator=(const SkeletonInstance&) = delete;
    ~SkeletonInstance();

    // The instance of the agent (object data of its node), or null.
    static SkeletonInstance* FindForAgent(const Agent* pAgent);

    // Routes one animated value by its kind (3 bone, 8 whole pose, 9 root); false when not taken.
    bool AddAnimationValue(PlaybackController* pController, AnimationValueInterfaceBase* pValue,
                           const Handle<TransitionMap>& hTransitionMap, const float* pWeights);
    void RemoveController(PlaybackController* pController);

    // Once per engine frame, in the last mode (full or root only).
    void Update();
    void UpdateForced(bool rootOnly, bool force);
    void UpdateFull();
    void UpdateRootOnly();

    const Handle<Skeleton>& GetSkeletonHandle() const;
    SkeletonInstance* GetSourceInstance() const;
    Skeleton* GetSkeleton() const { return mhSkeleton.GetObject(); }

    SklNodeData* FindNodeData(const Symbol& name);
    int32_t FindNodeDataIndex(const Symbol& name) const;
    SklNodeData* FindNodeDataOrExtra(const Symbol& name);
    SklExtraNodeData* GetOrCreateExtraNode(const Symbol& name, bool create);
    // Orders the extra nodes so that ancestors come before their descendants.
    void SortExtraNodes();

    // IK: the instance owns the skeleton it is given and keeps modules until their controllers stop.
    void SetIKSkeleton(std::unique_ptr<IKSkeleton> skeleton);
    IKSkeleton* GetIKSkeleton() const { return mpIKSkeleton.get(); }
    void AddIKModule(InverseKinematicsBase* pModule);
    void OnIKControllerStopped(PlaybackController* pController);
    // Lets one module go (detached), as its controller's stop would, leaving the others.
    void RemoveIKModule(InverseKinematicsBase* pModule);

    // Joint selection of the drawn meshes (SkeletonInstanceJoints.cpp).
    void SetJointRequestRowCount(const Symbol& requestName, int32_t rows);
    void SetJointRequestRow(const Symbol& requestName, int32_t row, int32_t lod, const DCArray<Symbol>& joints);
    void ActivatePendingJoints();
    void UpdateActiveJoints();
    // The skinning transform of a corner joint (SkeletonJointCorners.cpp), or the ordinary one.
    Transform ComputeCornerTransform(SklNodeData& joint, const Transform& agentGlobal) const;

    // Takes the rest data and flags of another skeleton for the joints it names.
    void ResetHomogenousInfo(const Handle<Skeleton>& hSkeleton);

    int32_t GetJointCount() const { return mNodes.GetSize(); }
    // One matrix per joint: the instance's own, or those of the instance it borrowed them from
    // (looked up through the source each time); null before the first update.
    const Matrix4* GetSkinningMatrices() const;

    Ptr<Agent> mpAgent;
    Ptr<Node> mpInstanceNode;
    HandleLock<Skeleton> mhSkeleton;
    Matrix4* mpSkinningMatrices = nullptr;
    DCArray<SklNodeData> mNodes;
    LinkedList<SklExtraNodeData> mExtraNodes;
    // The pose dependencies linked by their owners (unlinked, not deleted, when the instance dies).
    LinkedList<AnimationDependency> mDependencies;
    std::vector<InverseKinematicsBase*> mIKModules;
    AnimationMixerBase* mpPoseMixer = nullptr; // owned, "SkeletonPose"
    AnimationMixerBase* mpRootMixer = nullptr; // owned, "RootNodeSkeletonPose"
    std::unique_ptr<IKSkeleton> mpIKSkeleton;
    std::unique_ptr<Skeleton> mpActiveSubset;
    Set<Symbol> mActiveJointNames;
    Set<Symbol> mRequestedJointNames;
    Set<Symbol> mPendingJointNames;
    JointRequest mDefaultJointRequest;
    Map<Symbol, JointRequest> mMeshJointRequests;
    bool mbActiveJointsDirty = false;
    int32_t mLastUpdateFrame = -1;
    bool mbFullPose = false;
    bool mbOwnsSkinningMatrices = false;
    bool mbUseProceduralJointCorners = false;
    float mArmWidth = 0.25f;
    float mLegWidth = 0.25f;
    Symbol mShareSkeletonAgentName;
    bool mbUseAnimationConstraints = false;
    // The instance whose matrices a sharing instance borrows.
    WeakPtr<SkeletonInstance> mpMatrixSource;
    // The inverse of each joint's rest transform, kept with the rest transforms (the skinning loop
    // reads them every full update).
    std::vector<Transform> mInverseRestXforms;

private:
    friend class Skeleton;

    // Builds the joints of the skeleton under `pParentNode` (creation steps 4 to 6).
    void BuildJoints(Skeleton& skeleton, Node* pParentNode);
    void RegisterKeyCallbacks();
    void ApplyPose();
    void ApplyExtraNodeMixers();
    void CopyPoseFromSource(SkeletonInstance& source, bool rootOnly);
    void EnsureOwnMatrices();
    void ReleaseMatrices();
    void UpdateInverseRests();
    // Matrix of joint i from the agent's global transform; corners when asked.
    void ComputeSkinningMatrix(int32_t joint, const Transform& agentGlobal, bool corners);
    Transform AgentGlobalTransform() const;
    SkeletonInstance* ParentAgentInstance() const;
    void DestroyMixers();
    // After modules left: the remaining ones mark their joints again; the last takes the IK skeleton.
    void RemarkIKJoints();

    // Key callbacks.
    void SetUseProceduralJointCorners(bool value) { mbUseProceduralJointCorners = value; }
    void SetArmWidth(float value) { mArmWidth = value; }
    void SetLegWidth(float value) { mLegWidth = value; }
    void SetShareSkeletonAgentName(const String& value) { mShareSkeletonAgentName = Symbol(value); }
};

// The skinning transform of a joint: its global transform relative to the agent's, after the
// inverse of its rest transform.
Transform SkinningTransform(const Transform& jointGlobal, const Transform& agentGlobal, const Transform& rest);

constexpr const char* MetaTypeNameOf(MetaTypeTag<SkeletonInstance>)
{
    return "SkeletonInstance";
}
template <>
MetaClassDescription* GetMetaClassDescription<SkeletonInstance>();
