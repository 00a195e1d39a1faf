#include "core/geometry/VolumeIntersection.h"

#include "core/geometry/BoundingBox.h"
#include "core/geometry/Sphere.h"
#include "core/math/Matrix4.h"
#include "core/math/Transform.h"

#include <cmath>

namespace
{
float Distance(const Vector3& a, const Vector3& b)
{
    return (a - b).Length();
}

// The world point p in the local space of `t`.
Vector3 ToLocal(const Vector3& p, const Transform& t)
{
    Vector3 local;
    RotateVector(local, p - t.mTrans, t.mRot.Conjugate());
    return local;
}

bool Within(const Vector3& p, const Vector3& min, const Vector3& max)
{
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z;
}

// Distance from the local origin to the farthest corner of the box: per axis the larger
// magnitude of mMin and mMax.
float FarthestCornerDistance(const BoundingBox& box)
{
    const float x = std::fmax(box.mMin.x * box.mMin.x, box.mMax.x * box.mMax.x);
    const float y = std::fmax(box.mMin.y * box.mMin.y, box.mMax.y * box.mMax.y);
    const float z = std::fmax(box.mMin.z * box.mMin.z, box.mMax.z * box.mMax.z);
    return std::sqrt(x + y + z);
}

Vector3 Row(const Matrix4& m, int i)
{
    return Vector3(m.m[i][0], m.m[i][1], m.m[i][2]);
}
} // namespace

bool SpheresIntersect(const Sphere& a, const Transform& ta, const Sphere& b, const Transform& tb)
{
    return Distance(ta.TransformPoint(a.mCenter), tb.TransformPoint(b.mCenter)) < a.mRadius + b.mRadius;
}

bool SphereContainsSphere(const Sphere& a, const Transform& ta, const Sphere& b, const Transform& tb)
{
    return Distance(ta.TransformPoint(a.mCenter), tb.TransformPoint(b.mCenter)) < a.mRadius - b.mRadius;
}

bool BoxIntersectsSphere(const BoundingBox& box, const Transform& boxTransform, const Sphere& sphere,
                         const Transform& sphereTransform)
{
    const Vector3 c = ToLocal(sphereTransform.TransformPoint(sphere.mCenter), boxTransform);
    const float r = sphere.mRadius;
    return Within(c, box.mMin - Vector3(r, r, r), box.mMax + Vector3(r, r, r));
}

bool BoxContainsSphere(const BoundingBox& box, const Transform& boxTransform, const Sphere& sphere,
                       const Transform& sphereTransform)
{
    const Vector3 c = ToLocal(sphereTransform.TransformPoint(sphere.mCenter), boxTransform);
    const float r = sphere.mRadius;
    return Within(c, box.mMin + Vector3(r, r, r), box.mMax - Vector3(r, r, r));
}

bool SphereContainsBox(const Sphere& sphere, const Transform& sphereTransform, const BoundingBox& box,
                       const Transform& boxTransform)
{
    const Vector3 c = ToLocal(sphereTransform.TransformPoint(sphere.mCenter), boxTransform);
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3 p((corner & 1) ? box.mMax.x : box.mMin.x, (corner & 2) ? box.mMax.y : box.mMin.y,
                        (corner & 4) ? box.mMax.z : box.mMin.z);
        if (Distance(p, c) >= sphere.mRadius)
            return false;
    }
    return true;
}

bool OrientedBoxesIntersect(const BoundingBox& a, const Transform& ta, const BoundingBox& b, const Transform& tb)
{
    if (Distance(ta.mTrans, tb.mTrans) >= FarthestCornerDistance(b) + FarthestCornerDistance(a))
        return false;

    Matrix4 ma, mb;
    ma.FromQuaternion(ta.mRot);
    mb.FromQuaternion(tb.mRot);
    const Vector3 axesA[3] = {Row(ma, 0), Row(ma, 1), Row(ma, 2)};
    const Vector3 axesB[3] = {Row(mb, 0), Row(mb, 1), Row(mb, 2)};
    const Vector3 centreA = ta.TransformPoint((a.mMin + a.mMax) / 2.0f);
    const Vector3 centreB = tb.TransformPoint((b.mMin + b.mMax) / 2.0f);
    const Vector3 halfA = (a.mMax - a.mMin) / 2.0f;
    const Vector3 halfB = (b.mMax - b.mMin) / 2.0f;
    const float ea[3] = {halfA.x, halfA.y, halfA.z};
    const float eb[3] = {halfB.x, halfB.y, halfB.z};
    const Vector3 centres = centreB - centreA;

    // B's axes in A's frame and the centre offset in A's frame.
    float r[3][3], absR[3][3], t[3];
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            r[i][j] = Dot(axesA[i], axesB[j]);
            absR[i][j] = std::fabs(r[i][j]);
        }
        t[i] = Dot(centres, axesA[i]);
    }

    // A's axes.
    for (int i = 0; i < 3; ++i)
    {
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb)
            return false;
    }
    // B's axes.
    for (int j = 0; j < 3; ++j)
    {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        const float projection = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(projection) > ra + eb[j])
            return false;
    }
    // Cross products A_i x B_j.
    for (int i = 0; i < 3; ++i)
    {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j)
        {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float projection = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(projection) > ra + rb)
                return false;
        }
    }
    return true;
}

bool BoxContainsTransformedBox(const BoundingBox& a, const Transform& ta, const BoundingBox& b, const Transform& tb)
{
    const Transform relative = Transform::Relative(tb, ta);
    const Vector3 lo = relative.TransformPoint(b.mMin);
    const Vector3 hi = relative.TransformPoint(b.mMax);
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3 p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        if (!Within(p, a.mMin, a.mMax))
            return false;
    }
    return true;
}
