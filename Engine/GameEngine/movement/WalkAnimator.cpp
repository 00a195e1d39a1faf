#include "movement/WalkAnimator.h"

#include "animation/SkeletonPose.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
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
