#include "core/geometry/Triangle2D.h"

#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

float SignedArea2D(const Vector2& a, const Vector2& b, const Vector2& c)
{
    return ((c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x)) / 2.0f;
}

float HalfCross2D(const Vector2& u, const Vector2& v)
{
    return (u.x * v.y - u.y * v.x) / 2.0f;
}

void SymmetricTransform2D(Vector2& out, const Vector2& v, const Vector3& m)
{
    out = Vector2(m.x * v.x + m.y * v.y, m.y * v.x + m.z * v.y);
}

float TransformedSignedArea2D(const Vector2& a, const Vector2& b, const Vector2& c, const Vector3& m)
{
    Vector2 e1, e2;
    SymmetricTransform2D(e1, b - a, m);
    SymmetricTransform2D(e2, c - a, m);
    return SignedArea2D(Vector2(), e1, e2);
}
