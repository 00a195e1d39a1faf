#pragma once

// Raw mice: while several cursors are enabled every mouse drives a cursor of its own from its raw
// input packets. The first packet inside the active window captures the pointer (the system cursor
// is hidden and parked in the window's centre); a raw mouse that leaves the client area releases
// it. At most kMaxRawMice devices are followed: packets of further devices are ignored, so neither
// the records nor the cursors grow without bound. Main thread only.

#include "core/math/Vector2.h"

#include <cstdint>

// The raw input packet of a mouse, as WM_INPUT hands it over (48 bytes).
struct RawMousePacket
{
    uint32_t type = 0; // 0: a mouse
    uint32_t size = 48;
    uint64_t device = 0;
    uint64_t wParam = 0;
    uint16_t flags = 0;
    uint16_t reserved = 0;
    uint16_t buttonFlags = 0;
    uint16_t buttonData = 0;
    uint32_t rawButtons = 0;
    int32_t lastX = 0;
    int32_t lastY = 0;
    uint32_t extraInformation = 0;
};
static_assert(sizeof(RawMousePacket) == 48, "raw mouse packets are 48 bytes");

namespace RawMouseButton
{
inline constexpr uint16_t kLeftDown = 0x0001;
inline constexpr uint16_t kLeftUp = 0x0002;
inline constexpr uint16_t kRightDown = 0x0004;
inline constexpr uint16_t kRightUp = 0x0008;
inline constexpr uint16_t kMiddleDown = 0x0010;
inline constexpr uint16_t kMiddleUp = 0x0020;
inline constexpr uint16_t kButton4Down = 0x0040;
inline constexpr uint16_t kButton4Up = 0x0080;
inline constexpr uint16_t kButton5Down = 0x0100;
inline constexpr uint16_t kButton5Up = 0x0200;
inline constexpr uint16_t kWheel = 0x0400;
} // namespace RawMouseButton

inline constexpr int32_t kMaxRawMice = 8;

void HandleRawInput(const RawMousePacket& packet);
void EmitRawMouseMoves();
bool IsRawMouseCaptured();

int32_t GetRawMouseCount();
// -1 out of range.
int32_t GetRawMouseCursorIndex(int32_t index);
// (0, 0) out of range.
Vector2 GetRawMousePosition(int32_t index);
// Clamped to the client rectangle; nothing out of range.
void SetRawMousePosition(int32_t index, float x, float y);
// Forgets every raw mouse (the process's end, and tests).
void ResetRawMice();
