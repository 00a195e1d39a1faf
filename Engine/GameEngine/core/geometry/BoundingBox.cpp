#include "core/geometry/BoundingBox.h"

#include "core/geometry/Plane.h"
#include "core/geometry/Sphere.h"
#include "core/geometry/Triangle.h"
#include "core/math/Transform.h"

#include <cfloat>
#include <cmath>

namespace
{
float& Axis(Vector3& v, int k)
{
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

float Axis(const Vector3& v, int k)
{
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

struct FacePlane
{
    uint32_t bit;
    int axis;
    bool max;
};

// The order in which segment tests try the faces.
constexpr FacePlane kFaceOrder[6] = {{4, 0, false}, {8, 0, true},   {2, 1, false},
                                     {1, 1, true},  {16, 2, false}, {32, 2, true}};

// Where the segment meets the face plane, and whether that point lies on the face.
bool CrossFace(const BoundingBox& box, const FacePlane& face, const Vector3& p0, const Vector3& d, float& t)
{
    const float c = Axis(face.max ? box.mMax : box.mMin, face.axis);
    t = (c - Axis(p0, face.axis)) / Axis(d, face.axis);
    for (int k = 0; k < 3; ++k)
    {
        if (k == face.axis)
            continue;
        const float v = Axis(p0, k) + Axis(d, k) * t;
        if (!(v >= Axis(box.mMin, k) && v <= Axis(box.mMax, k)))
            return false;
    }
    return true;
}
} // namespace

void BoundingBox::GetCorners(Vector3 (&out)[8]) const
{
    const float xs[2] = {mMin.x, mMax.x};
    for (int half = 0; half < 2; ++half)
    {
        Vector3* c = out + half * 4;
        c[0] = Vector3(xs[half], mMin.y, mMin.z);
        c[1] = Vector3(xs[half], mMin.y, mMax.z);
        c[2] = Vector3(xs[half], mMax.y, mMax.z);
        c[3] = Vector3(xs[half], mMax.y, mMin.z);
    }
}

BoundingBox& BoundingBox::MergeBox(const BoundingBox& other)
{
    for (int k = 0; k < 3; ++k)
    {
        if (Axis(mMin, k) - Axis(other.mMin, k) >= 0.0f)
            Axis(mMin, k) = Axis(other.mMin, k);
        if (!(Axis(mMax, k) - Axis(other.mMax, k) >= 0.0f))
            Axis(mMax, k) = Axis(other.mMax, k);
    }
    return *this;
}

void BoundingBox::TransformCorners(const Transform& transform, BoundingBox& out) const
{
    const Vector3 min = RotateVector(mMin, transform.mRot) + transform.mTrans;
    const Vector3 max = RotateVector(mMax, transform.mRot) + transform.mTrans;
    out.mMin = min;
    out.mMax = max;
}

void BoundingBox::SetEmpty()
{
    mMin = Vector3(FLT_MAX, FLT_MAX, FLT_MAX);
    mMax = Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void BoundingBox::SetPoint(const Vector3& p)
{
    mMin = p;
    mMax = p;
}

void BoundingBox::Merge(const Vector3& p)
{
    for (int k = 0; k < 3; ++k)
    {
        const float v = Axis(p, k);
        if (Axis(mMin, k) - v >= 0.0f)
            Axis(mMin, k) = v;
        if (!(Axis(mMax, k) - v >= 0.0f))
            Axis(mMax, k) = v;
    }
}

void BoundingBox::FixInverted()
{
    for (int k = 0; k < 3; ++k)
        if (!(Axis(mMax, k) >= Axis(mMin, k)))
        {
            Axis(mMin, k) = 0.0f;
            Axis(mMax, k) = 0.0f;
        }
}

void BoundingBox::GetSphere(Sphere& out) const
{
    out.mCenter = (mMin + mMax) / 2.0f;
    out.mRadius = (mMax - mMin).Length() / 2.0f;
}

void BoundingBox::ClampPoint(Vector3& out, const Vector3& p) const
{
    out = p;
    for (int k = 0; k < 3; ++k)
    {
        float& v = Axis(out, k);
        if (v < Axis(mMin, k))
            v = Axis(mMin, k);
        if (v > Axis(mMax, k))
            v = Axis(mMax, k);
    }
}

uint32_t BoundingBox::ComputeOutcode(const Vector3& p) const
{
    uint32_t code = 0;
    if (p.x < mMin.x)
        code |= 4;
    if (p.x > mMax.x)
        code |= 8;
    if (p.y < mMin.y)
        code |= 2;
    if (p.y > mMax.y)
        code |= 1;
    if (p.z < mMin.z)
        code |= 16;
    if (p.z > mMax.z)
        code |= 32;
    return code;
}

bool BoundingBox::IntersectsSphere(float cx, float cy, float cz, float radius) const
{
    const Vector3 c(cx, cy, cz);
    float squared = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        const float v = Axis(c, k);
        float excess = 0.0f;
        if (v < Axis(mMin, k))
            excess = Axis(mMin, k) - v;
        else if (v > Axis(mMax, k))
            excess = v - Axis(mMax, k);
        squared += excess * excess;
    }
    return squared <= radius * radius;
}

bool BoundingBox::IntersectsTriangle(const Vector3& a, const Vector3& b, const Vector3& c) const
{
    const uint32_t oa = ComputeOutcode(a), ob = ComputeOutcode(b), oc = ComputeOutcode(c);
    if ((oa & ob & oc) != 0)
        return false;
    if (oa == 0 || ob == 0 || oc == 0)
        return true;
    if (SegmentCrossesFaces(a, b, oa ^ ob) || SegmentCrossesFaces(b, c, ob ^ oc) || SegmentCrossesFaces(c, a, oa ^ oc))
        return true;

    // A triangle larger than the box can cut it with no corner or edge inside: look for a box
    // diagonal that crosses the triangle.
    Plane plane;
    PlaneFromTriangle(plane, a, b, c);
    const Vector3 diagonals[4][2] = {
        {Vector3(mMin.x, mMin.y, mMin.z), Vector3(mMax.x, mMax.y, mMax.z)},
        {Vector3(mMin.x, mMin.y, mMax.z), Vector3(mMax.x, mMax.y, mMin.z)},
        {Vector3(mMin.x, mMax.y, mMin.z), Vector3(mMax.x, mMin.y, mMax.z)},
        {Vector3(mMin.x, mMax.y, mMax.z), Vector3(mMax.x, mMin.y, mMin.z)},
    };
    for (const auto& diagonal : diagonals)
    {
        const float s0 = plane.SignedDistance(diagonal[0]);
        const float s1 = plane.SignedDistance(diagonal[1]);
        if ((s1 >= 0.0f) != (s0 >= 0.0f))
        {
            const Vector3 crossing = diagonal[0] + (diagonal[1] - diagonal[0]) * (s0 / (s0 - s1));
            if (PointInTriangle(crossing, a, b, c))
                return true;
        }
    }
    return false;
}

bool BoundingBox::SegmentCrossesFaces(const Vector3& p0, const Vector3& p1, uint32_t mask) const
{
    const Vector3 d = p1 - p0;
    for (const FacePlane& face : kFaceOrder)
    {
        float t;
        if ((mask & face.bit) != 0 && CrossFace(*this, face, p0, d, t))
            return true;
    }
    return false;
}

bool BoundingBox::IntersectSegment(const Vector3& p0, const Vector3& p1, uint32_t mask, Vector3& hit, float& t) const
{
    const Vector3 d = p1 - p0;
    float best = 2.0f;
    for (const FacePlane& face : kFaceOrder)
    {
        float faceT;
        if ((mask & face.bit) != 0 && CrossFace(*this, face, p0, d, faceT) && faceT < best)
        {
            best = faceT;
            hit = p0 + d * faceT;
        }
    }
    if (best == 2.0f)
        return false;
    t = best;
    return true;
}

bool BoundingBox::ClipSegment(const Vector3& p0, const Vector3& p1, float& t) const
{
    const uint32_t o0 = ComputeOutcode(p0);
    if (o0 == 0)
    {
        t = 0.0f;
        return true;
    }
    const uint32_t o1 = ComputeOutcode(p1);
    if (o1 == 0)
    {
        t = 1.0f;
        return true;
    }
    if ((o0 & o1) != 0)
        return false;
    Vector3 hit;
    return IntersectSegment(p0, p1, o0 ^ o1, hit, t);
}

void BoundingBox::OffsetFace(uint32_t face, const Vector3& v)
{
    switch (face)
    {
    case 1: mMax.y += v.y; break;
    case 2: mMin.y += v.y; break;
    case 4: mMax.x += v.x; break;
    case 8: mMin.x += v.x; break;
    case 16: mMax.z += v.z; break;
    case 32: mMin.z += v.z; break;
    default: break;
    }
}

void BoundingBox::FaceCenter(Vector3& out, uint32_t face) const
{
    out = (mMin + mMax) / 2.0f;
    switch (face)
    {
    case 1: out.y = mMax.y; break;
    case 2: out.y = mMin.y; break;
    case 4: out.x = mMax.x; break;
    case 8: out.x = mMin.x; break;
    default: out.z = face == 32 ? mMin.z : mMax.z; break;
    }
}

uint32_t BoundingBox::FaceOfPoint(const Vector3& p) const
{
    constexpr float kTolerance = 1e-6f;
    if (std::fabs(p.z - mMax.z) <= kTolerance)
        return 16;
    if (std::fabs(p.z - mMin.z) <= kTolerance)
        return 32;
    if (std::fabs(p.x - mMax.x) <= kTolerance)
        return 4;
    if (std::fabs(p.x - mMin.x) <= kTolerance)
        return 8;
    if (std::fabs(p.y - mMax.y) <= kTolerance)
        return 1;
    return 2;
}

uint32_t BoundingBox::IntersectRayFace(const Vector3& start, const Vector3& direction, Vector3* hit) const
{
    const Vector3 end = start + direction * 1000.0f;
    const uint32_t o0 = ComputeOutcode(start), o1 = ComputeOutcode(end);
    Vector3 point = start;
    if (o0 != 0 && o1 != 0)
    {
        if ((o0 & o1) != 0)
            return 0;
        float t;
        if (!IntersectSegment(start, end, o0 ^ o1, point, t))
            return 0;
    }
    if (hit)
        *hit = point;
    return FaceOfPoint(point);
}

uint32_t BoundingBox::NextFace(uint32_t face, bool forward)
{
    // Forward cycle: +y, +z, -x, -z, +x, -y, back to +y.
    static constexpr uint32_t kCycle[6] = {1, 16, 8, 32, 4, 2};
    for (int i = 0; i < 6; ++i)
        if (kCycle[i] == face)
            return kCycle[forward ? (i + 1) % 6 : (i + 5) % 6];
    return 0;
}
