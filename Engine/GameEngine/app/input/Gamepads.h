#pragma once

// The game pad: one pad at most, chosen once from the attached controllers at start-up or at its
// first use (the first poll, or the first question about it), polled at
// the start of every input pass. Its sticks and trigger become stick and trigger events (or, with
// the joystick switched off, move the stick-driven cursor), its buttons and hat become platform
// codes through the platform input mapper, and two "Xbox A" presses within 0.35 s become a double
// click. Main thread only.

#include "core/math/Vector2.h"

#include <cstdint>

class GamepadSource;
struct GamepadIdentity;
struct JoystickState;

namespace Gamepads
{
inline constexpr float kDefaultDeadZone = 0.27466658f; // 9000 / 32767
inline constexpr float kDoublePressSeconds = 0.35f;
inline constexpr float kPadCursorSpeed = 8.0f;

// Whether a controller would be taken, and its layout.
struct Identification
{
    bool bAccepted = false;
    bool bXbox = false;
    bool bLogitech = false;
};
Identification Identify(const GamepadIdentity& identity);

// Enumerates the source's controllers and opens the first suitable one; false when none is taken.
bool Initialize(GamepadSource& source);
// The same, left until the pad is first polled or asked about, so that a run that never looks at a
// pad never starts the source (SDL's game controllers scan every input device); nor does one where
// the source says no pad can be attached.
void InitializeOnFirstUse(GamepadSource& source);
// Forgets the pad and every remembered value (the stick-driven cursor, its limits and the joystick
// switch of window/InputSettings.h included).
void Shutdown();
void Poll();

bool IsConnected();
bool IsXboxController();
bool IsLogitechLayout();

// The axis scaling and the dead-zone function of the pad's sticks.
float ScaleAxis(int32_t value);
float ApplyDeadZone(float value, float deadZone);

Vector2 GetPadCursorPosition();
void SetPadCursorPosition(float x, float y);
} // namespace Gamepads
