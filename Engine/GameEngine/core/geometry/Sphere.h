#pragma once

#include "core/math/Vector3.h"

struct Sphere
{
    Vector3 mCenter;
    float mRadius = 0.0f;

    constexpr Sphere() = default;
    constexpr Sphere(const Vector3& center, float radius) : mCenter(center), mRadius(radius) {}
};
