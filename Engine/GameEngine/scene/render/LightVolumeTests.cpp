#include "scene/render/LightVolumeTests.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/math/Matrix4.h"
#include "scene/render/EnvLightData.h"
#include "scene/render/SceneRenderRecords.h"

namespace
{
// Below this squared length a segment is a point.
constexpr float kPointSegmentLengthSquared = 1e-8f;
// Below this length a triangle's edge collapses it to a segment (squared).
constexpr float kShortEdgeLengthSquared = 0.0001f * 0.0001f;
// Half-angles of the octagon's corners and the factor that makes it enclose the cone's base circle.
constexpr float kOctagonStep = 0.7853975f;
constexpr float kOctagonRadiusScale = 1.0823921f;
// Beyond this outer angle a spot light's bounds are those of its half box.
constexpr float kWideSpotAngle = 2.9670599f;
constexpr float kDiamondRadiusScale = 1.4142135f;

float Luminance(const Color& c)
{
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

Vector3 Forward(const EnvLightData& light)
{
    return RotateVector(Vector3(0.0f, 0.0f, 1.0f), light.mRotation);
}

float HalfAngle(const EnvLightData& light)
{
    return std::max(light.mSpotAngleInner, light.mSpotAngleOuter) * 0.5f;
}

bool IsBehind(const Vector3& point, const Vector3& apex, const Vector3& axis)
{
    return Dot(axis, point - apex) < 0.0f;
}

// The direction turned into view space (no translation).
Vector3 ViewDirection(const Vector3& d, const Matrix4& m)
{
    return Vector3(d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0],
                   d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
                   d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]);
}

// Takes a view-space point into the running bounds: z moved onto the near plane when in front of
// it, projected, x and y divided by w. A point that projects to w = 0 has no place on screen.
void AddProjected(Vector3& outMin, Vector3& outMax, Vector3 p, const Matrix4& projection, float nearDistance)
{
    if (p.z >= -nearDistance)
        p.z = -nearDistance;
    const Matrix4& m = projection;
    const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    if (w == 0.0f)
        return;
    outMin.x = std::min(outMin.x, x / w);
    outMin.y = std::min(outMin.y, y / w);
    outMax.x = std::max(outMax.x, x / w);
    outMax.y = std::max(outMax.y, y / w);
}

bool PointInTriangle(const Vector3& x, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& normal)
{
    return Dot(Cross(p1 - p0, x - p0), normal) >= 0.0f && Dot(Cross(p2 - p1, x - p1), normal) >= 0.0f &&
           Dot(Cross(p0 - p2, x - p2), normal) >= 0.0f;
}
} // namespace

bool IsLightActiveForLOD(const EnvLightData& light, int32_t lodLevel, bool admitStatic)
{
    constexpr uint32_t kOn = EnvLightData::kStateEnabled | EnvLightData::kStateValid | EnvLightData::kStateEnabledGroup;
    if ((light.mStateBits & kOn) != kOn || !(light.mIntensity > 0.0f) || !(light.mDimmer > 0.0f) ||
        !(light.mRadius > 0.000001f) || !(Luminance(light.mColor) > 0.0f))
        return false;
    const bool lodActive = lodLevel >= 0 && lodLevel <= 2 &&
                           (light.mStateBits & (1u << (EnvLightData::kStateLODActiveShift + lodLevel))) != 0;
    if (lodActive && light.mLODBehavior == eLightEnvLOD_Disable)
        return false;
    if (admitStatic)
        return true;
    if (light.mMobility == eLightEnvMobility_Static)
        return false;
    return !(lodActive && light.mLODBehavior == eLightEnvLOD_Bake);
}

uint32_t MakeLightSortKey(const EnvLightData& light)
{
    const int64_t priority = std::clamp<int64_t>(int64_t{light.mPriority} + 2047, 0, 4095);
    const float brightness = Luminance(light.mColor) * light.mIntensity * light.mDimmer * 255.0f;
    // A NaN brightness counts as dark.
    const uint32_t q = brightness > 0.0f ? static_cast<uint32_t>(std::min(brightness, 65535.0f)) : 0u;
    uint32_t p = static_cast<uint32_t>(priority);
    if (light.mMobility != eLightEnvMobility_Static)
        p |= 0x8000u;
    return (p << 16) | q;
}

bool LightInstance::IsPointInRange(const Vector3& point, float margin, const EnvLightData& light)
{
    const float reach = margin + light.mRadius;
    return reach * reach >= (point - light.mPosition).LengthSquared();
}

bool LightInstance::IsSphereInCone(const Vector3& centre, float radius, const EnvLightData& light)
{
    const Vector3 d = centre - light.mPosition;
    const float l = d.LengthSquared();
    const float reach = radius + light.mRadius;
    if (l > reach * reach)
        return false;
    const Vector3 axis = Forward(light);
    const float h = HalfAngle(light);
    const float o = Dot(axis, d);
    // Rounding can leave l a hair below o^2 on the axis.
    const float r = std::sqrt(std::max(l - o * o, 0.0f));
    const float cosH = std::cos(h);
    const float sinH = std::sin(h);
    const float t = o * cosH + r * sinH;
    const float s = o * sinH - r * cosH;
    const float past = t - std::clamp(t, 0.0f, light.mRadius);
    const float e = past * past + s * s;
    return (s >= 0.0f && l <= reach * reach) || e <= radius * radius;
}

bool LightsOverlap(const EnvLightData& a, const EnvLightData& b)
{
    if ((a.mGroupMask & b.mGroupMask) == 0)
        return false;
    if (a.mType == eLightEnvType_DirectionalKey || b.mType == eLightEnvType_DirectionalKey)
        return true;
    const auto isLocal = [](int32_t type) { return type == eLightEnvType_Point || type == eLightEnvType_Spot; };
    if (!isLocal(a.mType) || !isLocal(b.mType))
        return false;
    if (a.mType == eLightEnvType_Point && b.mType == eLightEnvType_Point)
        return true;
    if (a.mType == eLightEnvType_Spot && b.mType == eLightEnvType_Spot)
        return SpotLightsOverlap(a, b);
    const EnvLightData& point = a.mType == eLightEnvType_Point ? a : b;
    const EnvLightData& spot = a.mType == eLightEnvType_Point ? b : a;
    return LightInstance::IsSphereInCone(point.mPosition, point.mRadius, spot);
}

bool SpotLightsOverlap(const EnvLightData& a, const EnvLightData& b)
{
    const float reach = a.mRadius + b.mRadius;
    if ((a.mPosition - b.mPosition).LengthSquared() > reach * reach ||
        !LightInstance::IsSphereInCone(b.mPosition, b.mRadius, a) ||
        !LightInstance::IsSphereInCone(a.mPosition, a.mRadius, b))
        return false;
    const Vector3 axisA = Forward(a);
    const Vector3 axisB = Forward(b);
    const float cosA = std::cos(HalfAngle(a));
    const float cosB = std::cos(HalfAngle(b));
    const float ca = cosA * cosA;
    const float cb = cosB * cosB;
    // One apex inside the other's cone.
    if (IsPointInCone(a.mPosition, b.mPosition, axisB, cb))
        return true;

    // An octagon enclosing b's cone base, tested as triangles against a's cone.
    const float octagonRadius = std::tan(HalfAngle(b)) * b.mRadius * kOctagonRadiusScale;
    Vector3 corners[8];
    for (int32_t i = 0; i < 8; ++i)
    {
        const float angle = static_cast<float>(i) * kOctagonStep;
        const Vector3 local(std::cos(angle) * octagonRadius, std::sin(angle) * octagonRadius, b.mRadius);
        corners[i] = RotateVector(local, b.mRotation) + b.mPosition;
    }
    const Vector3 baseCentre = b.mPosition + axisB * b.mRadius;
    for (int32_t i = 0; i < 8; ++i)
    {
        const Vector3& p = corners[i];
        const Vector3& q = corners[(i + 1) % 8];
        if (TriangleHitsCone(b.mPosition, p, q, a.mPosition, axisA, ca) ||
            TriangleHitsCone(baseCentre, p, q, a.mPosition, axisA, ca))
            return true;
    }
    return false;
}

void PointLightScreenBounds(Vector3& outMin, Vector3& outMax, const EnvLightData& light, const Matrix4& view,
                            const Matrix4& projection, float nearDistance)
{
    const Vector3 c = light.mPosition * view;
    const float r = light.mRadius;
    outMin = Vector3(1.0f, 1.0f, 0.0f);
    outMax = Vector3(-1.0f, -1.0f, 0.0f);
    for (int32_t i = 0; i < 8; ++i)
    {
        const Vector3 corner(c.x + ((i & 1) ? r : -r), c.y + ((i & 2) ? r : -r), c.z + ((i & 4) ? r : -r));
        AddProjected(outMin, outMax, corner, projection, nearDistance);
    }
    outMin.z = -c.z - r;
    outMax.z = r - c.z;
}

void SpotLightScreenBounds(Vector3& outMin, Vector3& outMax, const EnvLightData& light, const Matrix4& view,
                           const Matrix4& projection, float nearDistance)
{
    const Vector3 apex = light.mPosition * view;
    const Vector3 forward = ViewDirection(SafeNormalize(Forward(light)), view);
    const Vector3 right = ViewDirection(SafeNormalize(RotateVector(Vector3(-1.0f, 0.0f, 0.0f), light.mRotation)), view);
    const Vector3 up = ViewDirection(SafeNormalize(RotateVector(Vector3(0.0f, 1.0f, 0.0f), light.mRotation)), view);
    const float r = light.mRadius;

    Vector3 points[8];
    int32_t count = 0;
    if (light.mSpotAngleOuter > kWideSpotAngle)
    {
        // Wider than a cone can be bounded by its base: the half box in front of the light.
        for (int32_t i = 0; i < 8; ++i)
        {
            const Vector3 base = (i & 4) ? apex + forward * r : apex;
            points[count++] = base + right * ((i & 1) ? r : -r) + up * ((i & 2) ? r : -r);
        }
    }
    else
    {
        // The apex and a diamond around the base circle.
        const float w = std::tan(light.mSpotAngleOuter * 0.5f) * r * kDiamondRadiusScale;
        const Vector3 base = apex + forward * r;
        points[count++] = apex;
        points[count++] = base + right * w;
        points[count++] = base - right * w;
        points[count++] = base + up * w;
        points[count++] = base - up * w;
    }

    outMin = Vector3(1.0f, 1.0f, FLT_MAX);
    outMax = Vector3(-1.0f, -1.0f, -FLT_MAX);
    for (int32_t i = 0; i < count; ++i)
    {
        AddProjected(outMin, outMax, points[i], projection, nearDistance);
        outMin.z = std::min(outMin.z, -points[i].z);
        outMax.z = std::max(outMax.z, -points[i].z);
    }
}

float TransformedFaceArea(const Matrix4& matrix)
{
    const Vector3 corner = Vector3(-1.0f, -1.0f, 1.0f) * matrix;
    const Vector3 up = Vector3(-1.0f, 1.0f, 1.0f) * matrix;
    const Vector3 across = Vector3(1.0f, -1.0f, 1.0f) * matrix;
    return (corner - up).Length() * (corner - across).Length();
}

bool IsPointInCone(const Vector3& point, const Vector3& apex, const Vector3& axis, float cosSquared)
{
    const Vector3 v = point - apex;
    const float along = Dot(v, axis);
    return along >= 0.0f && along * along >= v.LengthSquared() * cosSquared;
}

bool SegmentHitsCone(const Vector3& p0, const Vector3& p1, const Vector3& apex, const Vector3& axis, float cosSquared)
{
    const Vector3 d = p1 - p0;
    if (d.LengthSquared() < kPointSegmentLengthSquared)
        return IsPointInCone(p0, apex, axis, cosSquared);
    const Vector3 w = p0 - apex;
    const float o = Dot(axis, w);
    const float m = Dot(axis, d);
    const bool p1Behind = IsBehind(p1, apex, axis);
    if (o < 0.0f && p1Behind)
        return false;
    // The cone along the segment: A t^2 + B t + C >= 0 inside the double cone.
    const float a = m * m - cosSquared * d.LengthSquared();
    if (a >= 0.0f)
        return false;
    const float b = 2.0f * (m * o - cosSquared * Dot(d, w));
    const float c = o * o - cosSquared * w.LengthSquared();
    if (b * b - 4.0f * a * c < 0.0f)
        return false;
    if (o >= 0.0f)
    {
        if (p1Behind)
            return b >= 0.0f && 2.0f * a * o <= b * m;
        if (b < 0.0f)
            return false;
    }
    else if (2.0f * a * o > b * m)
        return false;
    return b <= -2.0f * a;
}

bool TriangleHitsCone(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& apex, const Vector3& axis,
                      float cosSquared)
{
    const Vector3* v[3] = {&p0, &p1, &p2};
    for (int32_t i = 0; i < 3; ++i)
    {
        const Vector3& a = *v[i];
        const Vector3& b = *v[(i + 1) % 3];
        if ((b - a).LengthSquared() < kShortEdgeLengthSquared)
            return SegmentHitsCone(b, *v[(i + 2) % 3], apex, axis, cosSquared);
    }
    if (IsBehind(p0, apex, axis) && IsBehind(p1, apex, axis) && IsBehind(p2, apex, axis))
        return false;
    for (int32_t i = 0; i < 3; ++i)
    {
        if (IsPointInCone(*v[i], apex, axis, cosSquared))
            return true;
    }
    for (int32_t i = 0; i < 3; ++i)
    {
        if (SegmentHitsCone(*v[i], *v[(i + 1) % 3], apex, axis, cosSquared))
            return true;
    }
    // The axis itself may pass through the triangle's inside.
    const Vector3 normal = Cross(p1 - p0, p2 - p0);
    const float facing = Dot(normal, axis);
    if (facing == 0.0f)
        return false;
    const float distance = Dot(normal, p0 - apex) / facing;
    if (!(distance > 0.0f))
        return false;
    return PointInTriangle(apex + axis * distance, p0, p1, p2, normal);
}
