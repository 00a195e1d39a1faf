#pragma once

// Input codes: every input that reaches scripts is one engine input code and one event type.
// Keyboard keys use their Windows virtual-key number as their code, the other engine inputs lie
// above 255. Platform input codes (bit 0x1000) name a physical control of one device family; the
// platform input mapper (app/input/PlatformInputMapper.h) turns each into one or more engine codes.

#include "core/text/String.h"

#include <cstdint>

namespace InputCode
{
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kReturn = 13;
inline constexpr int32_t kTilde = 192;
inline constexpr int32_t kButton0 = 512;
inline constexpr int32_t kButton8 = 520;
inline constexpr int32_t kButton9 = 521;
inline constexpr int32_t kDPadUp = 524;
inline constexpr int32_t kDPadLeft = 527;
inline constexpr int32_t kAbstractConfirm = 768;
inline constexpr int32_t kAbstractCancel = 769;
inline constexpr int32_t kMouseMiddleButton = 770;
inline constexpr int32_t kMouseXButton = 771;
inline constexpr int32_t kMouseDoubleLeftButton = 772;
inline constexpr int32_t kMouseMove = 784;
inline constexpr int32_t kMouseRollover = 800;
inline constexpr int32_t kMouseWheelUp = 801;
inline constexpr int32_t kMouseWheelDown = 802;
inline constexpr int32_t kMouseLeftButton = 816;
inline constexpr int32_t kMouseRightButton = 817;
inline constexpr int32_t kLeftStickMove = 1024;
inline constexpr int32_t kRightStickMove = 1025;
inline constexpr int32_t kTriggerMove = 1026;
inline constexpr int32_t kFirstGesture = 1280;
inline constexpr int32_t kLastGesture = 1305;

// Platform codes: 0x1000 + family x 0x100 + control.
inline constexpr int32_t kPlatformBit = 0x1000;
inline constexpr int32_t kLeftClick = 4224;
inline constexpr int32_t kRightClick = 4225;
inline constexpr int32_t kXboxA = 4352;
inline constexpr int32_t kXboxB = 4353;
inline constexpr int32_t kXboxX = 4354;
inline constexpr int32_t kXboxY = 4355;
inline constexpr int32_t kXboxL = 4356;
inline constexpr int32_t kXboxR = 4357;
inline constexpr int32_t kXboxLeftTrigger = 4358;
inline constexpr int32_t kXboxRightTrigger = 4359;
inline constexpr int32_t kXboxStart = 4360;
inline constexpr int32_t kXboxBack = 4361;
inline constexpr int32_t kXboxLeftStick = 4362;
inline constexpr int32_t kXboxRightStick = 4363;
inline constexpr int32_t kXboxLeft = 4364;
inline constexpr int32_t kXboxRight = 4365;
inline constexpr int32_t kXboxUp = 4366;
inline constexpr int32_t kXboxDown = 4367;
} // namespace InputCode

// Event types: a beginning (pressed, moved, rolled on) and an end (released, rolled off, left the
// window). Single-shot inputs (a wheel step, a double click) are ends.
enum InputEventType : int32_t
{
    eInputEvent_Begin = 0,
    eInputEvent_End = 1,
};

// What an unnamed code is called.
inline constexpr const char* kUnknownInputCodeName = " - UNKNOWN - ";

// The engine name of an engine code (or the unknown name) followed, when the platform input mapper
// exists and maps platform codes to it, by their names in table order: "Abstract Confirm (Left
// Click, Xbox A)".
String GetInputCodeName(int32_t code);
// The bare engine name, null when the code has none.
const char* FindEngineInputCodeName(int32_t code);
// The name of a platform code, or the unknown name.
String GetPlatformInputCodeName(int32_t code);
const char* FindPlatformInputCodeName(int32_t code);

// Windows virtual-key numbers to engine codes and back; 0 when there is none.
int32_t MapVirtualKeyToInputCode(uint32_t virtualKey);
uint32_t MapInputCodeToVirtualKey(int32_t code);
// Whether the key behind the code is down now (the window system's key state); false for a code
// without a key.
bool IsInputCodeKeyDown(int32_t code);
