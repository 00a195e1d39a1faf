#pragma once

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

// Rotation followed by translation: world = RotateVector(local, mRot) + mTrans.
struct Transform
{
    Quaternion mRot;
    Vector3 mTrans;

    constexpr Transform() = default;
    constexpr Transform(const Quaternion& rot, const Vector3& trans) : mRot(rot), mTrans(trans) {}

    constexpr bool operator==(const Transform& o) const { return mRot == o.mRot && mTrans == o.mTrans; }
    constexpr bool operator!=(const Transform& o) const { return !(*this == o); }

    // The point p of local space in the space this transform leads to.
    Vector3 TransformPoint(const Vector3& p) const;

    // a expressed relative to b: rotation conj(b.mRot) * a.mRot, translation
    // (a.mTrans - b.mTrans) rotated by conj(b.mRot).
    static Transform Relative(const Transform& a, const Transform& b);

    // b first, then a (a the parent, b the child): rotation a.mRot * b.mRot, translation
    // a.mTrans + b.mTrans rotated by a.mRot.
    static Transform Multiply(const Transform& a, const Transform& b);

    // The inverse of t: rotation conj(t.mRot), translation -t.mTrans rotated by conj(t.mRot).
    // Exact only for unit rotations; nothing here normalises.
    static Transform InverseRotateTranslate(const Transform& t);
};
