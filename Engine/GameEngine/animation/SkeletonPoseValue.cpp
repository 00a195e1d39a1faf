#include "animation/SkeletonPoseValue.h"

#include <new>

#include "animation/KeyframedValueInterface.h"
#include "animation/MixerScratch.h"
#include "animation/PoseSkeleton.h"
#include "animation/SkeletonPose.h"
#include "animation/TransformSpline.h"
#include "playback/PlaybackController.h"

void SkeletonPoseValue::AddValueNames(Set<Symbol>& names) const
{
    for (int32_t i = 0; i < mBones.GetSize(); ++i)
        if ((mBones[i].mFlags & eBoneEntry_SkipName) == 0)
            names.insert(mBones[i].mName);
}

bool SkeletonPoseValue::SamplesMatchBones() const
{
    const int32_t bones = mBones.GetSize();
    for (int32_t s = 0; s < mSamples.GetSize(); ++s)
        if (mSamples[s].mValues.GetSize() != bones || mSamples[s].mTangents.GetSize() != bones)
            return false;
    return true;
}

int32_t SkeletonPoseValue::FixupSamples()
{
    const int32_t n = mSamples.GetSize();
    for (int32_t i = 0; i < n; ++i)
    {
        if (i + 1 == n)
        {
            mSamples[i].mRecipTimeToNextSample = 1.0f;
            continue;
        }
        const float gap = mSamples[i + 1].mTime - mSamples[i].mTime;
        mSamples[i].mRecipTimeToNextSample = gap > 1e-4f ? 1.0f / gap : 0.0f;
    }
    return n;
}

void SkeletonPoseValue::BindBones(SkeletonPoseValueContext& context, const PoseSkeleton& skeleton, bool mirrored) const
{
    for (int32_t i = 0; i < mBones.GetSize(); ++i)
        context.mpBoneIndices[i] = skeleton.FindTargetBone(mBones[i].mName, mirrored);
    context.mSkeletonSerial = skeleton.GetSerial();
    context.mbMirrored = mirrored;
}

SkeletonPoseValueContext* SkeletonPoseValue::FindOrBindContext(PlaybackController& controller,
                                                               const PoseSkeleton& skeleton, bool mirrored)
{
    const Symbol name = PoseValueContextName(this);
    auto* context = controller.GetObjData<SkeletonPoseValueContext>(name);
    if (context == nullptr)
    {
        context = new (std::nothrow) SkeletonPoseValueContext();
        if (context == nullptr)
            return nullptr;
        context->mpBoneIndices = new (std::nothrow) int32_t[static_cast<size_t>(mBones.GetSize()) + 1];
        if (context->mpBoneIndices == nullptr || !controller.AddObjData(name, context))
        {
            delete context;
            return nullptr;
        }
        BindBones(*context, skeleton, mirrored);
    }
    else if (context->mbMirrored != mirrored || context->mSkeletonSerial != skeleton.GetSerial())
    {
        BindBones(*context, skeleton, mirrored);
    }
    return context;
}

// The bone entries a sample can serve: a sample built in memory may be shorter than the bone list.
static int32_t SampleWidth(const SkeletonPoseValue::Sample& sample)
{
    const int32_t values = sample.mValues.GetSize();
    const int32_t modes = sample.mTangents.GetSize();
    return values < modes ? values : modes;
}

int32_t SkeletonPoseValue::Interpolate(int32_t lo, int32_t hi, float f, Transform* transforms) const
{
    const Sample& a = mSamples[lo];
    const Sample& b = mSamples[hi];
    const int32_t n = mSamples.GetSize();
    const int32_t count = SampleWidth(a) < SampleWidth(b) ? SampleWidth(a) : SampleWidth(b);
    for (int32_t i = 0; i < count; ++i)
    {
        const Transform& A = a.mValues[i];
        const Transform& B = b.mValues[i];
        const int32_t ta = a.mTangents[i];
        const int32_t tb = b.mTangents[i];
        if (ta == eTangentKnot && tb == eTangentKnot)
        {
            Slerp(transforms[i].mRot, A.mRot, B.mRot, f);
            transforms[i].mTrans = A.mTrans + (B.mTrans - A.mTrans) * f;
            continue;
        }
        if (ta == eTangentStepped)
        {
            transforms[i] = A;
            continue;
        }
        Transform before;
        if (ta == eTangentFlat)
            before = B;
        else if (ta == eTangentSmooth)
            before = lo >= 1 && i < mSamples[lo - 1].mValues.GetSize() ? mSamples[lo - 1].mValues[i] : A;
        else
        {
            Slerp(before.mRot, B.mRot, A.mRot, 2.0f);
            before.mTrans = B.mTrans + (A.mTrans - B.mTrans) * 2.0f;
        }
        Transform after;
        if (tb == eTangentFlat)
            after = A;
        else if (tb == eTangentSmooth)
            after = hi + 1 < n && i < mSamples[hi + 1].mValues.GetSize() ? mSamples[hi + 1].mValues[i] : B;
        else
        {
            Slerp(after.mRot, A.mRot, B.mRot, 2.0f);
            after.mTrans = A.mTrans + (B.mTrans - A.mTrans) * 2.0f;
        }
        transforms[i] = TransformSpline(before, A, B, after).Evaluate(f);
    }
    return count;
}

void SkeletonPoseValue::ApplyTransforms(const SkeletonPoseValueContext& context, SkeletonPose& pose,
                                        const Transform* transforms, int32_t count, const float* pWeights,
                                        bool mirrored)
{
    if (mFlags.Test(eAnimValue_NeedsRefresh))
        Refresh();
    const int32_t bones = count < mBones.GetSize() ? count : mBones.GetSize();
    // Additive values scale from identity by the bone weight into the additive rows and report no
    // coverage; the others write unscaled rows with the weight as the bone's contribution.
    const bool additive = mFlags.Test(eAnimValue_Additive);
    float* rows = additive ? pose.mpAdditivePose : pose.mpPose;
    float sum = 0.0f;
    for (int32_t i = 0; i < bones; ++i)
    {
        const int32_t k = context.mpBoneIndices[i];
        if (k < 0 || k >= pose.mBoneCapacity)
            continue;
        const float w = pWeights[k];
        Transform t = transforms[i];
        t.mRot.Normalize();
        if (additive)
        {
            Quaternion scaled;
            Slerp(scaled, Quaternion(), t.mRot, w);
            t.mRot = scaled;
            t.mTrans *= w;
        }
        if (mirrored)
            MirrorPoseTransform(t);
        SkeletonPose::SetBoneTransform(rows, k, t);
        if (!additive)
        {
            pose.mpContribution[k] = w;
            sum += w;
        }
    }
    if (additive)
        pose.mCoverage = ePoseCoverage_None;
    else
        RaisePoseCoverage(pose.mCoverage, sum, pose.mBoneCapacity);
}

void SkeletonPoseValue::ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pWeights)
{
    const int32_t n = mSamples.GetSize();
    auto* pose = static_cast<SkeletonPose*>(pOutput);
    if (n == 0 || pose == nullptr || pController == nullptr || pose->mpSkeleton == nullptr || pose->mpPose == nullptr)
        return;
    if (mFlags.Test(eAnimValue_Additive) && pose->mpAdditivePose == nullptr)
        return;
    if (pWeights == nullptr)
        pWeights = PoseUnitWeights();
    const bool mirrored = pController->mFlags.Test(PlaybackController::eController_Mirrored);
    SkeletonPoseValueContext* context = FindOrBindContext(*pController, *pose->mpSkeleton, mirrored);
    if (context == nullptr)
        return;

    if (time < mSamples[0].mTime || n == 1)
    {
        const DCArray<Transform>& values = mSamples[0].mValues;
        ApplyTransforms(*context, *pose, values.GetSize() > 0 ? &values[0] : nullptr, values.GetSize(), pWeights,
                        mirrored);
        return;
    }
    if (time >= mSamples[n - 1].mTime)
    {
        const DCArray<Transform>& values = mSamples[n - 1].mValues;
        ApplyTransforms(*context, *pose, values.GetSize() > 0 ? &values[0] : nullptr, values.GetSize(), pWeights,
                        mirrored);
        return;
    }
    int32_t lo = 0;
    int32_t hi = n - 1;
    while (hi - lo > 1)
    {
        const int32_t mid = (lo + hi) / 2;
        if (time >= mSamples[mid].mTime)
            lo = mid;
        else
            hi = mid;
    }
    const float f = (time - mSamples[lo].mTime) * mSamples[lo].mRecipTimeToNextSample;
    MixerScratch<Transform, 16> scratch(mBones.GetSize());
    if (scratch.Count() != mBones.GetSize() || (mBones.GetSize() > 0 && scratch.Data() == nullptr))
        return;
    const int32_t count = Interpolate(lo, hi, f, scratch.Data());
    ApplyTransforms(*context, *pose, scratch.Data(), count, pWeights, mirrored);
}
