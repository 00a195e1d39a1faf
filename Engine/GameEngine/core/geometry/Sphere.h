#pragma once

#include "core/math/Vector3.h"

struct Sphere
{
    Vector3 mCenter;
    float mRadius = 0.0f;

    constexpr Sphere() = default;
    constexpr Sphere(const Vector3& center, float radius) : mCenter(center), mRadius(radius) {}

    // Grows this sphere to hold `other`. A radius of 0 counts as empty. Either sphere counts as
    // inside the other within one ten-thousandth of the outer radius, so nearly equal spheres keep
    // one of the two instead of growing a new one.
    Sphere& Merge(const Sphere& other);
};
