#include "app/window/ScreenPositions.h"

#include "app/input/Cursors.h"
#include "app/window/GameWindow.h"
#include "render/config/RenderDevice.h"
#include "scene/agent/Agent.h"
#include "scene/functions/AgentScreenScriptFunctions.h"
#include "scene/select/Selectable.h"
#include "scene/select/SelectablePick.h"

namespace
{

// x / extent, or 0 when the extent is 0 (a window without a back buffer or client area).
float DivideByExtent(float value, int32_t extent)
{
    return extent > 0 ? value / static_cast<float>(extent) : 0.0f;
}

} // namespace

void GetBackBufferSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (GameWindow::Get() == nullptr)
        return;
    RenderDevice::GetBackBufferSize(width, height);
}

Vector2 ViewportPosToScreenPos(float x, float y)
{
    int32_t width = 0;
    int32_t height = 0;
    GetBackBufferSize(width, height);
    return Vector2(DivideByExtent(x, width), DivideByExtent(y, height));
}

Vector2 PixelPosToScreenPos(int32_t x, int32_t y)
{
    return ViewportPosToScreenPos(static_cast<float>(x), static_cast<float>(y));
}

PixelPosition ScreenPosToViewportPos(float x, float y)
{
    int32_t width = 0;
    int32_t height = 0;
    GetBackBufferSize(width, height);
    return PixelPosition{static_cast<int32_t>(static_cast<float>(width) * x),
                         static_cast<int32_t>(static_cast<float>(height) * y)};
}

PixelPosition DevicePosToViewportPos(float x, float y)
{
    const GameWindow* window = GameWindow::Get();
    if (window == nullptr)
        return PixelPosition();
    const WindowRect rect = window->GetClientRect();
    return PixelPosition{static_cast<int32_t>(static_cast<float>(rect.right - rect.left) * x),
                         static_cast<int32_t>(static_cast<float>(rect.bottom - rect.top) * y)};
}

Agent* FindAgentAtScreenPos(int32_t x, int32_t y, bool gameSelectableOnly, Scene* pScene)
{
    const GameWindow* window = GameWindow::Get();
    if (window == nullptr || !window->IsActive())
        return nullptr;
    Selectable* selectable = PickSelectableAtScreenPos(x, y, gameSelectableOnly, pScene);
    return selectable != nullptr ? selectable->GetAgent() : nullptr;
}

Agent* FindAgentAtCursor(int32_t cursorIndex, bool gameSelectableOnly)
{
    const Cursor* cursor = GetCursor(cursorIndex);
    if (cursor == nullptr)
        return nullptr;
    const PixelPosition position = cursor->GetDevicePosition();
    return FindAgentAtScreenPos(position.x, position.y, gameSelectableOnly, nullptr);
}

bool IsAgentUnderCursor(Agent* pAgent, int32_t cursorIndex)
{
    const Cursor* cursor = GetCursor(cursorIndex);
    Selectable* selectable = cursor != nullptr ? GetAgentSelectable(pAgent) : nullptr;
    if (selectable == nullptr)
        return false;
    const PixelPosition position = cursor->GetDevicePosition();
    return selectable->IsAtScreenPos(position.x, position.y);
}
