#pragma once

#include "core/math/Vector3.h"

class String;

// Four-component float vector.
struct Vector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    constexpr bool operator==(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    constexpr bool operator!=(const Vector4& o) const { return !(*this == o); }

    // x, y, z of the 4D cross product of three 4-vectors.
    static Vector3 Cross3(const Vector4& a, const Vector4& b, const Vector4& c);
};
