#include "window/VirtualGamepad.h"

#include "sdl/SdlLibrary.h"

#include <cstring>

VirtualGamepad::~VirtualGamepad()
{
    Detach();
}

bool VirtualGamepad::Attach(const char* productName)
{
    Detach();
    const SdlLibrary* sdl = LoadSdl();
    if (sdl == nullptr)
        return false;
    SDL_VirtualJoystickDesc desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = eAxis_Count;
    desc.nbuttons = eButton_Count;
    desc.nhats = 0;
    desc.axis_mask = (1u << eAxis_Count) - 1;
    desc.button_mask = (1u << eButton_Count) - 1;
    desc.name = productName;
    mDeviceIndex = sdl->JoystickAttachVirtualEx(&desc);
    if (mDeviceIndex < 0)
        return false;
    mpJoystick = sdl->JoystickOpen(mDeviceIndex);
    if (mpJoystick == nullptr)
    {
        sdl->JoystickDetachVirtual(mDeviceIndex);
        mDeviceIndex = -1;
        return false;
    }
    // Triggers rest at 0, not at the middle of their range.
    SetAxis(eAxis_TriggerLeft, 0);
    SetAxis(eAxis_TriggerRight, 0);
    return true;
}

int32_t VirtualGamepad::GetDeviceIndex() const
{
    if (mpJoystick == nullptr)
        return -1;
    // An attached pad means SDL is loaded.
    const SdlLibrary* sdl = LoadedSdl();
    const SDL_JoystickID id = sdl->JoystickInstanceID(mpJoystick);
    for (int i = 0; i < sdl->NumJoysticks(); ++i)
        if (sdl->JoystickGetDeviceInstanceID(i) == id)
            return i;
    return -1;
}

void VirtualGamepad::Detach()
{
    if (mpJoystick == nullptr)
        return;
    const int32_t index = GetDeviceIndex();
    const SdlLibrary* sdl = LoadedSdl();
    sdl->JoystickClose(mpJoystick);
    mpJoystick = nullptr;
    if (index >= 0)
        sdl->JoystickDetachVirtual(index);
    mDeviceIndex = -1;
}

void VirtualGamepad::SetAxis(Axis axis, int16_t value)
{
    if (mpJoystick == nullptr)
        return;
    // A controller's trigger spans the joystick axis' whole range.
    const bool trigger = axis == eAxis_TriggerLeft || axis == eAxis_TriggerRight;
    const int32_t raw = trigger ? -32768 + (static_cast<int32_t>(value < 0 ? 0 : value) * 65535) / 32767 : value;
    LoadedSdl()->JoystickSetVirtualAxis(mpJoystick, axis, static_cast<Sint16>(raw));
}

void VirtualGamepad::SetButton(Button button, bool pressed)
{
    if (mpJoystick != nullptr)
        LoadedSdl()->JoystickSetVirtualButton(mpJoystick, button, pressed ? 1 : 0);
}
