#include "skeleton/JointGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTinyDirectionSquared = 1e-12f;
constexpr float kNearlyOppositeDot = -1.0f + 0.00015230484f; // within one degree of opposite
constexpr float kTinyAngle = 1e-6f;
constexpr float kLargestBend = 3.1415927f - 1e-4f;
} // namespace

float AngleBetween(const Vector3& u, const Vector3& v)
{
    return std::acos(std::clamp(Dot(SafeNormalize(u), SafeNormalize(v)), -1.0f, 1.0f));
}

Quaternion RotationBetween(const Vector3& u, const Vector3& v)
{
    if (u.LengthSquared() < kTinyDirectionSquared || v.LengthSquared() < kTinyDirectionSquared)
        return Quaternion();
    const Vector3 a = SafeNormalize(u);
    const Vector3 b = SafeNormalize(v);
    const float d = Dot(a, b);
    if (d > kNearlyOppositeDot)
    {
        const float s = std::sqrt(2.0f * (1.0f + d));
        const Vector3 axis = Cross(a, b) * (1.0f / s);
        return Quaternion(axis.x, axis.y, axis.z, s * 0.5f);
    }
    // A half turn about the axis made from a by zeroing its smallest component.
    Vector3 axis;
    if (a.x >= a.y)
        axis = a.z <= a.y ? Vector3(a.y, -a.x, 0.0f) : Vector3(a.z, 0.0f, -a.x);
    else
        axis = a.x >= a.z ? Vector3(a.y, -a.x, 0.0f) : Vector3(0.0f, a.z, -a.y);
    axis.Normalize();
    return Quaternion(axis.x, axis.y, axis.z, 0.0f);
}

bool PerpendicularDirection(const Vector3& a, const Vector3& b, const Vector3& c, Vector3& out)
{
    const Vector3 line = c - b;
    const float lineSquared = line.LengthSquared();
    if (lineSquared <= 1e-6f)
        return false;
    const Vector3 toA = a - b;
    out = SafeNormalize(toA - line * (Dot(toA, line) / lineSquared));
    return true;
}

Vector3 PlaceBendJoint(const Vector3& a, const Vector3& b, const Vector3& c, float angle)
{
    // The magnitude only, short of a half turn: sin must not reach 0 on the way to the radius.
    const float bend = std::min(std::fabs(angle), kLargestBend);
    Vector3 side;
    if (bend > kTinyAngle && PerpendicularDirection(a, b, c, side))
    {
        const float radius = ((b - c).Length() * 0.5f) / std::sin(bend);
        const Vector3 centre = (b + c) * 0.5f - side * (radius * std::cos(bend));
        return centre + SafeNormalize(a - centre) * radius;
    }
    const float m = (a - b).Length();
    const float n = (c - a).Length();
    const float t = m + n > 1e-6f ? m / (m + n) : 0.5f;
    return b + (c - b) * t;
}
