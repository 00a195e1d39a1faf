#include "core/math/Vector3.h"

#include <cmath>

namespace
{
constexpr float kMinSquaredLength = 1e-20f;
}

float Vector3::Length() const
{
    return std::sqrt(LengthSquared());
}

void Vector3::SetFromStatic()
{
    *this = UnitScale;
}

float Vector3::DistanceToLine(const Vector3& a, const Vector3& b, const Vector3& p)
{
    const Vector3 ab = b - a;
    const float denominator = ab.LengthSquared();
    // A line through one point is that point: measure the distance to it rather than 0/0.
    if (denominator == 0.0f)
        return (p - a).Length();
    return std::sqrt(Cross(a - p, ab).LengthSquared() / denominator);
}

Vector3 SafeNormalize(const Vector3& v)
{
    const float squared = v.LengthSquared();
    if (squared >= kMinSquaredLength)
    {
        const float length = std::sqrt(squared);
        return Vector3(v.x / length, v.y / length, v.z / length);
    }
    return v;
}
