#pragma once

// Directions for the look-at and eyes tests, given as a yaw (towards +x) and a pitch (towards +y)
// in degrees from +z.

#include <cmath>

#include "core/math/AngleConstants.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

namespace lookattest
{
inline Vector3 DirectionAt(float yawDegrees, float pitchDegrees, float length = 1.0f)
{
    const float yaw = yawDegrees * AngleConstants::kDegreesToRadians;
    const float pitch = pitchDegrees * AngleConstants::kDegreesToRadians;
    return Vector3(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)) * length;
}

// The yaw and pitch (degrees) a rotation turns +z to.
inline void YawPitchOf(const Quaternion& rotation, float& yaw, float& pitch)
{
    const Vector3 forward = RotateVector(Vector3::Forward, rotation);
    yaw = std::atan2(forward.x, forward.z) * AngleConstants::kRadiansToDegrees;
    pitch = std::asin(forward.y) * AngleConstants::kRadiansToDegrees;
}
} // namespace lookattest
