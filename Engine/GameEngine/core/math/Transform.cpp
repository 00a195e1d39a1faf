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
    r.mRot = Quaternion::Multiply(inverse, a.mRot);
    RotateVector(r.mTrans, a.mTrans - b.mTrans, inverse);
    return r;
}

Transform Transform::Multiply(const Transform& a, const Transform& b)
{
    Transform r;
    r.mRot = Quaternion::Multiply(a.mRot, b.mRot);
    RotateVector(r.mTrans, b.mTrans, a.mRot);
    r.mTrans += a.mTrans;
    return r;
}

Transform Transform::InverseRotateTranslate(const Transform& t)
{
    Transform r;
    r.mRot = t.mRot.Conjugate();
    RotateVector(r.mTrans, -t.mTrans, r.mRot);
    return r;
}
