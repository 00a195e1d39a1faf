#pragma once

struct Vector3;

// True when p lies within the prism over the triangle a, b, c (edges count as inside; p need
// not lie in the plane). A zero-area triangle contains every point.
bool PointInTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);

// Nearest point of the triangle to p: its projection when that lies inside, else the nearest of
// the nearest points of the edges a-b, b-c, c-a (the earlier edge winning a tie).
void ClosestPointOnTriangle(Vector3& out, const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);

// Half the length of cross(b - a, c - a).
float TriangleArea(const Vector3& a, const Vector3& b, const Vector3& c);
