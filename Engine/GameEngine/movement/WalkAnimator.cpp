#include "movement/WalkAnimator.h"

#include <cstddef>

#include "animation/Animation.h"
#include "animation/SkeletonPose.h"
#include "chore/Chore.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "resources/HandleTypeSupport.h"
#include "scene/agent/Agent.h"
#include "skeleton/LookAtWalkAnimatorHooks.h"

namespace
{
struct WalkAnimatorPriorities
{
    uint32_t mMode = 0;
    bool mbVer2 = false;
};

WalkAnimatorPriorities& GetWalkAnimatorPriorities()
{
    static WalkAnimatorPriorities sPriorities;
    return sPriorities;
}

void DescribeWalkAnimator(MetaClassDescription* d)
{
    BeginDescription<WalkAnimator>(d, "WalkAnimator");
    WalkAnimator::DescribeMembers(d);
}

// The keys of the five clips, in the walk animator's order.
const Symbol* const kWalkClipKeys[WalkAnimator::kClipCount] = {
    &PropertyKeys::WalkAnimationIdle, &PropertyKeys::WalkAnimationIdleFace, &PropertyKeys::WalkAnimationForward,
    &PropertyKeys::WalkAnimationEyes, &PropertyKeys::TalkingIdle};

// Each clip's active handle: the animation when it can be had, else the chore.
template <class Visit>
void VisitWalkClipHandles(const WalkAnimator& walk, Visit&& visit)
{
    for (int32_t i = 0; i < WalkAnimator::kClipCount; ++i)
    {
        const AnimOrChore& clip = walk.GetClip(i);
        if (clip.mhAnim.GetObject() != nullptr)
            visit(const_cast<Handle<Animation>*>(&clip.mhAnim), GetMetaClassDescription<Handle<Animation>>());
        else if (!clip.mhChore.IsEmpty())
            visit(const_cast<Handle<Chore>*>(&clip.mhChore), GetMetaClassDescription<Handle<Chore>>());
    }
}

int32_t WalkAnimatorPreload(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    VisitWalkClipHandles(*static_cast<WalkAnimator*>(pObj),
                         [pUserData](HandleBase* handle, MetaClassDescription* type) {
                             HandleBase::MetaOperation_PreloadReferences(handle, type, nullptr, pUserData);
                         });
    return eMetaOp_Succeed;
}

// pUserData is the caller's Set<HandleObjectInfo*> of referenced resource records.
int32_t WalkAnimatorCollectReferences(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* records = static_cast<Set<HandleObjectInfo*>*>(pUserData);
    if (records != nullptr)
        VisitWalkClipHandles(*static_cast<WalkAnimator*>(pObj), [records](HandleBase* handle, MetaClassDescription*) {
            if (HandleObjectInfo* record = handle->GetHandleObjectInfo())
                records->insert(record);
        });
    return eMetaOp_Succeed;
}

bool AgentHasWalkAnimator(Agent* pAgent)
{
    return WalkAnimator::FindForAgent(pAgent) != nullptr;
}

void KeepLookAtPose(Agent* pAgent, const SkeletonPose& pose, int32_t boneCount)
{
    if (WalkAnimator* walk = WalkAnimator::FindForAgent(pAgent))
        walk->SetLookAtPose(pose, boneCount);
}

void DropLookAtPose(Agent* pAgent)
{
    if (WalkAnimator* walk = WalkAnimator::FindForAgent(pAgent))
        walk->ClearLookAtPose();
}

bool LookAtPoseBone(Agent* pAgent, int32_t bone, Transform& out)
{
    const WalkAnimator* walk = WalkAnimator::FindForAgent(pAgent);
    const std::vector<Transform>* pose = walk != nullptr ? walk->GetLookAtPose() : nullptr;
    if (pose == nullptr || bone < 0 || static_cast<size_t>(bone) >= pose->size())
        return false;
    out = (*pose)[static_cast<size_t>(bone)];
    return true;
}
} // namespace

META_DESCRIPTION_GETTER(WalkAnimator, &DescribeWalkAnimator)

void WalkAnimator::DescribeMembers(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[11];
    static MetaOperationDescription sOperations[2];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mpAgent", offsetof(WalkAnimator, mpAgent), &GetMetaClassDescription<Ptr<PtrBase>>},
            {"mpIdleController", offsetof(WalkAnimator, mpIdleController), &GetMetaClassDescription<Ptr<PtrBase>>},
            {"mpBGMIdleStandController", offsetof(WalkAnimator, mpBGMIdleStandController),
             &GetMetaClassDescription<Ptr<PtrBase>>},
            {"mpFaceIdleController", offsetof(WalkAnimator, mpFaceIdleController),
             &GetMetaClassDescription<Ptr<PtrBase>>},
            {"mpEyeController", offsetof(WalkAnimator, mpEyeController), &GetMetaClassDescription<Ptr<PtrBase>>},
            {"mpTalkController", offsetof(WalkAnimator, mpTalkController), &GetMetaClassDescription<Ptr<PtrBase>>},
            {"mpForwardController", offsetof(WalkAnimator, mpForwardController),
             &GetMetaClassDescription<Ptr<PtrBase>>},
            {"mPrevPos", offsetof(WalkAnimator, mPrevPos), &GetMetaClassDescription<Vector3>},
            {"mPrevQuat", offsetof(WalkAnimator, mPrevQuat), &GetMetaClassDescription<Quaternion>},
            {"mIdleScaleRange", offsetof(WalkAnimator, mIdleScaleRange), &GetMetaClassDescription<TRange<float>>},
            {"mIdleForceStart", offsetof(WalkAnimator, mIdleForceStart), &GetMetaClassDescription<float>},
        });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_PreloadReferences, &WalkAnimatorPreload, nullptr},
                         {eMetaOpId_CollectReferencedHandles, &WalkAnimatorCollectReferences, nullptr},
                     });
}

void WalkAnimator::ReadAgentClips()
{
    PropertySet* props = mpAgent ? mpAgent->GetAgentProps() : nullptr;
    for (int32_t i = 0; i < kClipCount; ++i)
    {
        const AnimOrChore* clip = props != nullptr ? props->GetKeyValue<AnimOrChore>(*kWalkClipKeys[i]) : nullptr;
        mClips[i] = clip != nullptr ? *clip : AnimOrChore();
    }
    const TRange<float>* scaleRange =
        props != nullptr ? props->GetKeyValue<TRange<float>>(PropertyKeys::IdleScaleRange) : nullptr;
    mIdleScaleRange = scaleRange != nullptr ? *scaleRange : kIdleScaleRangeDefault;
    const float* forceStart = props != nullptr ? props->GetKeyValue<float>(PropertyKeys::IdleForceStart) : nullptr;
    mIdleForceStart = forceStart != nullptr ? *forceStart : kIdleForceStartDefault;
}

void WalkAnimator::UseCurrentPriorities()
{
    GetWalkAnimatorPriorities().mMode |= ePriorities_Current | ePriorities_Set;
}

void WalkAnimator::UsePrioritiesVer2()
{
    UseCurrentPriorities();
    GetWalkAnimatorPriorities().mbVer2 = true;
}

uint32_t WalkAnimator::GetPriorityMode()
{
    return GetWalkAnimatorPriorities().mMode;
}

int32_t WalkAnimator::GetWalkControllerPriority(int32_t index)
{
    const int32_t slot = index == 1 ? 1 : 0;
    return GetWalkAnimatorPriorities().mbVer2 ? kWalkControllerPrioritiesVer2[slot] : kWalkControllerPriorities[slot];
}

void WalkAnimator::ResetPriorities()
{
    GetWalkAnimatorPriorities() = WalkAnimatorPriorities();
}

WalkAnimator* WalkAnimator::FindForAgent(const Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<WalkAnimator>(Symbol()) : nullptr;
}

WalkAnimator* WalkAnimator::GetOrCreateForAgent(Agent* pAgent)
{
    if (WalkAnimator* existing = FindForAgent(pAgent))
        return existing;
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    if (node == nullptr)
        return nullptr;
    auto* walk = new WalkAnimator();
    if (!node->AddObjData(Symbol(), walk))
    {
        delete walk;
        return nullptr;
    }
    walk->SetAgent(Ptr<Agent>(pAgent));
    return walk;
}

void WalkAnimator::AddLookAtKeys(PropertySet& moduleProps)
{
    moduleProps.SetKeyValue(PropertyKeys::LookAtActive, kLookAtActiveDefault);
    moduleProps.SetKeyValue(PropertyKeys::LookAtBufferAngle, kLookAtBufferAngleDefault);
    moduleProps.SetKeyValue(PropertyKeys::LookAtMinBufferAngle, kLookAtMinBufferAngleDefault);
    moduleProps.SetKeyValue(PropertyKeys::LookAtFadeTime, kLookAtFadeTimeDefault);
}

void WalkAnimator::SetLookAtPose(const SkeletonPose& pose, int32_t boneCount)
{
    mLookAtPose.clear();
    if (pose.HasMain())
        for (int32_t bone = 0; bone < boneCount && bone < pose.mBoneCapacity; ++bone)
        {
            Transform transform;
            pose.GetBoneTransform(bone, transform);
            mLookAtPose.push_back(transform);
        }
    mbLookAtPoseValid = true;
}

void WalkAnimator::ClearLookAtPose()
{
    mbLookAtPoseValid = false;
}

bool InstallWalkAnimatorLookAtHooks()
{
    LookAtWalkAnimatorHooks& hooks = GetLookAtWalkAnimatorHooks();
    hooks.hasWalkAnimator = &AgentHasWalkAnimator;
    hooks.setLookAtPose = &KeepLookAtPose;
    hooks.clearLookAtPose = &DropLookAtPose;
    hooks.lookAtPoseBone = &LookAtPoseBone;
    return true;
}

void RemoveWalkAnimatorLookAtHooks()
{
    GetLookAtWalkAnimatorHooks() = LookAtWalkAnimatorHooks();
}
