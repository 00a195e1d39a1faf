#include "core/math/Transform.h"

Vector3 Transform::TransformPoint(const Vector3& p) const
{
    Vector3 rotated;
    RotateVector(rotated, p, mRot);
    return rotated + mTrans;
}

Transform Transform::Relative(const Transform& a, const Transform& b)
{
    const Quaternion inverse = b.mRot.Conjugate();
    Transform r;
    r.mRot = inverse * a.mRot;
    RotateVector(r.mTrans, a.mTrans - b.mTrans, inverse);
    return r;
}
