#pragma once

#include "core/math/Vector3.h"

struct Quaternion;

// 4x4 float matrix, row-major m[row][column]. Points are row vectors (p' = p * M): rows 0-2 are
// the images of the x, y and z axes, row 3 holds the translation, and A * B applies A first.
struct Matrix4
{
    float m[4][4] = {
        {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};

    constexpr Matrix4() = default;

    bool operator==(const Matrix4& o) const;
    bool operator!=(const Matrix4& o) const { return !(*this == o); }

    // Arithmetic. Every operation writes a complete matrix; `out` may alias either operand.
    Matrix4& SetIdentity();
    Matrix4& SetZero();
    Matrix4& Multiply(Matrix4& out, const Matrix4& other) const; // out = this * other
    Matrix4& operator*=(const Matrix4& other);
    Matrix4& Divide(Matrix4& out, const Matrix4& other) const; // out = this * inverse(other)
    Matrix4& operator/=(const Matrix4& other);
    Matrix4& Add(Matrix4& out, const Matrix4& other) const;
    Matrix4& Subtract(Matrix4& out, const Matrix4& other) const;
    Matrix4& operator+=(const Matrix4& other);
    Matrix4& operator-=(const Matrix4& other);
    Matrix4& ScaledBy(Matrix4& out, float s) const;
    Matrix4& ScaleInPlace(float s);
    Matrix4& Transpose(Matrix4& out) const;
    float Determinant() const;
    // Strict: every element within (not at) `tolerance` of the identity's.
    bool IsIdentity(float tolerance) const;

    // Inverses. A singular (or not-a-number) matrix gives the identity.
    Matrix4& Inverse(Matrix4& out) const;
    static Matrix4& GetInverse(const Matrix4& source, Matrix4& out);
    Matrix4& InvertGaussJordan(const Matrix4& source);
    // Exact only for a rotation times a uniform scale, plus translation.
    Matrix4& InverseRotationScale(Matrix4& out) const;

    // Builders: each overwrites the whole matrix.
    Matrix4& FromUniformScale(float s);
    Matrix4& FromScale(float sx, float sy, float sz);
    Matrix4& FromTranslation(const Vector3& t);
    Matrix4& FromScaleTranslation(const Vector3& s, const Vector3& t);
    Matrix4& FromTranslationScale(float tx, float ty, float tz, float sx, float sy, float sz);
    Matrix4& FromQuaternion(const Quaternion& q);
    Matrix4& FromRotationTranslation(const Quaternion& q, const Vector3& t);
    Matrix4& FromUniformScaleRotationTranslation(float s, const Quaternion& q, const Vector3& t);
    Matrix4& FromScaleRotationTranslation(const Vector3& s, const Quaternion& q, const Vector3& t);
    Matrix4& RotationX(float a);
    Matrix4& RotationY(float a);
    Matrix4& RotationZ(float a);

    // Projections (depth maps to [0, 1]). LH: looking along +z; the others along -z.
    Matrix4& PerspectiveSizeLH(float w, float h, float n, float f);
    Matrix4& PerspectiveLH(float fovY, float aspect, float n, float f);
    Matrix4& OrthographicSizeLH(float w, float h, float n, float f);
    Matrix4& Orthographic(float l, float r, float b, float t, float n, float f);
    Matrix4& PerspectiveSizeRH(float w, float h, float n, float f);
    Matrix4& Perspective(float fovY, float aspect, float n, float f);
    Matrix4& OrthographicSizeRH(float w, float h, float n, float f);
    Matrix4& OrthographicRH(float l, float r, float b, float t, float n, float f);

    // View matrices.
    Matrix4& LookAtDirection(const Vector3& eye, const Vector3& direction, const Vector3& up);
    Matrix4& LookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
    Matrix4& LookAtLH(const Vector3& eye, const Vector3& target, const Vector3& up);

    // Camera-facing orientations built from a camera orientation m.
    static Matrix4& CameraFacing(Matrix4& out, const Matrix4& m);
    static Matrix4& CameraFacingUpLocked(Matrix4& out, const Matrix4& m);
    static Matrix4& CameraFacingAxisLocked(Matrix4& out, const Matrix4& m, const Quaternion& q);

    // Rotation matrices of the engine-wide constant quaternions.
    static const Matrix4& HalfTurnUp();
    static const Matrix4& QuarterTurnX();
    static const Matrix4& QuarterTurnNegX();
};

// Product that applies a first, then b.
Matrix4 operator*(const Matrix4& a, const Matrix4& b);

// The point p (w = 1) transformed by m: p * m, the fourth column ignored.
inline Vector3 operator*(const Vector3& p, const Matrix4& m)
{
    return Vector3(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                   p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                   p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]);
}
