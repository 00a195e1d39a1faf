#pragma once

// The geometry the joint constraints share: angles and rotations between directions, and where a
// middle joint goes so that its chain bends by a given angle. Normalising treats a squared length
// below 1e-20 as length 1.

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

// The angle between two directions (radians); the dot product is clamped to [-1, 1].
float AngleBetween(const Vector3& u, const Vector3& v);

// The rotation that turns u onto v: identity when either is (nearly) zero; a half turn about an
// axis perpendicular to u when they are within a degree of opposite.
Quaternion RotationBetween(const Vector3& u, const Vector3& v);

// The unit direction from the line b-c toward a (a - b without its part along c - b); false when b
// and c (nearly) coincide.
bool PerpendicularDirection(const Vector3& a, const Vector3& b, const Vector3& c, Vector3& out);

// Where the middle joint a, between b above and c below, goes so that the chain bends at it by
// `angle` (radians, its magnitude used; kept below a half turn): on the circle through b and c on
// a's side. Without a bend or a side, the point of the segment b-c in the ratio of a's distances.
Vector3 PlaceBendJoint(const Vector3& a, const Vector3& b, const Vector3& c, float angle);
