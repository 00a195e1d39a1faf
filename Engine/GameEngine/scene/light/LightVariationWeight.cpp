#include "scene/light/LightVariationWeight.h"

#include <algorithm>
#include <cmath>

#include "scene/light/LightInstance.h"

namespace
{
constexpr float kLargeObjectRadius = 3.0f;
constexpr float kMinSpan = 0.01f;
constexpr float kMinDistanceForAngle = 0.000001f;
// Degrees per radian over 10: ten degrees of subtended angle count as much as full variation.
constexpr float kTenthDegreesPerRadian = 5.729578f;

// The squared falloff from 1 at the minimum distance to 0 one span beyond it.
float Attenuation(float distance, float minDistance, float inverseSpan)
{
    float a = 1.0f - std::max(distance - minDistance, 0.0f) * inverseSpan;
    if (a < 0.0f)
        a = 0.0f;
    return a * a;
}
} // namespace

float ComputeLightVariationWeight(const Vector3& centre, float radius, LightInstance& light)
{
    if (radius > kLargeObjectRadius)
        return 1.0f;
    const Vector3 position = light.GetWorldPosition();
    const float dx = position.x - centre.x;
    const float dy = position.y - centre.y;
    const float dz = position.z - centre.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);

    float span = light.mMaxDistance - light.mMinDistance;
    if (!(span > kMinSpan))
        span = kMinSpan;
    const float inverseSpan = 1.0f / span;
    const float nearSide = Attenuation(std::max(d - radius, 0.0f), light.mMinDistance, inverseSpan);
    const float farSide = Attenuation(d + radius, light.mMinDistance, inverseSpan);
    const float w = std::fabs(farSide - nearSide);

    const float angle = std::atan2(radius, std::max(d, kMinDistanceForAngle));
    const float b = angle * kTenthDegreesPerRadian + 10.0f * w - 1.0f;
    if (b < 0.0f)
        return 0.0f;
    if (b >= 1.0f)
        return 1.0f;
    return b;
}
