#pragma once

struct Vector2;
struct Vector3;

// Signed area of the 2D triangle a, b, c (positive when counter-clockwise).
float SignedArea2D(const Vector2& a, const Vector2& b, const Vector2& c);

// Half the 2D cross product of u and v.
float HalfCross2D(const Vector2& u, const Vector2& v);

// v through the symmetric 2x2 matrix [[m.x, m.y], [m.y, m.z]].
void SymmetricTransform2D(Vector2& out, const Vector2& v, const Vector3& m);

// Signed area of the triangle whose edge vectors b - a and c - a are transformed by m.
float TransformedSignedArea2D(const Vector2& a, const Vector2& b, const Vector2& c, const Vector3& m);
