#include "skeleton/Procedural_LookAt_Value.h"

#include "animation/PoseSkeleton.h"
#include "animation/SkeletonPose.h"
#include "core/thread/FrameTimer.h"
#include "playback/PlaybackController.h"
#include "scene/agent/Agent.h"
#include "skeleton/LookAtWalkAnimatorHooks.h"
#include "skeleton/Procedural_LookAt.h"

namespace
{
constexpr float kMinBoneContribution = 1e-5f;
constexpr float kMinPoseWeight = 1e-6f;
const Symbol kWholePoseName("SkeletonPose");
} // namespace

void Procedural_LookAt_Value::NameForHost(const Procedural_LookAt& lookAt)
{
    if (lookAt.mbUsePrivateNode)
    {
        mName = lookAt.mPrivateNodeSymbol;
        mBoneName = Symbol();
        SetMixFlags(kNodeKind);
        mFlags.Clear(eAnimValue_SkipNameGather);
        return;
    }
    mName = kWholePoseName;
    mBoneName = lookAt.mHostNodeSymbol;
    SetMixFlags(kPoseKind);
    mFlags.Set(eAnimValue_SkipNameGather);
    mBoneIndexStamp = 0;
}

MetaClassDescription* Procedural_LookAt_Value::GetValueClassDescription() const
{
    if (GetValueKind() == kNodeKind)
        return ::GetMetaClassDescription<Transform>();
    return ::GetMetaClassDescription<SkeletonPose>();
}

void Procedural_LookAt_Value::ComputeValue(void* pOutput, PlaybackController* pController, float,
                                           const float* pContribution)
{
    auto* instance =
        pController != nullptr ? pController->GetObjData<Procedural_LookAt_InstanceData>(Symbol()) : nullptr;
    if (instance == nullptr || mpLookAt == nullptr || pOutput == nullptr || pContribution == nullptr)
        return;
    ComputeFor(*instance, pOutput, pContribution, LookAtTimeStep(instance->mpHostAgent.Get()),
               FrameTimer::GetFrameNumber(), pController->mFlags.Test(kWalkPoseControllerFlag));
}

void Procedural_LookAt_Value::ComputeFor(Procedural_LookAt_InstanceData& instance, void* pOutput,
                                         const float* pContribution, float timeStep, int32_t frame,
                                         bool walkPoseController)
{
    const std::optional<float> weight = instance.mFade.StepFrame(timeStep, frame);
    Agent* host = instance.mpHostAgent.Get();
    const bool wholePose = GetValueKind() == kPoseKind;
    if (!weight)
    {
        ClearLookAtWalkPose(host);
        if (wholePose)
            WritePose(pOutput, pContribution, Transform(), 0.0f);
        else
        {
            auto& output = *static_cast<Output*>(pOutput);
            output.mTransContribution = 0.0f;
            output.mRotContribution = 0.0f;
        }
        return;
    }
    const Transform value = mpLookAt->ComputeRotation(instance, timeStep);
    if (!wholePose)
    {
        auto& output = *static_cast<Output*>(pOutput);
        output.mValue = value;
        output.mTransContribution = 0.0f;
        output.mRotContribution = *weight * pContribution[0];
        return;
    }
    WritePose(pOutput, pContribution, value, *weight);
    if (Procedural_LookAt::IsAnimatedLookAtOn() &&
        mpLookAt->mLookAtComputeStage == Procedural_LookAt::eComputeStage_Idle)
        HandLookAtPoseToWalkAnimator(host, *static_cast<const SkeletonPose*>(pOutput), walkPoseController);
}

void Procedural_LookAt_Value::WritePose(void* pOutput, const float* pContribution, const Transform& value, float weight)
{
    auto& pose = *static_cast<SkeletonPose*>(pOutput);
    float written = 0.0f;
    if (pose.mpSkeleton != nullptr && pose.HasMain())
    {
        if (pose.mpSkeleton->GetSerial() != mBoneIndexStamp)
        {
            mBoneIndexStamp = pose.mpSkeleton->GetSerial();
            mBoneIndex = pose.mpSkeleton->FindEntryIndex(mBoneName);
        }
        if (mBoneIndex >= 0 && mBoneIndex < pose.mBoneCapacity && pContribution[mBoneIndex] > kMinBoneContribution)
        {
            pose.SetBoneTransform(mBoneIndex, value);
            written = weight * pContribution[mBoneIndex];
            pose.mpContribution[mBoneIndex] = written;
        }
    }
    pose.mCoverage = written >= kMinPoseWeight ? ePoseCoverage_Partial : ePoseCoverage_None;
}
