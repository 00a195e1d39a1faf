#pragma once

// The plane work of mesh culling: a view camera's frustum planes, planes carried into an object's
// space, and the sphere test that rejects an object before its box is tested. Pure functions on
// values (the planes of a camera are read through its cache); any thread for the value functions.

#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

struct BoundingBox;
struct RenderView;

// The six planes (near, left, right, top, bottom, far) of the view's camera: the scene camera's
// cached planes when the view was made from one, else the planes of the view's own view and
// projection matrices. False (the planes zero) when the view has no camera values or its matrices
// give no finite plane.
bool GetViewFrustumPlanes(const RenderView& view, Vector4 (&planes)[6]);
// The same without a copy: the scene camera's cached planes, else the planes computed into
// `scratch` (zero when there are none).
const Vector4* FindViewFrustumPlanes(const RenderView& view, Vector4 (&scratch)[6]);

// The planes of a volume in world space carried into the space that `objectToWorld` maps to world
// (points are row vectors: world = local x M): a point of that space has the same plane values as
// its world image.
void TransformPlanesToObject(const Vector4 (&world)[6], const Matrix4& objectToWorld, Vector4 (&out)[6]);

// False when some plane has none of the box's eight corners strictly on its inner side (a value
// of exactly 0 fails); the same answer as the corner-by-corner frustum test.
bool IsBoxInsidePlanes(const Vector4 (&planes)[6], const BoundingBox& box);

// The object test of a culling view, from the world planes (six) and the object's matrix: each
// plane is carried into the object's space and the sphere (centre and radius scaled by maxScale)
// tested against it, p.xyz . (m c) + p.w < -(m r) rejecting; then the box against the same planes.
bool IsObjectInsideWorldPlanes(const Vector4* world, const Matrix4& objectToWorld, const Vector3& center, float radius,
                               float maxScale, const BoundingBox& box);
