#pragma once

// Angle conversions in single precision, as the rotation code computes them (the values are the
// floats nearest to 180/pi, pi/180 and pi/2).
namespace AngleConstants
{
inline constexpr float kRadiansToDegrees = 57.295776f;
inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kHalfPi = 1.5707964f;
} // namespace AngleConstants
