#pragma once

// The spline segment of transform and location tracks: the four rotations are splined as
// rotations, the four translations as a cubic Catmull-Rom segment of three floats.

#include "animation/CatmullRomCoefficients.h"
#include "core/math/Transform.h"

struct TransformSpline
{
    Quaternion mRotations[4];
    CatmullRomCoefficients<Vector3> mTranslation;

    TransformSpline(const Transform& p0, const Transform& p1, const Transform& p2, const Transform& p3)
        : mRotations{p0.mRot, p1.mRot, p2.mRot, p3.mRot}, mTranslation(p0.mTrans, p1.mTrans, p2.mTrans, p3.mTrans)
    {
    }

    // The rotation spline takes u below 0, and NaN, as 0 and u from 1 on as 1; the translation
    // takes u up to 0 as 0 and anything not at most 1, NaN included, as 1.
    Transform Evaluate(float u) const
    {
        Transform out;
        Quaternion::CatmullRom(mRotations, out.mRot, u >= 0.0f ? u : 0.0f);
        out.mTrans = mTranslation.Evaluate(u);
        return out;
    }
    // The translation's rate per unit of u.
    Vector3 EvaluateTranslationDerivative(float u) const { return mTranslation.EvaluateDerivative(u); }
};
