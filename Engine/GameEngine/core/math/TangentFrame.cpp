#include "core/math/TangentFrame.h"

#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

#include <cmath>

namespace
{
struct Edges
{
    Vector3 e1, e2;
    float du1, dv1, du2, dv2, det;
};

// False for a texture mapping too degenerate to give directions.
bool ComputeEdges(Edges& k, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& t0,
                  const Vector2& t1, const Vector2& t2)
{
    k.e1 = p1 - p0;
    k.e2 = p2 - p0;
    k.du1 = t1.x - t0.x;
    k.dv1 = t1.y - t0.y;
    k.du2 = t2.x - t0.x;
    k.dv2 = t2.y - t0.y;
    k.det = k.dv2 * k.du1 - k.dv1 * k.du2;
    return !(std::fabs(k.det) < 1e-8f);
}

Vector3 Tangent(const Edges& k)
{
    return (k.e1 * k.dv2 - k.e2 * k.dv1) / k.det;
}

Vector3 Bitangent(const Edges& k)
{
    return (k.e2 * k.du1 - k.e1 * k.du2) / k.det;
}
} // namespace

void ComputeTangentFrame(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& t0, const Vector2& t1,
                         const Vector2& t2, Vector3& tangent, Vector3& bitangent)
{
    Edges k;
    if (!ComputeEdges(k, p0, p1, p2, t0, t1, t2))
    {
        tangent = Vector3::Zero;
        bitangent = Vector3::Zero;
        return;
    }
    tangent = Tangent(k);
    tangent.Normalize(1.0f);
    bitangent = Bitangent(k);
    bitangent.Normalize(1.0f);
}

void ComputeTangent(Vector3& tangent, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& t0,
                    const Vector2& t1, const Vector2& t2)
{
    Edges k;
    tangent = ComputeEdges(k, p0, p1, p2, t0, t1, t2) ? SafeNormalize(Tangent(k)) : Vector3::Zero;
}

void ComputeBitangent(Vector3& bitangent, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& t0,
                      const Vector2& t1, const Vector2& t2)
{
    Edges k;
    bitangent = ComputeEdges(k, p0, p1, p2, t0, t1, t2) ? SafeNormalize(Bitangent(k)) : Vector3::Zero;
}
