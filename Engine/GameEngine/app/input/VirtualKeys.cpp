// Windows virtual-key numbers and engine input codes. Keyboard keys are their own code; the mouse
// buttons map to the platform's click codes and the middle button to its engine code.

#include "app/input/InputCodes.h"

#include "window/WindowSystem.h"

namespace
{

struct VirtualKeyRange
{
    uint32_t first;
    uint32_t last;
};

// The virtual keys that are their own engine code.
constexpr VirtualKeyRange kIdentityVirtualKeys[] = {
    {8, 9},   {12, 13},  {16, 20},   {27, 27},   {32, 40},   {42, 42},   {44, 57},
    {65, 93}, {96, 107}, {109, 123}, {144, 145}, {160, 183}, {186, 192}, {219, 222},
};

struct VirtualKeyCode
{
    uint32_t virtualKey;
    int32_t code;
};

// The mouse buttons, both ways.
constexpr VirtualKeyCode kMouseVirtualKeys[] = {
    {1, InputCode::kLeftClick},
    {2, InputCode::kRightClick},
    {4, InputCode::kMouseMiddleButton},
};

constexpr uint32_t kVirtualKeyOem8 = 223;
// The Windows keys and the application key have engine codes but no key state is asked of them.
constexpr uint32_t kFirstWindowsKey = 91;
constexpr uint32_t kLastWindowsKey = 93;

bool IsIdentityVirtualKey(uint32_t virtualKey)
{
    for (const VirtualKeyRange& range : kIdentityVirtualKeys)
        if (virtualKey >= range.first && virtualKey <= range.last)
            return true;
    return false;
}

} // namespace

int32_t MapVirtualKeyToInputCode(uint32_t virtualKey)
{
    for (const VirtualKeyCode& mouse : kMouseVirtualKeys)
        if (mouse.virtualKey == virtualKey)
            return mouse.code;
    if (IsIdentityVirtualKey(virtualKey))
        return static_cast<int32_t>(virtualKey);
    if (virtualKey == kVirtualKeyOem8)
        return InputCode::kTilde;
    return InputCode::kNone;
}

uint32_t MapInputCodeToVirtualKey(int32_t code)
{
    for (const VirtualKeyCode& mouse : kMouseVirtualKeys)
        if (mouse.code == code)
            return mouse.virtualKey;
    if (code < 0)
        return 0;
    const auto virtualKey = static_cast<uint32_t>(code);
    if (virtualKey >= kFirstWindowsKey && virtualKey <= kLastWindowsKey)
        return 0;
    return IsIdentityVirtualKey(virtualKey) ? virtualKey : 0;
}

bool IsInputCodeKeyDown(int32_t code)
{
    const uint32_t virtualKey = MapInputCodeToVirtualKey(code);
    return virtualKey != 0 && GetWindowSystem().IsVirtualKeyDown(virtualKey);
}
