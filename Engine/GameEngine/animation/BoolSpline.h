#pragma once

// The spline of a bool track: the Catmull-Rom coefficients of the four points taken as 0 or 1, each
// reduced to 1 when it is not zero, and the cubic (or its slope) tested against zero. The key times
// take no part.

#include "animation/CatmullRomCoefficients.h"

inline CatmullRomCoefficients<float> BoolSplineCoefficients(bool p0, bool p1, bool p2, bool p3)
{
    CatmullRomCoefficients<float> c(p0 ? 1.0f : 0.0f, p1 ? 1.0f : 0.0f, p2 ? 1.0f : 0.0f, p3 ? 1.0f : 0.0f);
    for (float* member : {&c.mCubic, &c.mQuadratic, &c.mLinear, &c.mConstant})
        *member = *member != 0.0f ? 1.0f : 0.0f;
    return c;
}

inline bool EvaluateBoolSpline(bool p0, float /*t0*/, bool p1, float /*t1*/, bool p2, float /*t2*/, bool p3,
                               float /*t3*/, float t)
{
    return BoolSplineCoefficients(p0, p1, p2, p3).Evaluate(t) != 0.0f;
}

inline bool EvaluateBoolSplineDerivative(bool p0, float /*t0*/, bool p1, float /*t1*/, bool p2, float /*t2*/, bool p3,
                                         float /*t3*/, float t)
{
    return BoolSplineCoefficients(p0, p1, p2, p3).EvaluateDerivative(t) != 0.0f;
}
