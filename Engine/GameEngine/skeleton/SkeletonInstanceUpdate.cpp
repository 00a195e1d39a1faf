// A skeleton instance's frame: which update runs (once per engine frame, full or root only, own or
// copied from the instance it shares), the pose evaluation into the joints, and the skinning
// matrices.

#include <algorithm>
#include <new>

#include "animation/AnimationMixerBase.h"
#include "animation/SkeletonPose.h"
#include "core/memory/MainHeap.h"
#include "core/memory/ThreadTempAlloc.h"
#include "core/thread/FrameTimer.h"
#include "meta/ComputedValue.h"
#include "scene/agent/Agent.h"
#include "skeleton/IKSkeleton.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
constexpr size_t kSkinningMatrixAlignment = 16;

// The output record a transform mixer is evaluated into before its result is applied.
ComputedValue<Transform> EmptyTransformOutput()
{
    ComputedValue<Transform> output;
    output.mValue = Transform(Quaternion(0.0f, 0.0f, 0.0f, 0.0f), Vector3());
    output.mAdditiveValue = Transform();
    output.mTransContribution = 0.0f;
    output.mRotContribution = 0.0f;
    output.mAdditiveMix = 1.0f;
    return output;
}

void ApplyTransformMixer(AnimationMixerBase& mixer, SklNodeData& joint)
{
    ComputedValue<Transform> output = EmptyTransformOutput();
    const float contribution = 1.0f;
    mixer.ComputeValue(&output, nullptr, 0.0f, &contribution);
    joint.ApplyPoseTransformPair(output.mValue, output.mAdditiveValue, output.mTransContribution,
                                 output.mRotContribution);
}
} // namespace

Transform SkinningTransform(const Transform& jointGlobal, const Transform& agentGlobal, const Transform& rest)
{
    return Transform::Multiply(Transform::Relative(jointGlobal, agentGlobal), Transform::InverseRotateTranslate(rest));
}

// ---- Choosing the update ------------------------------------------------------------------------

void SkeletonInstance::Update()
{
    const int32_t frame = FrameTimer::GetFrameNumber();
    if (mLastUpdateFrame == frame)
        return;
    if (SkeletonInstance* source = GetSourceInstance())
        CopyPoseFromSource(*source, !mbFullPose);
    else if (mbFullPose)
        UpdateFull();
    else
        UpdateRootOnly();
    mLastUpdateFrame = frame;
}

void SkeletonInstance::UpdateForced(bool rootOnly, bool force)
{
    const int32_t frame = FrameTimer::GetFrameNumber();
    if (frame == mLastUpdateFrame && !force && (rootOnly || mbFullPose))
        return;
    if (SkeletonInstance* source = GetSourceInstance())
        CopyPoseFromSource(*source, rootOnly);
    else if (!rootOnly)
        UpdateFull();
    else
        UpdateRootOnly();
    mLastUpdateFrame = frame;
}

SkeletonInstance* SkeletonInstance::GetSourceInstance() const
{
    if (mShareSkeletonAgentName == Symbol())
        return nullptr;
    SkeletonInstance* source = FindForAgent(Agent::FindAgent(mShareSkeletonAgentName));
    if (source == nullptr || source == this || source->mShareSkeletonAgentName != Symbol())
        return nullptr;
    return source;
}

const Handle<Skeleton>& SkeletonInstance::GetSkeletonHandle() const
{
    if (const SkeletonInstance* source = GetSourceInstance())
        return source->mhSkeleton;
    return mhSkeleton;
}

const Matrix4* SkeletonInstance::GetSkinningMatrices() const
{
    if (mbOwnsSkinningMatrices)
        return mpSkinningMatrices;
    // A borrowed buffer is read through the source each time: it may have replaced or freed it.
    const SkeletonInstance* source = mpMatrixSource.Get();
    return source != nullptr ? source->GetSkinningMatrices() : nullptr;
}

SkeletonInstance* SkeletonInstance::ParentAgentInstance() const
{
    Agent* agent = mpAgent.Get();
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    Node* parent = node != nullptr ? node->mpParent : nullptr;
    Agent* parentAgent = parent != nullptr ? parent->GetAgent() : nullptr;
    SkeletonInstance* instance = parentAgent != nullptr && parentAgent != agent ? FindForAgent(parentAgent) : nullptr;
    return instance != this ? instance : nullptr;
}

Transform SkeletonInstance::AgentGlobalTransform() const
{
    Agent* agent = mpAgent.Get();
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    if (node != nullptr)
        return node->GetGlobalTransform();
    // Without an agent the instance node stands for it.
    Node* instanceNode = mpInstanceNode.Get();
    return instanceNode != nullptr ? instanceNode->GetGlobalTransform() : Transform();
}

// ---- Updates ------------------------------------------------------------------------------------

void SkeletonInstance::UpdateFull()
{
    mbFullPose = true;
    if (SkeletonInstance* parent = ParentAgentInstance())
        parent->Update();
    ApplyPose();
    if (mpIKSkeleton && mbUseAnimationConstraints)
    {
        mpIKSkeleton->BeginSolve(*this);
        mpIKSkeleton->Solve(*this);
    }
    EnsureOwnMatrices();
    if (mpSkinningMatrices == nullptr)
        return;
    const Transform agentGlobal = AgentGlobalTransform();
    for (int32_t i = 0; i < mNodes.GetSize(); ++i)
        ComputeSkinningMatrix(i, agentGlobal, mbUseProceduralJointCorners);
}

void SkeletonInstance::UpdateRootOnly()
{
    mbFullPose = false;
    if (SkeletonInstance* parent = ParentAgentInstance())
        parent->UpdateForced(!parent->mbFullPose, false);
    EnsureOwnMatrices();
    if (mpRootMixer != nullptr && mNodes.GetSize() > 0)
    {
        ApplyTransformMixer(*mpRootMixer, mNodes[0]);
        if (mpSkinningMatrices != nullptr)
            ComputeSkinningMatrix(0, AgentGlobalTransform(), false);
    }
    ApplyExtraNodeMixers();
}

void SkeletonInstance::ApplyPose()
{
    Skeleton* resource = GetSkeleton();
    const Skeleton* poseSkeleton = mpActiveSubset ? mpActiveSubset.get() : resource;
    if (mpPoseMixer != nullptr && poseSkeleton != nullptr)
    {
        const int32_t count = poseSkeleton->GetEntryCount();
        FrameTempScope scope;
        SkeletonPose pose(poseSkeleton);
        if (pose.Allocate(scope))
        {
            mpPoseMixer->ComputeValue(&pose, nullptr, 0.0f, PoseUnitWeights());
            if (mpPoseMixer->mFlags.Test(eAnimValue_NeedsRefresh))
                mpPoseMixer->Refresh();
            const bool additive = mpPoseMixer->mFlags.Test(eAnimValue_Additive);
            const int32_t* sourceIndices = poseSkeleton == resource ? nullptr : poseSkeleton->GetBaseIndices();
            for (int32_t i = 0; i < count && i < pose.mBoneCapacity; ++i)
            {
                const int32_t j = sourceIndices != nullptr ? sourceIndices[i] : i;
                if (j < 0 || j >= mNodes.GetSize())
                    continue;
                const float w = pose.mpContribution[i];
                Transform value;
                pose.GetBoneTransform(i, value);
                if (!additive)
                {
                    mNodes[j].ApplyPoseTransform(value, w, w);
                    continue;
                }
                Transform second;
                SkeletonPose::GetBoneTransform(pose.mpAdditivePose, i, second);
                mNodes[j].ApplyPoseTransformPair(value, second, w, w);
            }
        }
    }
    ApplyExtraNodeMixers();
}

void SkeletonInstance::ApplyExtraNodeMixers()
{
    for (SklExtraNodeData* extra = mExtraNodes.GetHead(); extra != nullptr;
         extra = LinkedList<SklExtraNodeData>::Next(extra))
        if (extra->mpMixer != nullptr)
            ApplyTransformMixer(*extra->mpMixer, *extra);
}

void SkeletonInstance::CopyPoseFromSource(SkeletonInstance& source, bool rootOnly)
{
    mbFullPose = !rootOnly;
    const bool sameSkeleton = source.mhSkeleton == mhSkeleton;
    Skeleton* sourceSkeleton = source.GetSkeleton();
    const int32_t count = rootOnly ? std::min<int32_t>(1, mNodes.GetSize()) : mNodes.GetSize();
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t from = i;
        if (!rootOnly && !sameSkeleton)
            from = sourceSkeleton != nullptr ? sourceSkeleton->FindEntryIndex(mNodes[i].GetNode().mName) : -1;
        if (from < 0 || from >= source.mNodes.GetSize())
            continue;
        Node& node = mNodes[i].GetNode();
        if (node.IsStatic())
            continue;
        node.mLocalXform = source.mNodes[from].GetNode().mLocalXform;
        node.Invalidate();
    }
    ReleaseMatrices();
    mpMatrixSource = &source;
}

// ---- Skinning matrices --------------------------------------------------------------------------

void SkeletonInstance::ReleaseMatrices()
{
    if (mbOwnsSkinningMatrices)
        MainHeap::Free(mpSkinningMatrices);
    mpSkinningMatrices = nullptr;
    mbOwnsSkinningMatrices = false;
    mpMatrixSource = nullptr;
}

void SkeletonInstance::EnsureOwnMatrices()
{
    if (mbOwnsSkinningMatrices && mpSkinningMatrices != nullptr)
        return;
    ReleaseMatrices();
    const int32_t count = mNodes.GetSize();
    if (count == 0)
        return;
    void* block = MainHeap::Alloc(sizeof(Matrix4) * static_cast<size_t>(count), kSkinningMatrixAlignment);
    if (block == nullptr)
        return;
    mpSkinningMatrices = static_cast<Matrix4*>(block);
    for (int32_t i = 0; i < count; ++i)
        new (mpSkinningMatrices + i) Matrix4();
    mbOwnsSkinningMatrices = true;
}

void SkeletonInstance::ComputeSkinningMatrix(int32_t joint, const Transform& agentGlobal, bool corners)
{
    SklNodeData& data = mNodes[joint];
    const Transform skin =
        corners ? ComputeCornerTransform(data, agentGlobal)
                : Transform::Multiply(Transform::Relative(data.GetNode().GetGlobalTransform(), agentGlobal),
                                      mInverseRestXforms[static_cast<size_t>(joint)]);
    mpSkinningMatrices[joint].FromRotationTranslation(skin.mRot, skin.mTrans);
}
