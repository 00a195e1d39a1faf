#include "animation/SkeletonPoseCompoundValue.h"

#include <new>

#include "animation/AnimationMixerBase.h"
#include "animation/PoseSkeleton.h"
#include "animation/SkeletonPose.h"
#include "animation/SkeletonPoseValue.h"
#include "core/diag/Diagnostics.h"
#include "meta/ComputedValue.h"
#include "meta/MetaDescriptionTables.h"
#include "playback/PlaybackController.h"

SkeletonPoseCompoundValue::~SkeletonPoseCompoundValue()
{
    for (DCArray<Entry>* entries : {&mBlendEntries, &mAdditiveEntries})
        for (int32_t i = 0; i < entries->GetSize(); ++i)
            ReleaseMixerChildValue((*entries)[i].mpBoneValue);
}

SkeletonPoseCompoundValue* SkeletonPoseCompoundValue::Create(const Symbol& name,
                                                             const AnimationValueInterfaceBase* firstBoneValue)
{
    auto* compound = new SkeletonPoseCompoundValue();
    if (compound == nullptr)
        return nullptr;
    compound->mName = name;
    compound->SetMixFlags(kValueKind);
    compound->mFlags.Set(eAnimValue_OwnedByHolder);
    if (firstBoneValue != nullptr)
        compound->mFlags.Set(firstBoneValue->mFlags.mFlags & eCompound_CopiedBits);
    return compound;
}

void SkeletonPoseCompoundValue::AddValueNames(Set<Symbol>& names) const
{
    for (const DCArray<Entry>* entries : {&mBlendEntries, &mAdditiveEntries})
        for (int32_t i = 0; i < entries->GetSize(); ++i)
            if ((*entries)[i].mpBoneValue != nullptr)
                (*entries)[i].mpBoneValue->AddValueNames(names);
}

bool SkeletonPoseCompoundValue::HasEntry(const Symbol& name) const
{
    for (const DCArray<Entry>* entries : {&mBlendEntries, &mAdditiveEntries})
        for (int32_t i = 0; i < entries->GetSize(); ++i)
            if ((*entries)[i].mpBoneValue != nullptr && (*entries)[i].mpBoneValue->mName == name)
                return true;
    return false;
}

bool SkeletonPoseCompoundValue::AddEntry(AnimationValueInterfaceBase* value, float weight)
{
    if (value == nullptr || !value->mFlags.Test(eCompound_Homogeneous))
        return false;
    if (mBlendEntries.GetSize() == 0 && mAdditiveEntries.GetSize() == 0)
        mFlags.Set(eCompound_Homogeneous);
    else if (!mFlags.Test(eCompound_Homogeneous))
    {
        EngineLog(LogLevel::Ordinary, nullptr,
                  "Animation %s: Attempt to mix homogenous and non homogenous data in skeleton for bone %s\n", "",
                  value->mName.AsString());
        return false;
    }
    if (weight <= 1e-5f || HasEntry(value->mName))
        return true;
    if (value->mFlags.Test(eAnimValue_NeedsRefresh))
        value->Refresh();
    const bool additive = value->mFlags.Test(eAnimValue_Additive);
    Entry* entry = additive ? mAdditiveEntries.AddDefault() : mBlendEntries.AddDefault();
    if (entry == nullptr)
        return false;
    if (additive)
        mFlags.Set(eAnimValue_Additive);
    entry->mpBoneValue = value;
    entry->mEntryWeight = weight;
    mBoundSkeletonSerial = 0;
    return true;
}

void SkeletonPoseCompoundValue::BindEntries(const PoseSkeleton& skeleton, bool mirrored)
{
    if (mBoundSkeletonSerial == skeleton.GetSerial() && mbBoundMirrored == mirrored)
        return;
    for (DCArray<Entry>* entries : {&mBlendEntries, &mAdditiveEntries})
        for (int32_t i = 0; i < entries->GetSize(); ++i)
        {
            Entry& entry = (*entries)[i];
            entry.mBoneIndex =
                entry.mpBoneValue != nullptr ? skeleton.FindTargetBone(entry.mpBoneValue->mName, mirrored) : -1;
        }
    mBoundSkeletonSerial = skeleton.GetSerial();
    mbBoundMirrored = mirrored;
}

void SkeletonPoseCompoundValue::ComputeValue(void* pOutput, PlaybackController* pController, float time,
                                             const float* pWeights)
{
    auto* pose = static_cast<SkeletonPose*>(pOutput);
    if (pose == nullptr || pController == nullptr || pose->mpSkeleton == nullptr || pose->mpPose == nullptr)
        return;
    if (pWeights == nullptr)
        pWeights = PoseUnitWeights();
    const bool mirrored = pController->mFlags.Test(PlaybackController::eController_Mirrored);
    BindEntries(*pose->mpSkeleton, mirrored);
    float sum = 0.0f;
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        const bool additive = pass == 1;
        if (additive && pose->mpAdditivePose == nullptr)
            break;
        DCArray<Entry>& entries = additive ? mAdditiveEntries : mBlendEntries;
        for (int32_t i = 0; i < entries.GetSize(); ++i)
        {
            const Entry& entry = entries[i];
            const int32_t k = entry.mBoneIndex;
            if (k < 0 || k >= pose->mBoneCapacity || entry.mpBoneValue == nullptr)
                continue;
            const float w = pWeights[k];
            if (!(w > 1e-5f))
                continue;
            const float contribution = w * entry.mEntryWeight;
            ComputedValue<Transform> record;
            entry.mpBoneValue->ComputeValue(&record, pController, time, &contribution);
            if (mirrored)
                MirrorPoseTransform(additive ? record.mAdditiveValue : record.mValue);
            const float boneContribution = ComputedContributionOf(record);
            if (additive)
                SkeletonPose::SetBoneTransform(pose->mpAdditivePose, k, record.mAdditiveValue);
            SkeletonPose::SetBoneTransform(pose->mpPose, k, record.mValue);
            pose->mpContribution[k] = boneContribution;
            sum += boneContribution;
        }
    }
    RaisePoseCoverage(pose->mCoverage, sum, pose->mBoneCapacity);
}

MetaClassDescription* SkeletonPoseCompoundValue::GetValueClassDescription() const
{
    return ::GetMetaClassDescription<SkeletonPose>();
}

MetaClassDescription* SkeletonPoseCompoundValue::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<SkeletonPoseCompoundValue>();
}
