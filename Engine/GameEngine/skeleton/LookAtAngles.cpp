#include "skeleton/LookAtAngles.h"

#include <algorithm>
#include <cmath>

#include "core/math/AngleConstants.h"
#include "core/math/Quaternion.h"

namespace
{
constexpr float kNoDistance = 99999.0f;
constexpr float kDefaultLimit = 90.0f;
constexpr float kRateFactor = 1.0f / 90.0f;

float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// The window as the search uses it: each axis ordered min <= max; false when a value is not finite.
bool OrderedWindow(const LookAtWindow& window, LookAtWindow& out)
{
    const float values[] = {window.mMaxLeftRight, window.mMinLeftRight,          window.mMaxUp,
                            window.mMinUp,        window.mLeftRightFixedOffsset, window.mUpDownFixedOffsset};
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    out = window;
    if (out.mMinLeftRight > out.mMaxLeftRight)
        std::swap(out.mMinLeftRight, out.mMaxLeftRight);
    if (out.mMinUp > out.mMaxUp)
        std::swap(out.mMinUp, out.mMaxUp);
    return true;
}

// One axis of the search: takes the window when the angle lies in it or comes strictly closer.
bool ImproveAxis(float angle, float min, float max, float& best, float& chosen)
{
    if (best <= 0.0f || min == max)
        return false;
    if (min <= angle && angle <= max)
    {
        best = 0.0f;
        chosen = angle;
        return true;
    }
    const float distance = angle < min ? min - angle : angle - max;
    if (distance >= best)
        return false;
    best = distance;
    chosen = std::clamp(angle, min, max);
    return true;
}

float AxisWeight(float angle, float min, float max)
{
    if (angle >= 0.0f)
        return max == 0.0f ? 1.0f : angle / max;
    return min == 0.0f ? 0.0f : -1.0f - (angle - min) / min;
}

// Moves the angles from the last result at most the buffer's speed times the time step.
void LimitRate(LookAtWindowChoice& angles, const LookAtAngles& last, const LookAtRateLimit& rate)
{
    using AngleConstants::kDegreesToRadians;
    float speed = rate.mBufferAngle;
    if (rate.mMinBufferAngle > 0.0f)
        speed = rate.mMinBufferAngle + (rate.mBufferAngle - rate.mMinBufferAngle) *
                                           std::fabs(last.mLeftRight - angles.mLeftRight) * kRateFactor;
    const float maxStep = speed * rate.mTimeStep * kDegreesToRadians;
    Quaternion lastRotation;
    lastRotation.SetEuler(last.mUpDown * kDegreesToRadians, last.mLeftRight * kDegreesToRadians, 0.0f);
    Quaternion newRotation;
    newRotation.SetEuler(angles.mUpDown * kDegreesToRadians, angles.mLeftRight * kDegreesToRadians, 0.0f);
    Vector3 axis;
    float angle = 0.0f;
    (lastRotation.Conjugate() * newRotation).ToAxisAngle(axis, angle);
    if (std::isnan(angle) || !(maxStep < std::fabs(angle)))
        return;
    const float f = maxStep / std::fabs(angle);
    angles.mLeftRight = last.mLeftRight + (angles.mLeftRight - last.mLeftRight) * f;
    angles.mUpDown = last.mUpDown + (angles.mUpDown - last.mUpDown) * f;
}
} // namespace

LookAtYawPitch ComputeLookAtYawPitch(const Vector3& direction, bool fullPath)
{
    using AngleConstants::kRadiansToDegrees;
    const Vector3 level = SafeNormalize(Vector3(direction.x, 0.0f, direction.z));
    const float c = std::clamp(Dot(level, Vector3::Forward), -1.0f, 1.0f);
    const float side = direction.x > 0.0f ? 1.0f : (direction.x < 0.0f ? -1.0f : 0.0f);
    LookAtYawPitch result;
    result.mYaw = std::acos(c) * side * kRadiansToDegrees;
    float length = direction.Length();
    if (direction.LengthSquared() < 1e-20f)
        length = 1.0f;
    result.mPitch = std::asin(std::clamp(direction.y / length, -1.0f, 1.0f)) * kRadiansToDegrees;
    if (fullPath)
    {
        result.mYaw = FiniteOrZero(result.mYaw);
        if (result.mYaw > 180.0f)
            result.mYaw -= 360.0f;
        else if (result.mYaw < -180.0f)
            result.mYaw += 360.0f;
        result.mPitch = FiniteOrZero(result.mPitch);
    }
    return result;
}

LookAtWindowChoice ChooseLookAtWindow(const LookAtWindow* pWindows, int32_t count, float yaw, float pitch)
{
    LookAtWindowChoice choice;
    float bestLeftRight = kNoDistance;
    float bestUp = kNoDistance;
    for (int32_t i = 0; i < count; ++i)
    {
        LookAtWindow window;
        if (!OrderedWindow(pWindows[i], window))
            continue;
        if (ImproveAxis(yaw, window.mMinLeftRight, window.mMaxLeftRight, bestLeftRight, choice.mLeftRight))
            choice.mWindow = i;
        if (ImproveAxis(pitch, window.mMinUp, window.mMaxUp, bestUp, choice.mUpDown))
            choice.mWindow = i;
    }
    return choice;
}

LookAtAngles ComputeLookAtAngles(const Vector3& direction, const LookAtWindow* pWindows, int32_t count,
                                 const LookAtAngles& last, const LookAtRateLimit& rate, bool fullPath)
{
    const LookAtYawPitch yawPitch = ComputeLookAtYawPitch(direction, fullPath);
    LookAtWindowChoice angles = ChooseLookAtWindow(pWindows, count, yawPitch.mYaw, yawPitch.mPitch);
    LookAtWindow limits{kDefaultLimit, -kDefaultLimit, kDefaultLimit, -kDefaultLimit, 0.0f, 0.0f};
    if (angles.mWindow >= 0)
    {
        OrderedWindow(pWindows[angles.mWindow], limits);
        angles.mLeftRight += limits.mLeftRightFixedOffsset;
        angles.mUpDown += limits.mUpDownFixedOffsset;
    }
    if (fullPath && rate.mBufferAngle != 0.0f)
        LimitRate(angles, last, rate);

    LookAtAngles result;
    result.mLeftRight = FiniteOrZero(angles.mLeftRight);
    result.mUpDown = FiniteOrZero(angles.mUpDown);
    result.mLeftRightWeight = FiniteOrZero(AxisWeight(result.mLeftRight, limits.mMinLeftRight, limits.mMaxLeftRight));
    result.mUpDownWeight = FiniteOrZero(AxisWeight(result.mUpDown, limits.mMinUp, limits.mMaxUp));
    if (fullPath)
    {
        result.mLeftRightWeight = std::clamp(result.mLeftRightWeight, -1.0f, 1.0f);
        result.mUpDownWeight = std::clamp(result.mUpDownWeight, -1.0f, 1.0f);
    }
    return result;
}
