#pragma once

struct Vector2;
struct Vector3;

// Tangent (direction of increasing u) and bitangent (increasing v) of a textured triangle, each
// of unit length and not made orthogonal. A degenerate mapping (|det| < 1e-8) gives zero vectors.
void ComputeTangentFrame(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& t0, const Vector2& t1,
                         const Vector2& t2, Vector3& tangent, Vector3& bitangent);

// The tangent or bitangent alone, safe-normalised.
void ComputeTangent(Vector3& tangent, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& t0,
                    const Vector2& t1, const Vector2& t2);
void ComputeBitangent(Vector3& bitangent, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& t0,
                      const Vector2& t1, const Vector2& t2);
