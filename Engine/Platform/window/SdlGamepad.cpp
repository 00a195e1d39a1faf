// The SDL2 game-controller source: SDL game controllers read as the extended joystick record.

#include "window/Gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{

// The pad's buttons in the order the record has always numbered them.
constexpr SDL_GameControllerButton kSdlPadButtonOrder[] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
};

// The hat's angle (hundredths of a degree) for each d-pad combination: up, right, down, left bits.
uint32_t HatOfDPad(bool up, bool down, bool left, bool right)
{
    const int32_t vertical = (up ? 1 : 0) - (down ? 1 : 0);
    const int32_t horizontal = (right ? 1 : 0) - (left ? 1 : 0);
    if (vertical == 0 && horizontal == 0)
        return kHatCentred;
    // Clockwise from up, in eighths.
    static constexpr uint32_t kAngles[3][3] = {
        // horizontal -1, 0, +1
        {22500, 18000, 13500}, // vertical -1 (down)
        {27000, 0, 9000},      // vertical 0
        {31500, 0, 4500},      // vertical +1 (up)
    };
    return kAngles[vertical + 1][horizontal + 1];
}

int32_t AxisRecordValue(int16_t value)
{
    return static_cast<int32_t>(value) + 32768;
}

class SdlGamepadSource final : public GamepadSource
{
public:
    bool Initialize() override
    {
        if (mbStarted)
            return true;
        mbStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        return mbStarted;
    }

    void Shutdown() override
    {
        if (mpController != nullptr)
            SDL_GameControllerClose(mpController);
        mpController = nullptr;
        if (mbStarted)
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        mbStarted = false;
    }

    int32_t GetDeviceCount() override { return mbStarted ? std::max(SDL_NumJoysticks(), 0) : 0; }

    bool Identify(int32_t index, GamepadIdentity& out) override
    {
        if (!mbStarted || index < 0 || index >= GetDeviceCount())
            return false;
        const bool controller = SDL_IsGameController(index) == SDL_TRUE;
        const char* name = controller ? SDL_GameControllerNameForIndex(index) : SDL_JoystickNameForIndex(index);
        out = GamepadIdentity();
        std::strncpy(out.productName, name != nullptr ? name : "", sizeof(out.productName) - 1);
        out.deviceType = controller ? kDeviceTypeGamepad : kDeviceTypeJoystick;
        return true;
    }

    bool Open(int32_t index) override
    {
        if (!mbStarted || SDL_IsGameController(index) != SDL_TRUE)
            return false;
        if (mpController != nullptr)
            SDL_GameControllerClose(mpController);
        mpController = SDL_GameControllerOpen(index);
        return mpController != nullptr;
    }

    bool Poll() override
    {
        if (mpController == nullptr)
            return false;
        if (mPollFailures > 0)
        {
            --mPollFailures;
            return false;
        }
        SDL_GameControllerUpdate();
        return SDL_GameControllerGetAttached(mpController) == SDL_TRUE;
    }

    bool Acquire() override { return mpController != nullptr && SDL_GameControllerGetAttached(mpController); }

    bool GetState(JoystickState& out) override
    {
        if (mpController == nullptr)
            return false;
        if (mReadFailures > 0)
        {
            --mReadFailures;
            return false;
        }
        out = JoystickState();
        SDL_GameController* pad = mpController;
        out.lX = AxisRecordValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
        out.lY = AxisRecordValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
        out.lRx = AxisRecordValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX));
        out.lRy = AxisRecordValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
        // Both triggers share the Z axis: the left one raises it from its rest, the right one lowers it.
        const int32_t left = std::max<int32_t>(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0);
        const int32_t right = std::max<int32_t>(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0);
        out.lZ = std::clamp(32767 + left - right, 0, 65535);
        for (size_t i = 0; i < std::size(kSdlPadButtonOrder); ++i)
            out.rgbButtons[i] = SDL_GameControllerGetButton(pad, kSdlPadButtonOrder[i]) != 0 ? 0x80 : 0;
        out.rgdwPOV[0] = HatOfDPad(SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0,
                                   SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0,
                                   SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0,
                                   SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0);
        return true;
    }

    int32_t mPollFailures = 0;
    int32_t mReadFailures = 0;

private:
    bool mbStarted = false;
    SDL_GameController* mpController = nullptr;
};

SdlGamepadSource& SdlPads()
{
    static SdlGamepadSource sSource;
    return sSource;
}

} // namespace

GamepadSource& GetSdlGamepadSource()
{
    return SdlPads();
}

void InjectGamepadPollFailures(int32_t count)
{
    SdlPads().mPollFailures = std::max(count, 0);
}

void InjectGamepadReadFailures(int32_t count)
{
    SdlPads().mReadFailures = std::max(count, 0);
}
