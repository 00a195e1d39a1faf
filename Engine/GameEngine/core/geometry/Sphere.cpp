#include "core/geometry/Sphere.h"

namespace
{
constexpr float kContainmentTolerance = 1.0001f;
}

Sphere& Sphere::Merge(const Sphere& other)
{
    if (mRadius == 0.0f)
    {
        *this = other;
        return *this;
    }
    const Vector3 offset = other.mCenter - mCenter;
    const float d = offset.Length();
    if (d + mRadius <= other.mRadius * kContainmentTolerance)
    {
        *this = other;
        return *this;
    }
    if (other.mRadius == 0.0f || d + other.mRadius <= mRadius * kContainmentTolerance)
        return *this;
    // Only negative radii reach here with coincident centres; keep the centre then.
    const float m = d > 0.0f ? (other.mRadius + d - mRadius) * 0.5f / d : 0.0f;
    mCenter = mCenter + offset * m;
    mRadius = (d + mRadius + other.mRadius) * 0.5f;
    return *this;
}
