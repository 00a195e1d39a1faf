#pragma once

// Key arithmetic of transform tracks and of path-following focus keys.

#include "animation/AnimatedKeyRules.h"
#include "animation/CompressedPathInfoKey.h"
#include "animation/TransformSpline.h"

// A transform blends its rotation along the shorter arc (not renormalised) and its translation
// linearly; a spline segment is the transform spline with its rotation normalised. An empty track
// has the zero rotation; an additive result below full contribution is scaled part by part. Its
// rate on a knot-to-knot segment is the rotation covered so far and the translation's rate in the
// earlier key's frame; on a spline segment the translation's rate per unit of u, with the rotation
// of the knot-to-knot rule normalised.
template <>
struct AnimatedKeyRules<Transform> : AnimatedKeyRulesBase<Transform, AnimatedKeyRules<Transform>>
{
    using RotationRules = AnimatedKeyRules<Quaternion>;
    using TranslationRules = AnimatedKeyRules<Vector3>;
    static constexpr bool kScalesAdditive = true;

    static Transform Zero() { return Transform(Quaternion(0, 0, 0, 0), Vector3()); }
    static Transform Interpolate(const Transform& a, const Transform& b, float u)
    {
        return Transform(RotationRules::Interpolate(a.mRot, b.mRot, u),
                         TranslationRules::Interpolate(a.mTrans, b.mTrans, u));
    }
    static Transform Reflect(const Transform& w, const Transform& v)
    {
        return Transform(RotationRules::Interpolate(w.mRot, v.mRot, 2.0f), v.mTrans * 2.0f - w.mTrans);
    }
    static Transform Spline(const Transform& p0, const Transform& p1, const Transform& p2, const Transform& p3, float u)
    {
        Transform out = TransformSpline(p0, p1, p2, p3).Evaluate(u);
        out.mRot.Normalize();
        return out;
    }
    static Transform SplineDerivative(const Transform& p0, const Transform& p1, const Transform& p2,
                                      const Transform& p3, float u)
    {
        return Transform(RotationRules::SplineDerivative(p0.mRot, p1.mRot, p2.mRot, p3.mRot, u),
                         TransformSpline(p0, p1, p2, p3).EvaluateTranslationDerivative(u));
    }
    static Transform KnotRateAt(const Transform& a, const Transform& b, float recip, float u)
    {
        Vector3 step = RotateVector(b.mTrans - a.mTrans, a.mRot.Conjugate());
        return Transform(RotationRules::KnotRateAt(a.mRot, b.mRot, recip, u), step * recip);
    }
    static Transform Additive(const Transform& t, float c)
    {
        return Transform(RotationRules::Additive(t.mRot, c), TranslationRules::Additive(t.mTrans, c));
    }
};

// A focus key keeps the names of its first operand and blends the offset and the damping as
// numbers; its spline segment is the generic one over the key's own scale and add (P0's names).
template <>
struct AnimatedKeyRules<CompressedPathInfoKey>
    : AnimatedKeyRulesBase<CompressedPathInfoKey, AnimatedKeyRules<CompressedPathInfoKey>>
{
    using Key = CompressedPathInfoKey;

    static Key Interpolate(const Key& a, const Key& b, float u)
    {
        return WithNumbers(a, a.mFocusAgentOffset + (b.mFocusAgentOffset - a.mFocusAgentOffset) * u,
                           a.mfDampingFactor + (b.mfDampingFactor - a.mfDampingFactor) * u);
    }
    static Key Reflect(const Key& w, const Key& v)
    {
        return WithNumbers(w, v.mFocusAgentOffset * 2.0f - w.mFocusAgentOffset,
                           2.0f * v.mfDampingFactor - w.mfDampingFactor);
    }
    static Key KnotRate(const Key& a, const Key& b, float recip)
    {
        return WithNumbers(a, (b.mFocusAgentOffset - a.mFocusAgentOffset) * recip,
                           (b.mfDampingFactor - a.mfDampingFactor) * recip);
    }

private:
    static Key WithNumbers(const Key& names, const Vector3& offset, float damping)
    {
        Key out;
        out.mFocusAgentName = names.mFocusAgentName;
        out.mFocusAgentBoneName = names.mFocusAgentBoneName;
        out.mFocusAgentOffset = offset;
        out.mfDampingFactor = damping;
        return out;
    }
};
