// The SDL2 game-controller source: SDL game controllers read as the extended joystick record.

#include "window/Gamepad.h"

#include "sdl/SdlLibrary.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <unistd.h>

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

// True when the folder holds a device node whose name starts with one of the prefixes and that this
// process may read (a pad's node is readable by the user playing; a keyboard's usually is not).
bool HasReadablePadNode(const char* folder, std::initializer_list<std::string_view> prefixes)
{
    DIR* dir = opendir(folder);
    if (dir == nullptr)
        return false;
    bool found = false;
    while (!found)
    {
        const dirent* entry = readdir(dir);
        if (entry == nullptr)
            break;
        const std::string_view name(entry->d_name);
        for (std::string_view prefix : prefixes)
            if (name.substr(0, prefix.size()) == prefix &&
                access((std::string(folder) + "/" + std::string(name)).c_str(), R_OK) == 0)
                found = true;
    }
    closedir(dir);
    return found;
}

class SdlGamepadSource final : public GamepadSource
{
public:
    bool Initialize() override
    {
        if (mbStarted)
            return true;
        mpSdl = LoadSdl();
        mbStarted = mpSdl != nullptr && mpSdl->InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        return mbStarted;
    }

    const char* GetStartFailure() const override { return GetSdlLoadFailure(); }

    void Shutdown() override
    {
        if (mpController != nullptr)
            mpSdl->GameControllerClose(mpController);
        mpController = nullptr;
        if (mbStarted)
            mpSdl->QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        mbStarted = false;
    }

    // Only a pad SDL could find is worth starting SDL for: one on a device node this process may
    // read, or one of SDL's own (virtual pads live in a game-controller subsystem already started).
    bool MayHaveDevices() override
    {
        if (mbStarted)
            return true;
        const SdlLibrary* sdl = LoadedSdl();
        return (sdl != nullptr && sdl->WasInit(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) ||
               HasReadablePadNode("/dev/input", {"event", "js"}) || HasReadablePadNode("/dev", {"hidraw"});
    }

    int32_t GetDeviceCount() override { return mbStarted ? std::max(mpSdl->NumJoysticks(), 0) : 0; }

    bool Identify(int32_t index, GamepadIdentity& out) override
    {
        if (!mbStarted || index < 0 || index >= GetDeviceCount())
            return false;
        const bool controller = mpSdl->IsGameController(index) == SDL_TRUE;
        const char* name = controller ? mpSdl->GameControllerNameForIndex(index) : mpSdl->JoystickNameForIndex(index);
        out = GamepadIdentity();
        std::strncpy(out.productName, name != nullptr ? name : "", sizeof(out.productName) - 1);
        out.deviceType = controller ? kDeviceTypeGamepad : kDeviceTypeJoystick;
        return true;
    }

    bool Open(int32_t index) override
    {
        if (!mbStarted || mpSdl->IsGameController(index) != SDL_TRUE)
            return false;
        if (mpController != nullptr)
            mpSdl->GameControllerClose(mpController);
        mpController = mpSdl->GameControllerOpen(index);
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
        mpSdl->GameControllerUpdate();
        return mpSdl->GameControllerGetAttached(mpController) == SDL_TRUE;
    }

    bool Acquire() override { return mpController != nullptr && mpSdl->GameControllerGetAttached(mpController); }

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
        out.lX = AxisRecordValue(mpSdl->GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
        out.lY = AxisRecordValue(mpSdl->GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
        out.lRx = AxisRecordValue(mpSdl->GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX));
        out.lRy = AxisRecordValue(mpSdl->GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
        // Both triggers share the Z axis: the left one raises it from its rest, the right one lowers it.
        const int32_t left = std::max<int32_t>(mpSdl->GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0);
        const int32_t right = std::max<int32_t>(mpSdl->GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0);
        out.lZ = std::clamp(32767 + left - right, 0, 65535);
        for (size_t i = 0; i < std::size(kSdlPadButtonOrder); ++i)
            out.rgbButtons[i] = mpSdl->GameControllerGetButton(pad, kSdlPadButtonOrder[i]) != 0 ? 0x80 : 0;
        out.rgdwPOV[0] = HatOfDPad(mpSdl->GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0,
                                   mpSdl->GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0,
                                   mpSdl->GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0,
                                   mpSdl->GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0);
        return true;
    }

    int32_t mPollFailures = 0;
    int32_t mReadFailures = 0;

private:
    bool mbStarted = false;
    const SdlLibrary* mpSdl = nullptr;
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
