#include "core/math/Vector4.h"

Vector3 Vector4::Cross3(const Vector4& a, const Vector4& b, const Vector4& c)
{
    Vector3 r;
    r.x = (c.z * a.y - c.y * a.z) * b.w - (b.z * a.y - b.y * a.z) * c.w - (b.y * c.z - b.z * c.y) * a.w;
    r.y = (a.x * b.z - b.x * a.z) * c.w - (a.x * c.z - c.x * a.z) * b.w + (b.x * c.z - c.x * b.z) * a.w;
    r.z = (a.x * c.y - c.x * a.y) * b.w - (a.x * b.y - b.x * a.y) * c.w - (b.x * c.y - c.x * b.y) * a.w;
    return r;
}
