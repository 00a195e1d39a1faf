#include "core/math/Spherical.h"

#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

#include <cmath>

void Vector3ToSpherical(Vector2& out, const Vector3& v)
{
    out.x = (v.x == 0.0f && v.y == 0.0f) ? 0.0f : std::atan2(v.y, v.x);
    if (v.z >= 1.0f)
        out.y = 0.0f;
    else if (v.z <= -1.0f)
        out.y = 3.1415927f;
    else
        out.y = std::acos(v.z);
}

void SphericalToVector3(Vector3& out, const Vector2& angles)
{
    const float a = angles.x, b = angles.y;
    out = Vector3(std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), std::cos(b));
}
