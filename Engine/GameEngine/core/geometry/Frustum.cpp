#include "core/geometry/Frustum.h"

#include "core/geometry/BoundingBox.h"

bool TestCornersAgainstFrustum(const Vector4 (&planes)[6], const Vector3 (&corners)[8])
{
    for (const Vector4& plane : planes)
    {
        bool passes = false;
        for (const Vector3& corner : corners)
        {
            if (PlaneValue(plane, corner) > 0.0f)
            {
                passes = true;
                break;
            }
        }
        if (!passes)
            return false;
    }
    return true;
}

bool TestBoxAgainstFrustum(const Vector4 (&planes)[6], const BoundingBox& box)
{
    Vector3 corners[8];
    box.GetCorners(corners);
    return TestCornersAgainstFrustum(planes, corners);
}

bool FrustumContainsPoint(const Vector4 (&planes)[6], const Vector3& p)
{
    for (const Vector4& plane : planes)
        if (!(PlaneValue(plane, p) >= 0.0f))
            return false;
    return true;
}
