#pragma once

// Screen positions and picking: conversions between normalised positions (0 to 1 across the back
// buffer), back-buffer pixels and window client pixels, and the agent under a pixel. Without a
// game window, and with a back buffer or client area of zero size, every conversion gives (0, 0):
// never an infinite or undefined value. Main thread only.

#include "core/math/Vector2.h"

#include <cstdint>

class Agent;
class Scene;

struct PixelPosition
{
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const PixelPosition&) const = default;
};

// The back buffer's size, as the conversions see it ((0, 0) without a window).
void GetBackBufferSize(int32_t& width, int32_t& height);

Vector2 ViewportPosToScreenPos(float x, float y);
Vector2 PixelPosToScreenPos(int32_t x, int32_t y);
// Truncated toward zero.
PixelPosition ScreenPosToViewportPos(float x, float y);
// Over the window's client rectangle rather than the back buffer.
PixelPosition DevicePosToViewportPos(float x, float y);

// The front-most agent under the back-buffer pixel; null without a window or while the window is
// not active.
Agent* FindAgentAtScreenPos(int32_t x, int32_t y, bool gameSelectableOnly, Scene* pScene);
// The agent under the cursor of that index (its device position), null without such a cursor.
Agent* FindAgentAtCursor(int32_t cursorIndex, bool gameSelectableOnly);
// Whether the agent's selectable is under the cursor; false without cursor or selectable.
bool IsAgentUnderCursor(Agent* pAgent, int32_t cursorIndex);
