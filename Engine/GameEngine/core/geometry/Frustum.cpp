#include "core/geometry/Frustum.h"

#include "core/geometry/BoundingBox.h"

namespace
{
float LargerTerm(const Vector4& plane, const Vector3 (&terms)[2])
{
    const float a = plane.x * terms[0].x + plane.y * terms[0].y + plane.z * terms[0].z;
    const float b = plane.x * terms[1].x + plane.y * terms[1].y + plane.z * terms[1].z;
    return a > b ? a : b;
}
} // namespace

bool TestCornersAgainstFrustum(const Vector4 (&planes)[6], const BoxCornerTerms& corners)
{
    for (const Vector4& plane : planes)
    {
        const float best =
            LargerTerm(plane, corners.x) + LargerTerm(plane, corners.y) + (LargerTerm(plane, corners.z) + plane.w);
        if (!(best > 0.0f))
            return false;
    }
    return true;
}

bool TestBoxAgainstFrustum(const Vector4 (&planes)[6], const BoundingBox& box)
{
    const BoxCornerTerms corners = {{Vector3(box.mMin.x, 0, 0), Vector3(box.mMax.x, 0, 0)},
                                    {Vector3(0, box.mMin.y, 0), Vector3(0, box.mMax.y, 0)},
                                    {Vector3(0, 0, box.mMin.z), Vector3(0, 0, box.mMax.z)}};
    return TestCornersAgainstFrustum(planes, corners);
}

bool FrustumContainsPoint(const Vector4 (&planes)[6], const Vector3& p)
{
    for (const Vector4& plane : planes)
        if (!(PlaneValue(plane, p) >= 0.0f))
            return false;
    return true;
}
