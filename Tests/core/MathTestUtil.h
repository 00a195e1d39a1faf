#pragma once

// Small comparison helpers shared by the math and geometry tests.

#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace mathtest
{
constexpr float kPi = 3.14159265358979323846f;

inline ::testing::AssertionResult VecNear(const Vector3& a, const Vector3& b, float tolerance)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

inline ::testing::AssertionResult QuatNear(const Quaternion& a, const Quaternion& b, float tolerance)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance &&
        std::fabs(a.w - b.w) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// Same rotation (q or -q).
inline ::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tolerance)
{
    if (a.Dot(b) < 0.0f)
        return QuatNear(-a, b, tolerance);
    return QuatNear(a, b, tolerance);
}

inline ::testing::AssertionResult MatNear(const Matrix4& a, const Matrix4& b, float tolerance)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::fabs(a.m[i][j] - b.m[i][j]) <= tolerance))
                return ::testing::AssertionFailure()
                       << "element [" << i << "][" << j << "]: " << a.m[i][j] << " vs " << b.m[i][j];
    return ::testing::AssertionSuccess();
}

inline uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

inline float FromBits(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof(f));
    return f;
}

// Deterministic values in [-1, 1) for table-driven tests.
class Lcg
{
public:
    explicit Lcg(uint32_t seed) : mState(seed) {}
    float Next()
    {
        mState = mState * 1664525u + 1013904223u;
        return static_cast<float>(mState >> 8) / 8388608.0f - 1.0f;
    }
    Vector3 NextVector() { return Vector3(Next(), Next(), Next()); }
    Quaternion NextRotation()
    {
        Quaternion q(Next(), Next(), Next(), Next());
        q.Normalize();
        return q;
    }

private:
    uint32_t mState;
};
} // namespace mathtest
