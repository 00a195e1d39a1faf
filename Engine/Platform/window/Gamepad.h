#pragma once

// Game pads as the input devices read them: the attached controllers with a product name and a
// device type, and one opened pad whose state is the extended joystick record the engine has always
// read (six axes from 0 to 65535, two sliders, four point-of-view hats in hundredths of a degree,
// 128 button bytes with the top bit set while pressed). The SDL2 source (SDL game controllers)
// fills it from SDL's axes, buttons and d-pad; failures of its polls and reads can be injected.
// Main thread only.

#include <cstdint>

struct JoystickState
{
    int32_t lX = 32767;
    int32_t lY = 32767;
    int32_t lZ = 32767;
    int32_t lRx = 32767;
    int32_t lRy = 32767;
    int32_t lRz = 32767;
    int32_t rglSlider[2] = {};
    uint32_t rgdwPOV[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint8_t rgbButtons[128] = {};
    // Velocities, accelerations and forces: never filled.
    int32_t lVX = 0, lVY = 0, lVZ = 0, lVRx = 0, lVRy = 0, lVRz = 0;
    int32_t rglVSlider[2] = {};
    int32_t lAX = 0, lAY = 0, lAZ = 0, lARx = 0, lARy = 0, lARz = 0;
    int32_t rglASlider[2] = {};
    int32_t lFX = 0, lFY = 0, lFZ = 0, lFRx = 0, lFRy = 0, lFRz = 0;
    int32_t rglFSlider[2] = {};
};
static_assert(sizeof(JoystickState) == 272, "the extended joystick record is 272 bytes");

inline constexpr uint32_t kHatCentred = 0xFFFFFFFFu;
// The low byte of a device type: a game pad, or another joystick.
inline constexpr uint32_t kDeviceTypeGamepad = 0x15;
inline constexpr uint32_t kDeviceTypeJoystick = 0x14;

struct GamepadIdentity
{
    char productName[128] = {};
    uint32_t deviceType = 0;
};

class GamepadSource
{
public:
    virtual ~GamepadSource() = default;
    // Starts the source; false when it cannot (no pad is then ever seen).
    virtual bool Initialize() = 0;
    virtual void Shutdown() = 0;
    // Why the source cannot start, for the console ("" when there is nothing to say).
    virtual const char* GetStartFailure() const { return ""; }
    // False when no pad can be attached, so that the start-up's enumeration may skip starting the
    // source at all.
    virtual bool MayHaveDevices() { return true; }
    virtual int32_t GetDeviceCount() = 0;
    virtual bool Identify(int32_t index, GamepadIdentity& out) = 0;
    // Opens the device as the pad; false when it cannot be created.
    virtual bool Open(int32_t index) = 0;
    // Brings the opened pad's state up to date; false when it is lost.
    virtual bool Poll() = 0;
    virtual bool Acquire() = 0;
    virtual bool GetState(JoystickState& out) = 0;
};

// The SDL2 game-controller source (starts and quits SDL's game-controller subsystem only).
GamepadSource& GetSdlGamepadSource();

// Failures injected into the SDL source: the next `count` polls (or state reads) fail.
void InjectGamepadPollFailures(int32_t count);
void InjectGamepadReadFailures(int32_t count);
