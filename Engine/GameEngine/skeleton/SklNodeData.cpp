#include "skeleton/SklNodeData.h"

#include "core/diag/Diagnostics.h"

namespace
{
constexpr float kMinBoneLength = 1e-6f;
constexpr float kFullRotationWeight = 0.999999f;

Vector3 MultiplyComponents(const Vector3& a, const Vector3& b)
{
    return Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
}
} // namespace

SklNodeData::SklNodeData()
{
    mNode.ModifyRefCount(1);
}

SklNodeData::SklNodeData(const SklNodeData&) : SklNodeData() {}

SklNodeData& SklNodeData::operator=(const SklNodeData& other)
{
    mPoseRot = other.mPoseRot;
    mPoseTrans = other.mPoseTrans;
    mRestXform = other.mRestXform;
    mTranslationScale = other.mTranslationScale;
    mTranslationFrame = other.mTranslationFrame;
    mFlags = other.mFlags;
    mpIKParticle = other.mpIKParticle;
    mpParentData = other.mpParentData;
    return *this;
}

SklNodeData::~SklNodeData()
{
    mNode.DeleteAllObjData();
    // The extra reference goes without reaching the pool: the node dies with the record.
    --mNode.mRefCount;
}

void SklNodeData::SetRestFromEntry(const Skeleton::Entry& entry)
{
    mRestXform = entry.mRestXform;
    if (entry.mBoneLength > kMinBoneLength)
    {
        const float length = entry.mBoneLength;
        mTranslationScale = Vector3(length, length, length);
        mTranslationFrame = entry.mTranslationFrame;
    }
    else
    {
        mTranslationScale = Vector3::UnitScale;
        mTranslationFrame = Quaternion();
    }
}

void SklNodeData::SetupFromEntry(const Skeleton::Entry& entry)
{
    mNode.mName = entry.mJointName;
    if (!mNode.IsStatic())
    {
        mNode.mLocalXform.mTrans = entry.mLocalPos;
        mNode.Invalidate();
        mNode.mLocalXform.mRot = entry.mLocalQuat;
        mNode.Invalidate();
    }
    SetRestFromEntry(entry);
    mPoseRot = entry.mLocalQuat;
    mPoseTrans =
        RotateVector(DivideByTranslationScale(entry.mLocalPos, mTranslationScale), mTranslationFrame.Conjugate());
}

bool SklNodeData::SetTranslationMode(bool boneFrame, const Vector3& animScale)
{
    if ((mFlags & eFlag_TranslationModes) == 0)
    {
        const Transform& local = mNode.mLocalXform;
        if (boneFrame)
        {
            mFlags |= eFlag_BoneFrameTranslation;
            mPoseTrans =
                RotateVector(DivideByTranslationScale(local.mTrans, mTranslationScale), mTranslationFrame.Conjugate());
        }
        else
        {
            mFlags |= eFlag_ScaleTranslation;
            mTranslationScale = animScale;
            mTranslationFrame = Quaternion();
            mPoseTrans = DivideByTranslationScale(local.mTrans, animScale);
        }
        mPoseRot = local.mRot;
        return true;
    }
    const bool agrees = boneFrame ? (mFlags & eFlag_BoneFrameTranslation) != 0 : (mFlags & eFlag_ScaleTranslation) != 0;
    if (!agrees)
        EngineLog(LogLevel::Diagnostic, "Skeleton", "joint %llu: translation modes of its values conflict",
                  static_cast<unsigned long long>(mNode.mName.GetCRC()));
    return agrees;
}

void SklNodeData::Apply(const Transform& value, const Transform* pSecond, float translationWeight, float rotationWeight)
{
    Vector3 t = mPoseTrans + (value.mTrans - mPoseTrans) * translationWeight;
    Quaternion r = value.mRot;
    if (rotationWeight <= kFullRotationWeight)
    {
        const Quaternion base = (mFlags & eFlag_BlendFromPose) != 0 ? mPoseRot : Quaternion();
        Quaternion::Nlerp(r, base, value.mRot, rotationWeight);
    }
    if ((mFlags & eFlag_DrivenByIK) == 0)
    {
        mPoseRot = r;
        mPoseTrans = t;
    }
    if (pSecond != nullptr)
    {
        t = t + RotateVector(pSecond->mTrans, r);
        r = r * pSecond->mRot;
    }
    if (mNode.IsStatic())
        return;
    mNode.mLocalXform.mRot = r;
    mNode.mLocalXform.mTrans = ToJointTranslation(t);
    mNode.Invalidate();
}

Vector3 SklNodeData::ToJointTranslation(const Vector3& animation) const
{
    return RotateVector(MultiplyComponents(animation, mTranslationScale), mTranslationFrame);
}

Vector3 SklNodeData::ToAnimationTranslation(const Vector3& joint) const
{
    const Vector3 r = RotateVector(joint, mTranslationFrame.Conjugate());
    const Vector3& s = mTranslationScale;
    return Vector3(s.x != 0.0f ? r.x / s.x : r.x, s.y != 0.0f ? r.y / s.y : r.y, s.z != 0.0f ? r.z / s.z : r.z);
}

void SklNodeData::ApplyPoseTransform(const Transform& value, float translationWeight, float rotationWeight)
{
    Apply(value, nullptr, translationWeight, rotationWeight);
}

void SklNodeData::ApplyPoseTransformPair(const Transform& value, const Transform& second, float translationWeight,
                                         float rotationWeight)
{
    Apply(value, &second, translationWeight, rotationWeight);
}
