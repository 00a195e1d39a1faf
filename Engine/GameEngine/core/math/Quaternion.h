#pragma once

#include "core/math/Vector3.h"

// Hamilton quaternion (x, y, z, w); a unit quaternion q rotates a vector v as q v q*.
struct Quaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    constexpr bool operator==(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    constexpr bool operator!=(const Quaternion& o) const { return !(*this == o); }

    // Hamilton product: (a * b) rotates by b first, then by a.
    constexpr Quaternion operator*(const Quaternion& b) const
    {
        return Quaternion(w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                          w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z);
    }
    // The same product written term by term in the engine's stored order, so that node transforms
    // compose to the same bits everywhere: x = a.x*b.w + a.w*b.x + a.y*b.z - a.z*b.y, and so on.
    static constexpr Quaternion Multiply(const Quaternion& a, const Quaternion& b)
    {
        return Quaternion(a.x * b.w + a.w * b.x + a.y * b.z - a.z * b.y, a.y * b.w + a.w * b.y + a.z * b.x - a.x * b.z,
                          a.z * b.w + a.w * b.z + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    }
    constexpr Quaternion Conjugate() const { return Quaternion(-x, -y, -z, w); }
    constexpr Quaternion operator-() const { return Quaternion(-x, -y, -z, -w); }
    constexpr float Dot(const Quaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    constexpr float LengthSquared() const { return x * x + y * y + z * z + w * w; }

    void SetIdentity() { *this = Quaternion(); }

    // Divides by the length; a squared length below 1e-20 gives the identity. Returns the length.
    // Inline: it sits in the inner loops of animation blending.
    float Normalize()
    {
        const float squared = LengthSquared();
        const float length = __builtin_sqrtf(squared);
        if (squared < 1e-20f)
        {
            *this = Quaternion();
            return length;
        }
        x /= length;
        y /= length;
        z /= length;
        w /= length;
        return length;
    }

    // 0.95 <= length <= 1.05.
    bool IsNormalized() const;

    // Same rotation within `tolerance` (in units of about 0.015 degrees), q and -q being the same.
    bool IsEquivalent(const Quaternion& other, float tolerance) const;

    // False when one of the axes -x, +y, +z turned by a and by b ends more than 89 degrees apart.
    static bool AxesAgree(const Quaternion& a, const Quaternion& b);

    // Heading-attitude-bank angles (see QuaternionFromEuler).
    void GetEuler(float& ax, float& ay, float& az) const;

    // x-y-z angles: turns about x first, then y, then z. Computed in double precision.
    void SetEuler(float ax, float ay, float az);
    void GetEulerXYZ(float& ax, float& ay, float& az) const;

    // Rotation angle (always written) and unit axis; (1, 0, 0) for a (near) zero or full turn.
    void ToAxisAngle(Vector3& axis, float& angle) const;

    // Rotation vectors: direction = axis, length = angle.
    void SetRotationVector(const Vector3& v);
    void FromRotationVector(const Vector3& v);
    void ToRotationVector(Vector3& v) const;

    // Normalised linear blend along the shorter arc; a is the one negated.
    static void Nlerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t);

    // Spline through q[1] (t = 0) and q[2] (t = 1); t is clamped to [0, 1].
    static void CatmullRom(const Quaternion q[4], Quaternion& out, float t);

    // Engine-wide constants: a half turn about up, quarter turns about +x and -x.
    static const Quaternion& HalfTurnUp();
    static const Quaternion& QuarterTurnX();
    static const Quaternion& QuarterTurnNegX();
};

// out = v rotated by q.
void RotateVector(Vector3& out, const Vector3& v, const Quaternion& q);
Vector3 RotateVector(const Vector3& v, const Quaternion& q);

// Turns about x first, then z, then y (single-precision sines, products in double), normalised.
void QuaternionFromEuler(Quaternion& q, float ax, float ay, float az);

// The rotation that turns forward (0, 0, 1) into the unit direction d without roll. Writes
// nothing and returns false when d is not of unit length (within 1e-6).
bool QuaternionFromDirection(Quaternion& q, const Vector3& d);
bool QuaternionFromDirectionXYZ(Quaternion& q, const Vector3& d);

// Spherical interpolation along the shorter arc, not normalised, t not clamped.
void Slerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t);
void SlerpInto(const Quaternion& a, const Quaternion& b, float t, Quaternion& out);
