#pragma once

// Per value type of the packed component tracks: components, block scales, start and empty
// values, and how keys blend, reflect, spline and scale as additive results. Rotations blend on
// the shorter arc; vectors and translations component by component.

#include <cstdint>

#include "animation/AnimatedKeyRules.h"
#include "animation/compressed/PackedComponentKeys.h"
#include "animation/compressed/PackedLanes.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"

namespace PackedComponentMath
{

inline Vector3 LoadVector(const float* v)
{
    return Vector3(v[0], v[1], v[2]);
}
inline Quaternion LoadRotation(const float* v)
{
    return Quaternion(v[0], v[1], v[2], v[3]);
}
inline void StoreRotation(float* v, const Quaternion& q)
{
    v[0] = q.x;
    v[1] = q.y;
    v[2] = q.z;
    v[3] = q.w;
}
inline Quaternion SlerpOf(const Quaternion& a, const Quaternion& b, float u)
{
    Quaternion out;
    Slerp(out, a, b, u);
    return out;
}
// The uniform Catmull-Rom cubic through a (u = 0) and b (u = 1); u already clamped.
inline Vector3 VectorSpline(const Vector3& p0, const Vector3& a, const Vector3& b, const Vector3& p3, float u)
{
    const Vector3 c3 = p0 * -0.5f + a * 1.5f - b * 1.5f + p3 * 0.5f;
    const Vector3 c2 = p0 - a * 2.5f + b * 2.0f - p3 * 0.5f;
    const Vector3 c1 = p0 * -0.5f + b * 0.5f;
    return ((c3 * u + c2) * u + c1) * u + a;
}
inline Quaternion RotationSpline(const Quaternion& p0, const Quaternion& a, const Quaternion& b, const Quaternion& p3,
                                 float u)
{
    const Quaternion points[4] = {p0, a, b, p3};
    Quaternion out;
    Quaternion::CatmullRom(points, out, u);
    out.Normalize();
    return out;
}
inline Quaternion ScaleRotation(const Quaternion& q, float c)
{
    return c >= kAdditiveFullContribution ? q : SlerpOf(Quaternion(), q, c);
}

} // namespace PackedComponentMath

template <>
struct PackedComponentTraits<Vector3>
{
    static constexpr uint32_t kComponents = 3;
    static constexpr bool kReciprocalWidths = false;
    static constexpr float kScales[15] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.5f, 2.0f,
                                          2.5f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f, 10.0f};
    static void Start(float* v) { v[0] = v[1] = v[2] = 0.0f; }
    static void Finish(float*) {}
    static Vector3 Value(const float* v) { return PackedComponentMath::LoadVector(v); }
    static Vector3 Empty() { return Vector3(); }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float u) { return a + (b - a) * u; }
    // The reflection of `of` through `through`.
    static Vector3 Reflect(const Vector3& of, const Vector3& through) { return (through - of) * 2.0f + of; }
    static Vector3 Spline(const Vector3& p0, const Vector3& a, const Vector3& b, const Vector3& p3, float u)
    {
        return PackedComponentMath::VectorSpline(p0, a, b, p3, u);
    }
    static Vector3 Additive(const Vector3& v, float c) { return c >= kAdditiveFullContribution ? v : v * c; }
};

template <>
struct PackedComponentTraits<Quaternion>
{
    static constexpr uint32_t kComponents = 4;
    static constexpr bool kReciprocalWidths = false;
    static constexpr float kScales[15] = {0.01f, 0.05f, 0.1f, 0.5f, 0.7f, 0.8f, 1.0f, 1.5f,
                                          2.0f,  2.5f,  3.0f, 4.0f, 5.0f, 6.0f, 8.0f};
    static void Start(float* v) { PackedComponentMath::StoreRotation(v, Quaternion()); }
    // Quaternion::Normalize, bit for bit, with one packed divide.
    static void Finish(float* v) { StorePackedLanes(v, NormalizeRotationLanes(LoadPackedLanes(v))); }
    static Quaternion Value(const float* v) { return PackedComponentMath::LoadRotation(v); }
    static Quaternion Empty() { return Quaternion(); }
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float u)
    {
        return PackedComponentMath::SlerpOf(a, b, u);
    }
    static Quaternion Reflect(const Quaternion& of, const Quaternion& through)
    {
        return PackedComponentMath::SlerpOf(of, through, 2.0f);
    }
    static Quaternion Spline(const Quaternion& p0, const Quaternion& a, const Quaternion& b, const Quaternion& p3,
                             float u)
    {
        return PackedComponentMath::RotationSpline(p0, a, b, p3, u);
    }
    static Quaternion Additive(const Quaternion& q, float c) { return PackedComponentMath::ScaleRotation(q, c); }
};

template <>
struct PackedComponentTraits<Transform>
{
    static constexpr uint32_t kComponents = 7;
    static constexpr bool kReciprocalWidths = true;
    static constexpr float kScales[15] = {0.01f, 0.05f, 0.1f, 0.5f, 0.7f, 0.8f, 1.0f, 1.5f,
                                          2.0f,  3.0f,  4.0f, 5.5f, 7.0f, 8.5f, 10.0f};
    using Rotation = PackedComponentTraits<Quaternion>;
    using Translation = PackedComponentTraits<Vector3>;

    static void Start(float* v)
    {
        Rotation::Start(v);
        Translation::Start(v + 4);
    }
    static void Finish(float* v) { Rotation::Finish(v); }
    static Transform Value(const float* v) { return Transform(Rotation::Value(v), Translation::Value(v + 4)); }
    // The empty transform has the zero rotation.
    static Transform Empty() { return Transform(Quaternion(0, 0, 0, 0), Vector3()); }
    static Transform Lerp(const Transform& a, const Transform& b, float u)
    {
        return Transform(Rotation::Lerp(a.mRot, b.mRot, u), Translation::Lerp(a.mTrans, b.mTrans, u));
    }
    static Transform Reflect(const Transform& of, const Transform& through)
    {
        return Transform(Rotation::Reflect(of.mRot, through.mRot), Translation::Reflect(of.mTrans, through.mTrans));
    }
    static Transform Spline(const Transform& p0, const Transform& a, const Transform& b, const Transform& p3, float u)
    {
        return Transform(Rotation::Spline(p0.mRot, a.mRot, b.mRot, p3.mRot, u),
                         Translation::Spline(p0.mTrans, a.mTrans, b.mTrans, p3.mTrans, u));
    }
    static Transform Additive(const Transform& t, float c)
    {
        return Transform(Rotation::Additive(t.mRot, c), Translation::Additive(t.mTrans, c));
    }
};

static_assert(PackedComponentTraits<Vector3>::kComponents == kPackedComponents<Vector3>);
static_assert(PackedComponentTraits<Quaternion>::kComponents == kPackedComponents<Quaternion>);
static_assert(PackedComponentTraits<Transform>::kComponents == kPackedComponents<Transform>);
