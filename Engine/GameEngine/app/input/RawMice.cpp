#include "app/input/RawMice.h"

#include "app/input/Cursors.h"
#include "app/input/InputCodes.h"
#include "app/input/InputMapper.h"
#include "app/window/GameWindow.h"
#include "app/window/ScreenPositions.h"

#include <algorithm>
#include <vector>

namespace
{

struct RawMouse
{
    uint64_t device = 0;
    float x = 0.0f;
    float y = 0.0f;
    float lastX = 0.0f;
    float lastY = 0.0f;
    int32_t cursorIndex = 0;
};

struct RawMiceState
{
    std::vector<RawMouse> mice;
    bool bCaptured = false;
};

RawMiceState& RawMiceData()
{
    static RawMiceState sState;
    return sState;
}

bool InsideClientRect(const WindowRect& rect, float x, float y)
{
    return x >= static_cast<float>(rect.left) && x <= static_cast<float>(rect.right) &&
           y >= static_cast<float>(rect.top) && y <= static_cast<float>(rect.bottom);
}

RawMouse* FindOrAddRawMouse(uint64_t device)
{
    RawMiceState& state = RawMiceData();
    for (RawMouse& mouse : state.mice)
        if (mouse.device == device)
            return &mouse;
    if (static_cast<int32_t>(state.mice.size()) >= kMaxRawMice)
        return nullptr;
    RawMouse mouse;
    mouse.device = device;
    if (const GameWindow* window = GameWindow::Get())
    {
        const WindowRect rect = window->GetClientRect();
        mouse.x = static_cast<float>((rect.left + rect.right) / 2);
        mouse.y = static_cast<float>((rect.top + rect.bottom) / 2);
    }
    mouse.lastX = mouse.x;
    mouse.lastY = mouse.y;
    const auto count = static_cast<int32_t>(state.mice.size());
    Cursor* cursor = count < GetCursorCount() ? GetCursor(count) : CreateCursors();
    mouse.cursorIndex = cursor != nullptr ? cursor->mIndex : count;
    state.mice.push_back(mouse);
    return &state.mice.back();
}

void QueueRawMouseButton(int32_t code, int32_t type, const RawMouse& mouse)
{
    const auto px = static_cast<int32_t>(mouse.x);
    const auto py = static_cast<int32_t>(mouse.y);
    const Vector2 screen = PixelPosToScreenPos(px, py);
    InputMapper::QueueEvent(code, type, screen.x, screen.y, FindAgentAtScreenPos(px, py, true, nullptr),
                            mouse.cursorIndex, nullptr);
}

void QueueRawMouseButtons(const RawMouse& mouse, const RawMousePacket& packet)
{
    const bool swapped = GetWindowSystem().AreMouseButtonsSwapped();
    const int32_t left = swapped ? InputCode::kRightClick : InputCode::kLeftClick;
    const int32_t right = swapped ? InputCode::kLeftClick : InputCode::kRightClick;
    const uint16_t flags = packet.buttonFlags;
    struct ButtonRow
    {
        uint16_t mask;
        int32_t code;
        int32_t type;
    };
    const ButtonRow rows[] = {
        {RawMouseButton::kLeftDown, left, eInputEvent_Begin},
        {RawMouseButton::kLeftUp, left, eInputEvent_End},
        {RawMouseButton::kMiddleDown, InputCode::kMouseMiddleButton, eInputEvent_Begin},
        {RawMouseButton::kMiddleUp, InputCode::kMouseMiddleButton, eInputEvent_End},
        {RawMouseButton::kRightDown, right, eInputEvent_Begin},
        {RawMouseButton::kRightUp, right, eInputEvent_End},
        {RawMouseButton::kButton4Down | RawMouseButton::kButton5Down, InputCode::kMouseXButton, eInputEvent_Begin},
        {RawMouseButton::kButton4Up | RawMouseButton::kButton5Up, InputCode::kMouseXButton, eInputEvent_End},
    };
    for (const ButtonRow& row : rows)
        if ((flags & row.mask) != 0)
            QueueRawMouseButton(row.code, row.type, mouse);
    if ((flags & RawMouseButton::kWheel) != 0)
        QueueRawMouseButton(packet.buttonData >= 32767 ? InputCode::kMouseWheelDown : InputCode::kMouseWheelUp,
                            eInputEvent_End, mouse);
}

} // namespace

void HandleRawInput(const RawMousePacket& packet)
{
    GameWindow* window = GameWindow::Get();
    if (window == nullptr || packet.size != sizeof(RawMousePacket))
        return;
    RawMiceState& state = RawMiceData();
    WindowSystem& system = GetWindowSystem();
    const WindowRect rect = window->GetClientRect();
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    system.GetCursorPosition(cursorX, cursorY);
    if (!state.bCaptured && (!InsideClientRect(rect, static_cast<float>(cursorX), static_cast<float>(cursorY)) ||
                             !window->IsActive() || system.HasCapture()))
        return;
    if (packet.type != 0)
        return;
    RawMouse* mouse = FindOrAddRawMouse(packet.device);
    if (mouse == nullptr)
        return;
    if (state.bCaptured)
    {
        mouse->x += static_cast<float>(packet.lastX);
        mouse->y += static_cast<float>(packet.lastY);
    }
    else
    {
        window->SetShowSystemCursor(0);
        system.ShowCursor(false);
        state.bCaptured = true;
        mouse->x = static_cast<float>(cursorX);
        mouse->y = static_cast<float>(cursorY);
    }
    if (!InsideClientRect(rect, mouse->x, mouse->y))
    {
        system.SetCursorPosition(static_cast<int32_t>(mouse->x), static_cast<int32_t>(mouse->y));
        state.bCaptured = false;
        window->SetShowSystemCursor(1);
        system.ShowCursor(true);
    }
    else
    {
        system.SetCursorPosition((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        QueueRawMouseButtons(*mouse, packet);
    }
    mouse->x = std::clamp(mouse->x, static_cast<float>(rect.left), static_cast<float>(rect.right));
    mouse->y = std::clamp(mouse->y, static_cast<float>(rect.top), static_cast<float>(rect.bottom));
}

void EmitRawMouseMoves()
{
    if (!Cursor::IsMultipleEnabled() || GameWindow::Get() == nullptr)
        return;
    for (RawMouse& mouse : RawMiceData().mice)
    {
        if (mouse.x == mouse.lastX && mouse.y == mouse.lastY)
            continue;
        const Vector2 screen = PixelPosToScreenPos(static_cast<int32_t>(mouse.x), static_cast<int32_t>(mouse.y));
        InputMapper::QueueEvent(InputCode::kMouseMove, eInputEvent_Begin, screen.x, screen.y, nullptr,
                                mouse.cursorIndex, nullptr);
        mouse.lastX = mouse.x;
        mouse.lastY = mouse.y;
    }
}

bool IsRawMouseCaptured()
{
    return RawMiceData().bCaptured;
}

int32_t GetRawMouseCount()
{
    return static_cast<int32_t>(RawMiceData().mice.size());
}

int32_t GetRawMouseCursorIndex(int32_t index)
{
    return index >= 0 && index < GetRawMouseCount() ? RawMiceData().mice[static_cast<size_t>(index)].cursorIndex : -1;
}

Vector2 GetRawMousePosition(int32_t index)
{
    if (index < 0 || index >= GetRawMouseCount())
        return Vector2(0.0f, 0.0f);
    const RawMouse& mouse = RawMiceData().mice[static_cast<size_t>(index)];
    return Vector2(mouse.x, mouse.y);
}

void SetRawMousePosition(int32_t index, float x, float y)
{
    if (index < 0 || index >= GetRawMouseCount())
        return;
    RawMouse& mouse = RawMiceData().mice[static_cast<size_t>(index)];
    WindowRect rect;
    if (const GameWindow* window = GameWindow::Get())
        rect = window->GetClientRect();
    mouse.x = std::clamp(x, static_cast<float>(rect.left), static_cast<float>(rect.right));
    mouse.y = std::clamp(y, static_cast<float>(rect.top), static_cast<float>(rect.bottom));
}

void ResetRawMice()
{
    RawMiceData() = RawMiceState();
}
