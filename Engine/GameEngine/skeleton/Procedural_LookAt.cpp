#include "skeleton/Procedural_LookAt.h"

#include <set>

#include "chore/ChoreInst.h"
#include "core/math/AngleConstants.h"
#include "core/thread/FrameTimer.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/camera/Camera.h"
#include "skeleton/LookAtWalkAnimatorHooks.h"
#include "skeleton/NodeFrameDirection.h"
#include "skeleton/Procedural_AnimatedLookAt_Value.h"
#include "skeleton/Procedural_LookAt_Value.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
bool gAnimatedLookAtOn = true;

// The agent name through the playing chore's remaps, followed until a name repeats (a remap cycle
// ends at the first name met twice).
String RemapTargetName(const ChoreInst* pChoreInst, const String& name)
{
    if (pChoreInst == nullptr)
        return name;
    std::set<String> visited{name};
    String current = name;
    for (;;)
    {
        String next = pChoreInst->RemapAgentName(current, true);
        if (next == current || !visited.insert(next).second)
            return next;
        current = next;
    }
}

// One entry of the host chain: the record's pose as a local transform (translation mapped as the
// joint maps it), with a bone of the walk animator's look-at pose on top when one is given.
Transform RecordLocalTransform(const SklNodeData& record, const Transform* pBone)
{
    Quaternion rotation = record.mPoseRot;
    Vector3 translation = record.mPoseTrans;
    if (pBone != nullptr)
    {
        translation = record.mPoseTrans + RotateVector(pBone->mTrans, record.mPoseRot);
        rotation = record.mPoseRot * pBone->mRot;
    }
    return Transform(rotation, record.ToJointTranslation(translation));
}
} // namespace

Agent* Procedural_LookAt_Dependency::GetDependentAgent() const
{
    if (!mpInstance->mpAnimatedValue || mpInstance->mpLookAt == nullptr)
        return nullptr;
    return mpInstance->mpLookAt->GetTargetAgent(*mpInstance);
}

Procedural_LookAt::Procedural_LookAt() = default;

Procedural_LookAt::Procedural_LookAt(const Procedural_LookAt& other)
    : mHostNode(other.mHostNode), mHostNodeSymbol(other.mHostNodeSymbol), mPrivateNodeSymbol(other.mPrivateNodeSymbol),
      mTargetAgent(other.mTargetAgent), mTargetNode(other.mTargetNode), mTargetOffset(other.mTargetOffset),
      mbUsePrivateNode(other.mbUsePrivateNode), mSavedHostRotation(other.mSavedHostRotation),
      mConstraints(other.mConstraints), mhXAxisChore(other.mhXAxisChore), mhYAxisChore(other.mhYAxisChore),
      mbRotateHostNode(other.mbRotateHostNode), mLastLRAngle(other.mLastLRAngle), mLastUDAngle(other.mLastUDAngle),
      mLastLRWeight(other.mLastLRWeight), mLastUDWeight(other.mLastUDWeight),
      mLookAtComputeStage(other.mLookAtComputeStage), mForcedConstraintIndex(other.mForcedConstraintIndex),
      mpProceduralValue(other.mpProceduralValue)
{
}

Procedural_LookAt::~Procedural_LookAt()
{
    if (PropertySet* props = mpProps.Get())
        props->RemoveAllCallbacks(this, Symbol());
    delete mpProceduralValue.Get();
}

bool Procedural_LookAt::IsAnimatedLookAtOn()
{
    return gAnimatedLookAtOn;
}

void Procedural_LookAt::SetAnimatedLookAtOn(bool on)
{
    gAnimatedLookAtOn = on;
}

void Procedural_LookAt::SetHostNode(const String& name)
{
    mHostNode = name;
    mHostNodeSymbol = Symbol(name);
    mPrivateNodeSymbol = Symbol(name + kPrivateNodeSuffix);
    if (Procedural_LookAt_Value* value = mpProceduralValue.Get(); value != nullptr && mbRotateHostNode)
        value->NameForHost(*this);
}

void Procedural_LookAt::BindHost(Procedural_LookAt_InstanceData& instance, Agent* pHostAgent) const
{
    if (!instance.mpHostAgent && pHostAgent != nullptr)
    {
        instance.mpHostAgent = pHostAgent;
        instance.mpSkeletonInstance = SkeletonInstance::FindForAgent(pHostAgent);
        if (SkeletonInstance* skeletonInstance = instance.mpSkeletonInstance.Get())
            skeletonInstance->mDependencies.AddTail(&instance.mDependency);
    }
    instance.mHostChain.clear();
    SkeletonInstance* skeletonInstance = instance.mpSkeletonInstance.Get();
    const Skeleton* skeleton = skeletonInstance != nullptr ? skeletonInstance->GetSkeleton() : nullptr;
    if (skeleton == nullptr)
        return;
    const SklNodeData* record = skeletonInstance->FindNodeData(mHostNodeSymbol);
    for (int32_t index = skeleton->FindEntryIndex(mHostNodeSymbol); record != nullptr && index != -1;
         index = skeleton->GetParentIndex(index), record = record->mpParentData)
        instance.mHostChain.push_back(index);
}

bool Procedural_LookAt::LinkPrivateNode(Procedural_LookAt_InstanceData& instance)
{
    Agent* host = instance.mpHostAgent.Get();
    SkeletonInstance* skeletonInstance = SkeletonInstance::FindForAgent(host);
    const Skeleton* skeleton = skeletonInstance != nullptr ? skeletonInstance->GetSkeleton() : nullptr;
    if (host == nullptr || mHostNodeSymbol == Symbol() || skeleton == nullptr)
        return false;
    const int32_t entryIndex = skeleton->FindEntryIndex(mHostNodeSymbol);
    SklNodeData* hostRecord = skeletonInstance->FindNodeData(mHostNodeSymbol);
    if (entryIndex < 0 || hostRecord == nullptr)
        return false;
    SklExtraNodeData* privateRecord = skeletonInstance->GetOrCreateExtraNode(mPrivateNodeSymbol, true);
    privateRecord->mFlags &= ~SklNodeData::eFlag_BlendFromPose;
    Node& privateNode = privateRecord->GetNode();
    if (privateNode.mpParent == nullptr && hostRecord->GetNode().mpParent != nullptr)
    {
        const Ptr<Node> parent(hostRecord->GetNode().mpParent);
        privateNode.SetParent(parent.Get(), false);
        hostRecord->GetNode().SetParent(&privateNode, false);
        privateRecord->mGroupMembership = skeleton->GetEntry(entryIndex).mResourceGroupMembership;
        skeletonInstance->SortExtraNodes();
    }
    mSavedHostRotation = Quaternion();
    return true;
}

Agent* Procedural_LookAt::GetTargetAgent(const Procedural_LookAt_InstanceData& instance) const
{
    Agent* host = instance.mpHostAgent.Get();
    if (host == nullptr)
        return nullptr;
    const String name = RemapTargetName(instance.mpChoreInst, mTargetAgent);
    if (name == kCameraTargetName)
    {
        Camera* camera = host->GetScene() != nullptr ? host->GetScene()->GetCamera() : nullptr;
        return camera != nullptr ? camera->GetAgent() : nullptr;
    }
    return FindAgentInScene(Symbol(name), host->GetScene(), true);
}

std::optional<Vector3> Procedural_LookAt::TargetPoint(const Procedural_LookAt_InstanceData& instance) const
{
    Agent* target = GetTargetAgent(instance);
    Node* node = target != nullptr ? target->GetNode() : nullptr;
    if (node == nullptr)
        return std::nullopt;
    SkeletonInstance* targetSkeleton = SkeletonInstance::FindForAgent(target);
    if (!mTargetNode.empty() && targetSkeleton != nullptr)
    {
        const Symbol name(mTargetNode);
        if (SklExtraNodeData* extra = targetSkeleton->GetOrCreateExtraNode(name, false))
            node = &extra->GetNode();
        else if (SklNodeData* joint = targetSkeleton->FindNodeData(name))
            node = &joint->GetNode();
    }
    const Transform& global = node->GetGlobalTransform();
    return global.mTrans + RotateVector(mTargetOffset, global.mRot);
}

SklNodeData* Procedural_LookAt::GetHostNodeRecord(Procedural_LookAt_InstanceData& instance)
{
    SkeletonInstance* skeletonInstance = SkeletonInstance::FindForAgent(instance.mpHostAgent.Get());
    if (skeletonInstance == nullptr)
        return nullptr;
    if (mbRotateHostNode && mbUsePrivateNode)
        return LinkPrivateNode(instance) ? skeletonInstance->GetOrCreateExtraNode(mPrivateNodeSymbol, false) : nullptr;
    return skeletonInstance->FindNodeData(mHostNodeSymbol);
}

Node* Procedural_LookAt::HostNode(Procedural_LookAt_InstanceData& instance, SklNodeData* pRecord) const
{
    if (pRecord != nullptr)
        return &pRecord->GetNode();
    Agent* host = instance.mpHostAgent.Get();
    return host != nullptr ? host->GetNode() : nullptr;
}

std::optional<Transform> Procedural_LookAt::ComputeHostFromRecords(Procedural_LookAt_InstanceData& instance,
                                                                   bool withWalkPose)
{
    Agent* host = instance.mpHostAgent.Get();
    SkeletonInstance* skeletonInstance = SkeletonInstance::FindForAgent(host);
    SklNodeData* record = skeletonInstance != nullptr ? skeletonInstance->FindNodeData(mHostNodeSymbol) : nullptr;
    if (record == nullptr)
        return std::nullopt;
    const LookAtWalkAnimatorHooks& hooks = GetLookAtWalkAnimatorHooks();
    std::vector<Transform>& entries = instance.mHostChainScratch;
    entries.clear();
    for (size_t i = 0; record != nullptr; record = record->mpParentData, ++i)
    {
        Transform bone;
        const bool posed = withWalkPose && hooks.lookAtPoseBone != nullptr && i < instance.mHostChain.size() &&
                           hooks.lookAtPoseBone(host, instance.mHostChain[i], bone);
        entries.push_back(RecordLocalTransform(*record, posed ? &bone : nullptr));
        if (record->mpParentData == nullptr && record->GetNode().mpParent != nullptr)
            entries.push_back(record->GetNode().mpParent->GetGlobalTransform());
    }
    Transform global;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    {
        global.mTrans = global.mTrans + RotateVector(entry->mTrans, global.mRot);
        global.mRot = global.mRot * entry->mRot;
    }
    return global;
}

std::optional<Vector3> Procedural_LookAt::GetTargetInHostSpace(Procedural_LookAt_InstanceData& instance,
                                                               const Vector3& point)
{
    SklNodeData* record = GetHostNodeRecord(instance);
    if (record == nullptr)
        return std::nullopt;
    std::optional<Transform> host;
    const LookAtWalkAnimatorHooks& hooks = GetLookAtWalkAnimatorHooks();
    switch (mLookAtComputeStage)
    {
    case eComputeStage_Idle: host = ComputeHostFromRecords(instance, false); break;
    case eComputeStage_DialogChore:
        if (hooks.hasWalkAnimator != nullptr && hooks.hasWalkAnimator(instance.mpHostAgent.Get()))
            host = ComputeHostFromRecords(instance, true);
        break;
    case eComputeStage_Final: host = record->GetNode().GetGlobalTransform(); break;
    default: break;
    }
    if (!host)
        return std::nullopt;
    return RotateVector(point - host->mTrans, host->mRot.Conjugate());
}

bool Procedural_LookAt::ComputeAngles(Procedural_LookAt_InstanceData& instance, float timeStep, LookAtAngles& out)
{
    const std::optional<Vector3> point = instance.mpHostAgent ? TargetPoint(instance) : std::nullopt;
    if (!point)
        return false;
    SklNodeData* record = GetHostNodeRecord(instance);
    Node* hostNode = HostNode(instance, record);
    if (hostNode == nullptr)
        return false;
    const bool fullPath = IsAnimatedLookAtOn();
    Vector3 direction;
    if (mbRotateHostNode)
        direction = DirectionInNodeFrameWithRotation(*hostNode, *point, mSavedHostRotation);
    else if (std::optional<Vector3> inHost = fullPath ? GetTargetInHostSpace(instance, *point) : std::nullopt)
        direction = *inHost;
    else
        direction = DirectionInNodeFrame(*hostNode, *point);
    const LookAtRateLimit rate{instance.mBufferAngle, instance.mMinBufferAngle, timeStep};
    const LookAtAngles last{mLastLRAngle, mLastUDAngle, mLastLRWeight, mLastUDWeight};
    out = ComputeLookAtAngles(direction, mConstraints.GetSize() > 0 ? &mConstraints[0] : nullptr,
                              mConstraints.GetSize(), last, rate, fullPath);
    mLastLRAngle = out.mLeftRight;
    mLastUDAngle = out.mUpDown;
    mLastLRWeight = out.mLeftRightWeight;
    mLastUDWeight = out.mUpDownWeight;
    return true;
}

Transform Procedural_LookAt::ComputeRotation(Procedural_LookAt_InstanceData& instance, float timeStep)
{
    LookAtAngles angles;
    if (!ComputeAngles(instance, timeStep, angles))
        return Transform(Quaternion(), Vector3::Zero);
    Transform result;
    QuaternionFromEuler(result.mRot, -angles.mUpDown * AngleConstants::kDegreesToRadians,
                        angles.mLeftRight * AngleConstants::kDegreesToRadians, 0.0f);
    SklNodeData* record = GetHostNodeRecord(instance);
    Agent* host = instance.mpHostAgent.Get();
    result.mTrans = record != nullptr ? record->mPoseTrans : host->GetNode()->mLocalXform.mTrans;
    return result;
}

float LookAtTimeStep(const Agent* pAgent)
{
    const Scene* scene = pAgent != nullptr ? pAgent->GetScene() : nullptr;
    if (scene == nullptr || !scene->IsActive())
        return 0.0f;
    return FrameTimer::GetFrameDelta() * scene->GetTimeScale();
}
