#include "app/input/Gamepads.h"

#include "app/input/InputCodes.h"
#include "app/input/InputMapper.h"
#include "app/input/PlatformInputMapper.h"
#include "core/diag/Diagnostics.h"
#include "core/thread/FrameTimer.h"
#include "window/Gamepad.h"
#include "window/InputSettings.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr float kAxisStep = 0.003921569f; // 1 / 255
constexpr uint32_t kHatUpAngles[] = {0, 4500, 31500};
constexpr uint32_t kHatDownAngles[] = {13500, 18000, 22500};
constexpr uint32_t kHatRightAngles[] = {4500, 9000, 13500};
constexpr uint32_t kHatLeftAngles[] = {22500, 27000, 31500};

struct HatDirection
{
    const uint32_t (*angles)[3];
    int32_t platformCode;
};

constexpr HatDirection kHatDirections[] = {
    {&kHatUpAngles, InputCode::kXboxUp},
    {&kHatDownAngles, InputCode::kXboxDown},
    {&kHatRightAngles, InputCode::kXboxRight},
    {&kHatLeftAngles, InputCode::kXboxLeft},
};

// Button numbers to platform codes, by layout.
constexpr int32_t kXboxLayoutButtons[] = {
    InputCode::kXboxA,         InputCode::kXboxB,          InputCode::kXboxX,    InputCode::kXboxY,
    InputCode::kXboxL,         InputCode::kXboxR,          InputCode::kXboxBack, InputCode::kXboxStart,
    InputCode::kXboxLeftStick, InputCode::kXboxRightStick,
};
constexpr int32_t kLogitechLayoutButtons[] = {
    InputCode::kXboxX,    InputCode::kXboxA,     InputCode::kXboxB,           InputCode::kXboxY,
    InputCode::kXboxL,    InputCode::kXboxR,     InputCode::kXboxLeftTrigger, InputCode::kXboxRightTrigger,
    InputCode::kXboxBack, InputCode::kXboxStart, InputCode::kXboxLeftStick,   InputCode::kXboxRightStick,
};

const char* const kXboxProductNames[] = {"XBOX 360 For Windows", "XUSB Gamepad", "Xbox One For Windows"};

struct GamepadState
{
    GamepadSource* source = nullptr;
    // Set at start-up, taken at the pad's first use: the source whose controllers are not yet read.
    GamepadSource* pendingSource = nullptr;
    bool bConnected = false;
    bool bXbox = false;
    bool bLogitech = false;
    float lastSticks[5] = {};
    uint8_t lastButtons[128] = {};
    uint32_t lastHat = 0;
    Vector2 padCursor{640.0f, 480.0f};
    Vector2 lastPadCursor{640.0f, 480.0f};
    float deadZone[2] = {Gamepads::kDefaultDeadZone, Gamepads::kDefaultDeadZone};
    float lastConfirmPressTime = -1.0f;
};

GamepadState& Pad()
{
    static GamepadState sPad;
    return sPad;
}

bool HatPointsTo(uint32_t hat, const uint32_t (&angles)[3])
{
    return std::find(std::begin(angles), std::end(angles), hat) != std::end(angles);
}

// The first cursor's normalised position and the agent under it, as pad buttons report them.
void FirstCursorForPad(float& x, float& y, Agent*& agent)
{
    const InputFrameSources& sources = GetInputFrameSources();
    x = 0.0f;
    y = 0.0f;
    agent = nullptr;
    int32_t px = 0;
    int32_t py = 0;
    if (sources.getFirstCursorPixel == nullptr || !sources.getFirstCursorPixel(px, py))
        return;
    if (sources.pixelToScreen != nullptr)
        sources.pixelToScreen(px, py, x, y);
    if (sources.findAgentAtPixel != nullptr && sources.hasGameWindow != nullptr && sources.hasGameWindow())
        agent = sources.findAgentAtPixel(px, py);
}

void QueueGamepadButton(const JoystickState& state, int32_t button, int32_t platformCode)
{
    GamepadState& pad = Pad();
    const uint8_t value = state.rgbButtons[button];
    if (value == pad.lastButtons[button])
        return;
    float x = 0.0f;
    float y = 0.0f;
    Agent* agent = nullptr;
    FirstCursorForPad(x, y, agent);
    const bool press = (value & 0x80) != 0;
    pad.lastButtons[button] = value;
    if (press && platformCode == InputCode::kXboxA)
    {
        const float now = FrameTimer::GetGameClock();
        if (now - pad.lastConfirmPressTime <= Gamepads::kDoublePressSeconds)
        {
            pad.lastConfirmPressTime = -1.0f;
            InputMapper::QueueEvent(InputCode::kMouseDoubleLeftButton, eInputEvent_End, x, y, agent, -1, nullptr);
            return;
        }
        pad.lastConfirmPressTime = now;
    }
    PlatformInputMapper::QueueEvent(platformCode, press ? eInputEvent_Begin : eInputEvent_End, x, y, agent, -1,
                                    nullptr);
}

void QueueGamepadHat(uint32_t hat)
{
    GamepadState& pad = Pad();
    if (hat == pad.lastHat)
        return;
    float x = 0.0f;
    float y = 0.0f;
    Agent* agent = nullptr;
    FirstCursorForPad(x, y, agent);
    for (const HatDirection& direction : kHatDirections)
    {
        const bool was = HatPointsTo(pad.lastHat, *direction.angles);
        const bool is = HatPointsTo(hat, *direction.angles);
        if (was != is)
            PlatformInputMapper::QueueEvent(direction.platformCode, is ? eInputEvent_Begin : eInputEvent_End, x, y,
                                            agent, -1, nullptr);
    }
    pad.lastHat = hat;
}

void MovePadCursor(float lx, float ly)
{
    GamepadState& pad = Pad();
    Vector2 next(pad.padCursor.x + lx * Gamepads::kPadCursorSpeed, pad.padCursor.y + ly * Gamepads::kPadCursorSpeed);
    const CursorLimits limits = GetCursorLimits();
    next.x = std::min(std::max(next.x, limits.minX), limits.maxX);
    next.y = std::min(std::max(next.y, limits.minY), limits.maxY);
    pad.padCursor = next;
    if (next.x == pad.lastPadCursor.x && next.y == pad.lastPadCursor.y)
        return;
    pad.lastPadCursor = next;
    InputMapper::QueueEvent(InputCode::kMouseMove, eInputEvent_Begin, next.x, next.y, nullptr, -1, nullptr);
}

void QueueGamepadSticks(const JoystickState& state)
{
    GamepadState& pad = Pad();
    const float lx = Gamepads::ApplyDeadZone(Gamepads::ScaleAxis(state.lX), pad.deadZone[0]);
    const float ly = Gamepads::ApplyDeadZone(Gamepads::ScaleAxis(state.lY), pad.deadZone[0]);
    float rx = Gamepads::ScaleAxis(pad.bLogitech ? state.lZ : state.lRx);
    float ry = Gamepads::ScaleAxis(pad.bLogitech ? state.lRz : state.lRy);
    rx = Gamepads::ApplyDeadZone(rx, pad.deadZone[1]);
    ry = Gamepads::ApplyDeadZone(ry, pad.deadZone[1]);
    const float trigger = pad.bLogitech ? 0.0f : (static_cast<float>(state.lZ >> 8) * kAxisStep - 0.5f) * -2.0f;

    if (trigger != pad.lastSticks[4])
    {
        pad.lastSticks[4] = trigger;
        InputMapper::QueueEvent(InputCode::kTriggerMove, eInputEvent_Begin, trigger, 0.0f, nullptr, -1, nullptr);
    }
    if (!IsJoystickEnabled())
    {
        MovePadCursor(lx, ly);
        return;
    }
    if (lx != pad.lastSticks[0] || ly != pad.lastSticks[1])
    {
        pad.lastSticks[0] = lx;
        pad.lastSticks[1] = ly;
        InputMapper::QueueEvent(InputCode::kLeftStickMove, eInputEvent_Begin, lx, -ly, nullptr, -1, nullptr);
    }
    if (rx != pad.lastSticks[2] || ry != pad.lastSticks[3])
    {
        pad.lastSticks[2] = rx;
        pad.lastSticks[3] = ry;
        InputMapper::QueueEvent(InputCode::kRightStickMove, eInputEvent_Begin, rx, -ry, nullptr, -1, nullptr);
    }
}

// Enumerates the source's controllers and opens the first suitable one; false when none is taken.
bool OpenFirstSuitablePad(GamepadSource& source)
{
    if (!source.Initialize())
    {
        if (const char* failure = source.GetStartFailure(); failure[0] != '\0')
            EngineLog(LogLevel::Ordinary, "Input", "the game pads cannot be read: %s\n", failure);
        return false;
    }
    GamepadState& pad = Pad();
    const int32_t count = source.GetDeviceCount();
    for (int32_t index = 0; index < count; ++index)
    {
        GamepadIdentity identity;
        if (!source.Identify(index, identity))
            continue;
        const Gamepads::Identification found = Gamepads::Identify(identity);
        if (!found.bAccepted)
            continue;
        pad.bConnected = true;
        pad.bXbox = found.bXbox;
        pad.bLogitech = found.bLogitech;
        // A pad whose device cannot be created is never polled.
        if (source.Open(index))
            pad.source = &source;
        return true;
    }
    return false;
}

// The pad state after any start left pending has run.
GamepadState& StartedPad()
{
    GamepadState& pad = Pad();
    if (pad.pendingSource != nullptr)
    {
        GamepadSource* source = pad.pendingSource;
        pad.pendingSource = nullptr;
        if (source->MayHaveDevices())
            OpenFirstSuitablePad(*source);
    }
    return pad;
}

} // namespace

namespace Gamepads
{

Identification Identify(const GamepadIdentity& identity)
{
    Identification result;
    const String name(identity.productName);
    for (const char* xboxName : kXboxProductNames)
        if (name.ContainsNoCase(String(xboxName)))
        {
            result.bXbox = true;
            break;
        }
    const bool gamepadType = (identity.deviceType & 0xFF) == kDeviceTypeGamepad;
    if (!result.bXbox && !gamepadType)
        result.bLogitech = name.ContainsNoCase(String("Logitech"));
    result.bAccepted = result.bXbox || gamepadType || result.bLogitech;
    return result;
}

bool Initialize(GamepadSource& source)
{
    Shutdown();
    return OpenFirstSuitablePad(source);
}

void InitializeOnFirstUse(GamepadSource& source)
{
    Shutdown();
    Pad().pendingSource = &source;
}

void Shutdown()
{
    GamepadState& pad = Pad();
    if (pad.source != nullptr)
        pad.source->Shutdown();
    pad = GamepadState();
    ResetInputSettings();
}

void Poll()
{
    GamepadState& pad = StartedPad();
    if (pad.source == nullptr)
        return;
    JoystickState state;
    if (!pad.source->Poll())
    {
        if (pad.source->Acquire())
            pad.source->GetState(state);
        return;
    }
    if (!pad.source->GetState(state))
        return;
    QueueGamepadSticks(state);
    const int32_t* buttons = pad.bLogitech ? kLogitechLayoutButtons : kXboxLayoutButtons;
    const size_t buttonCount = pad.bLogitech ? std::size(kLogitechLayoutButtons) : std::size(kXboxLayoutButtons);
    for (size_t i = 0; i < buttonCount; ++i)
        QueueGamepadButton(state, static_cast<int32_t>(i), buttons[i]);
    QueueGamepadHat(state.rgdwPOV[0]);
}

bool IsConnected()
{
    return StartedPad().bConnected;
}

bool IsXboxController()
{
    const GamepadState& pad = StartedPad();
    return pad.bConnected && pad.bXbox;
}

bool IsLogitechLayout()
{
    const GamepadState& pad = StartedPad();
    return pad.bConnected && pad.bLogitech;
}

float ScaleAxis(int32_t value)
{
    return (static_cast<float>(value >> 8) * kAxisStep - 0.5f) * 2.0f;
}

float ApplyDeadZone(float value, float deadZone)
{
    if (value >= -deadZone && value <= deadZone)
        return 0.0f;
    return value > deadZone ? (value - deadZone) / (1.0f - deadZone) : (value + deadZone) / (1.0f - deadZone);
}

Vector2 GetPadCursorPosition()
{
    return Pad().padCursor;
}

void SetPadCursorPosition(float x, float y)
{
    Pad().padCursor = Vector2(x, y);
}

} // namespace Gamepads
