#pragma once

// Tests between placed volumes: a BoundingBox or Sphere in local coordinates with the Transform
// that places it (world = RotateVector(local, mRot) + mTrans).

struct BoundingBox;
struct Sphere;
struct Transform;

// Distance of the world centres below the sum of the radii (touching spheres do not intersect).
bool SpheresIntersect(const Sphere& a, const Transform& ta, const Sphere& b, const Transform& tb);
// Distance of the world centres below ra - rb.
bool SphereContainsSphere(const Sphere& a, const Transform& ta, const Sphere& b, const Transform& tb);
// The sphere's centre, taken into box space, within the box grown by the radius (inclusive).
bool BoxIntersectsSphere(const BoundingBox& box, const Transform& boxTransform, const Sphere& sphere,
                         const Transform& sphereTransform);
// The same within the box shrunk by the radius.
bool BoxContainsSphere(const BoundingBox& box, const Transform& boxTransform, const Sphere& sphere,
                       const Transform& sphereTransform);
// Every corner of the box closer than the radius to the sphere's centre.
bool SphereContainsBox(const Sphere& sphere, const Transform& sphereTransform, const BoundingBox& box,
                       const Transform& boxTransform);
// Separating-axis test of two oriented boxes; touching boxes intersect.
bool OrientedBoxesIntersect(const BoundingBox& a, const Transform& ta, const BoundingBox& b, const Transform& tb);
// Whether the axis-aligned span (in a's space) of b's two transformed extreme corners lies in a.
// Exact when the relative rotation maps axes onto axes.
bool BoxContainsTransformedBox(const BoundingBox& a, const Transform& ta, const BoundingBox& b, const Transform& tb);
