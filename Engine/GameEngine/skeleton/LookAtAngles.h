#pragma once

// The angles of a procedural look-at: from the target's direction in the host joint's frame to a
// left-right and an up-down angle (degrees), limited by a list of angle windows, optionally
// rate-limited, with the normalised weights that drive the axis animations.
//
// Two paths: the full one (the animated-look-at flag on) clamps the acos and asin inputs, wraps the
// yaw into [-180, 180], turns NaN angles into 0, rate-limits and clamps the weights to [-1, 1]; the
// legacy one does none of that beyond clamping the trigonometric inputs (so weights may leave
// [-1, 1] when a fixed offset pushes an angle past its window).
//
// Our own rules, so that bad authored data cannot spread NaN: a window whose min exceeds its max on
// an axis is ordered first; a window with a non-finite value takes no part; an output that is not
// finite becomes 0.

#include <cstdint>

#include "core/math/Vector3.h"

// One angle window, in degrees (the stored member order of the look-at's constraint record). A new
// window is the look-at module's default one.
struct LookAtWindow
{
    float mMaxLeftRight = 30.0f;
    float mMinLeftRight = -30.0f;
    float mMaxUp = 35.0f;
    float mMinUp = -20.0f;
    float mLeftRightFixedOffsset = 0.0f;
    float mUpDownFixedOffsset = 0.0f;
};

// A look-at's result: angles in degrees and their weights.
struct LookAtAngles
{
    float mLeftRight = 0.0f;
    float mUpDown = 0.0f;
    float mLeftRightWeight = 0.0f;
    float mUpDownWeight = 0.0f;
};

// The agent's rate limit ("Look-at Buffer Angle", "Look-at Min Buffer Angle", degrees per second)
// and the frame's scaled time step.
struct LookAtRateLimit
{
    float mBufferAngle = 0.0f;
    float mMinBufferAngle = 0.0f;
    float mTimeStep = 0.0f;
};

// The window search's result: the chosen window (-1 for none) and the clamped angles.
struct LookAtWindowChoice
{
    int32_t mWindow = -1;
    float mLeftRight = 0.0f;
    float mUpDown = 0.0f;
};

// Yaw and pitch (degrees) of a direction in the host frame: +z ahead, +y up, a positive yaw
// towards +x.
struct LookAtYawPitch
{
    float mYaw = 0.0f;
    float mPitch = 0.0f;
};
LookAtYawPitch ComputeLookAtYawPitch(const Vector3& direction, bool fullPath);

// The window a yaw and pitch fall in, or the nearest one per axis; a later window wins only by
// coming strictly closer.
LookAtWindowChoice ChooseLookAtWindow(const LookAtWindow* pWindows, int32_t count, float yaw, float pitch);

// The whole computation from a direction; `last` is the previous result (rate limiting).
LookAtAngles ComputeLookAtAngles(const Vector3& direction, const LookAtWindow* pWindows, int32_t count,
                                 const LookAtAngles& last, const LookAtRateLimit& rate, bool fullPath);
