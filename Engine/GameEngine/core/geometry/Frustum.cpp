#include "core/geometry/Frustum.h"

#include "core/geometry/BoundingBox.h"

FrustumPlaneSet::FrustumPlaneSet(const Vector4 (&planes)[6])
{
    for (int i = 0; i < 8; ++i)
    {
        const Vector4 plane = i < 6 ? planes[i] : Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        a[i] = plane.x;
        b[i] = plane.y;
        c[i] = plane.z;
        d[i] = plane.w;
    }
}

namespace
{
// Adds, for every plane, the larger of its values at the two terms.
inline void AddLargerTerm(float (&best)[8], const FrustumPlaneSet& planes, const Vector3 (&terms)[2])
{
    const Vector3 t0 = terms[0], t1 = terms[1];
    for (int i = 0; i < 8; ++i)
    {
        const float v0 = planes.a[i] * t0.x + planes.b[i] * t0.y + planes.c[i] * t0.z;
        const float v1 = planes.a[i] * t1.x + planes.b[i] * t1.y + planes.c[i] * t1.z;
        best[i] += v0 > v1 ? v0 : v1;
    }
}
} // namespace

bool TestCornersAgainstFrustum(const FrustumPlaneSet& planes, const BoxCornerTerms& corners)
{
    float best[8];
    for (int i = 0; i < 8; ++i)
        best[i] = planes.d[i];
    AddLargerTerm(best, planes, corners.z);
    AddLargerTerm(best, planes, corners.x);
    AddLargerTerm(best, planes, corners.y);
    int failing = 0;
    for (int i = 0; i < 8; ++i)
        failing += best[i] > 0.0f ? 0 : 1;
    return failing == 0;
}

bool TestBoxAgainstFrustum(const Vector4 (&planes)[6], const BoundingBox& box)
{
    const BoxCornerTerms corners = {{Vector3(box.mMin.x, 0, 0), Vector3(box.mMax.x, 0, 0)},
                                    {Vector3(0, box.mMin.y, 0), Vector3(0, box.mMax.y, 0)},
                                    {Vector3(0, 0, box.mMin.z), Vector3(0, 0, box.mMax.z)}};
    return TestCornersAgainstFrustum(FrustumPlaneSet(planes), corners);
}

bool FrustumContainsPoint(const Vector4 (&planes)[6], const Vector3& p)
{
    for (const Vector4& plane : planes)
        if (!(PlaneValue(plane, p) >= 0.0f))
            return false;
    return true;
}
