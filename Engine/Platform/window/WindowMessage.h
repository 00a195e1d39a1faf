#pragma once

// A window message as the game window's message map reads it: the message number (the Windows
// WM_ numbers the engine has always used) and its two parameters. Every window system (headless
// or SDL2) produces these records, so the message map and the window modes are plain functions over
// them.

#include <cstdint>

struct WindowMessage
{
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

namespace WindowMessageId
{
inline constexpr uint32_t kCreate = 1;
inline constexpr uint32_t kDestroy = 2;
inline constexpr uint32_t kMove = 3;
inline constexpr uint32_t kSize = 5;
inline constexpr uint32_t kActivate = 6;
inline constexpr uint32_t kClose = 16;
inline constexpr uint32_t kActivateApp = 28;
inline constexpr uint32_t kSetCursor = 32;
inline constexpr uint32_t kInput = 255;
inline constexpr uint32_t kKeyDown = 256;
inline constexpr uint32_t kKeyUp = 257;
inline constexpr uint32_t kSysKeyDown = 260;
inline constexpr uint32_t kMouseMove = 512;
inline constexpr uint32_t kLButtonDown = 513;
inline constexpr uint32_t kLButtonUp = 514;
inline constexpr uint32_t kLButtonDblClk = 515;
inline constexpr uint32_t kRButtonDown = 516;
inline constexpr uint32_t kRButtonUp = 517;
inline constexpr uint32_t kMButtonDown = 519;
inline constexpr uint32_t kMButtonUp = 520;
inline constexpr uint32_t kMouseWheel = 522;
inline constexpr uint32_t kPowerBroadcast = 536;
inline constexpr uint32_t kExitSizeMove = 562;
inline constexpr uint32_t kMouseLeave = 675;
} // namespace WindowMessageId

// Bit 30 of a key message's lParam: the key was already down (an auto-repeat).
inline constexpr int64_t kKeyRepeatBit = int64_t{1} << 30;

// A client position packed as mouse messages carry it: x in the low 16 bits, y in the next 16,
// both signed.
inline int64_t PackClientPosition(int32_t x, int32_t y)
{
    return static_cast<int64_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
inline int32_t UnpackClientX(int64_t lParam)
{
    return static_cast<int16_t>(static_cast<uint16_t>(lParam & 0xFFFF));
}
inline int32_t UnpackClientY(int64_t lParam)
{
    return static_cast<int16_t>(static_cast<uint16_t>((lParam >> 16) & 0xFFFF));
}
// A wheel message's delta sits in the high 16 bits of wParam.
inline uint64_t PackWheelDelta(int32_t delta)
{
    return static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16;
}
