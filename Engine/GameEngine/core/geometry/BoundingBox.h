#pragma once

#include "core/math/Vector3.h"

#include <cstdint>

struct Sphere;
struct Transform;

// Axis-aligned box. Empty: mMin at the largest float and mMax at its negation on every axis.
//
// Outcode of a point (six bits): 4 x < mMin.x, 8 x > mMax.x, 2 y < mMin.y, 1 y > mMax.y,
// 16 z < mMin.z, 32 z > mMax.z; 0 inside or on the box. Each bit also names the face plane that
// separates the point. A segment test starts from the outcodes o0, o1 of its ends: either 0 is a
// hit at the start, o0 & o1 not 0 is a miss, otherwise the faces in o0 ^ o1 are tried.
//
// Face ids (face operations only): 1 +y, 2 -y, 4 +x, 8 -x, 16 +z, 32 -z.
struct BoundingBox
{
    Vector3 mMin;
    Vector3 mMax;

    constexpr BoundingBox() = default;
    constexpr BoundingBox(const Vector3& min, const Vector3& max) : mMin(min), mMax(max) {}

    // The eight corners: 0-3 at mMin.x, 4-7 at mMax.x; within each half (y, z) runs
    // (min, min), (min, max), (max, max), (max, min).
    void GetCorners(Vector3 (&out)[8]) const;
    // Grows the box to hold `other`, axis by axis; a NaN difference keeps the own minimum and takes
    // the other's maximum. Neither box needs mMin <= mMax.
    BoundingBox& MergeBox(const BoundingBox& other);
    // Moves the two stored corners by the transform, without re-sorting them (so after a turn mMin
    // may exceed mMax on an axis). `out` may be this box.
    void TransformCorners(const Transform& transform, BoundingBox& out) const;

    void SetEmpty();
    void SetPoint(const Vector3& p);
    void Merge(const Vector3& p);
    // Per axis: when mMax is not >= mMin both become 0.
    void FixInverted();
    void GetSphere(Sphere& out) const;
    void ClampPoint(Vector3& out, const Vector3& p) const;

    uint32_t ComputeOutcode(const Vector3& p) const;

    // Touching counts as intersecting.
    bool IntersectsSphere(float cx, float cy, float cz, float radius) const;
    bool IntersectsTriangle(const Vector3& a, const Vector3& b, const Vector3& c) const;

    // Whether the segment crosses one of the faces in `mask` within the face rectangle.
    bool SegmentCrossesFaces(const Vector3& p0, const Vector3& p1, uint32_t mask) const;
    // The first crossing (lowest t) of the faces in `mask`; hit and t are written on success only.
    bool IntersectSegment(const Vector3& p0, const Vector3& p1, uint32_t mask, Vector3& hit, float& t) const;
    // Where the segment enters the box: t 0 when the start is inside, 1 when only the end is, else
    // the first crossing of the faces between the ends; t is written on a hit only.
    bool ClipSegment(const Vector3& p0, const Vector3& p1, float& t) const;

    // Face operations.
    void OffsetFace(uint32_t face, const Vector3& v);
    void FaceCenter(Vector3& out, uint32_t face) const;
    uint32_t FaceOfPoint(const Vector3& p) const;
    // The face id where the ray (over 1000 direction lengths) meets the box, 0 for none.
    uint32_t IntersectRayFace(const Vector3& start, const Vector3& direction, Vector3* hit) const;
    static uint32_t NextFace(uint32_t face, bool forward);
};
