#pragma once

// A virtual SDL game controller: tests and headless runs attach one and move its sticks, triggers,
// buttons and d-pad; the SDL game-controller source then reads it as any attached pad. Needs SDL's
// game-controller subsystem started (GetSdlGamepadSource().Initialize()).

#include <cstdint>

struct _SDL_Joystick;

class VirtualGamepad
{
public:
    // Axes in SDL game-controller order (left x, left y, right x, right y, left trigger, right
    // trigger) and buttons in its button order (A, B, X, Y, back, guide, start, left stick, right
    // stick, left shoulder, right shoulder, d-pad up, down, left, right).
    enum Axis : int32_t
    {
        eAxis_LeftX,
        eAxis_LeftY,
        eAxis_RightX,
        eAxis_RightY,
        eAxis_TriggerLeft,
        eAxis_TriggerRight,
        eAxis_Count
    };
    enum Button : int32_t
    {
        eButton_A,
        eButton_B,
        eButton_X,
        eButton_Y,
        eButton_Back,
        eButton_Guide,
        eButton_Start,
        eButton_LeftStick,
        eButton_RightStick,
        eButton_LeftShoulder,
        eButton_RightShoulder,
        eButton_DPadUp,
        eButton_DPadDown,
        eButton_DPadLeft,
        eButton_DPadRight,
        eButton_Count
    };

    VirtualGamepad() = default;
    VirtualGamepad(const VirtualGamepad&) = delete;
    VirtualGamepad& operator=(const VirtualGamepad&) = delete;
    ~VirtualGamepad();

    // Attaches a controller of that product name; false when SDL refuses. SDL reads a controller
    // whose name says "Xbox" with a layout of its own, so virtual pads take other names.
    bool Attach(const char* productName);
    void Detach();
    bool IsAttached() const { return mpJoystick != nullptr; }
    // Its index among SDL's attached devices now, -1 when detached.
    int32_t GetDeviceIndex() const;

    // Sticks from -32768 to 32767, triggers from 0 (at rest) to 32767.
    void SetAxis(Axis axis, int16_t value);
    void SetButton(Button button, bool pressed);

private:
    int32_t mDeviceIndex = -1;
    _SDL_Joystick* mpJoystick = nullptr;
};
