#pragma once

struct Vector2;
struct Vector3;

// (azimuth, polar) of a unit vector: azimuth = atan2(y, x) (0 on the z axis), polar = acos(z)
// (0 at z >= 1, pi at z <= -1).
void Vector3ToSpherical(Vector2& out, const Vector3& v);
// (cos a sin b, sin a sin b, cos b) of (azimuth a, polar b).
void SphericalToVector3(Vector3& out, const Vector2& angles);
