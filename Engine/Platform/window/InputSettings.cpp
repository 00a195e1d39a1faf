#include "window/InputSettings.h"

#include "window/WindowSystem.h"

#include <cstdint>

namespace
{

struct InputSettingsState
{
    CursorLimits limits;
    bool bJoystickEnabled = true;
};

InputSettingsState& Settings()
{
    static InputSettingsState sSettings;
    return sSettings;
}

// Windows virtual keys of the chord.
constexpr uint32_t kDeveloperChordKeys[] = {0x10 /* Shift */, 0x11 /* Ctrl */, 'D'};

} // namespace

void SetCursorLimits(float minX, float minY, float maxX, float maxY)
{
    Settings().limits = CursorLimits{minX, minY, maxX, maxY};
}

CursorLimits GetCursorLimits()
{
    return Settings().limits;
}

void SetJoystickEnabled(bool enabled)
{
    Settings().bJoystickEnabled = enabled;
}

bool IsJoystickEnabled()
{
    return Settings().bJoystickEnabled;
}

void ResetInputSettings()
{
    Settings() = InputSettingsState();
}

bool IsDeveloperKeyChordDown()
{
    const WindowSystem& system = GetWindowSystem();
    for (uint32_t key : kDeveloperChordKeys)
        if (!system.IsVirtualKeyDown(key))
            return false;
    return true;
}
