#pragma once

// The input script of unattended runs: window messages keyed by frame, one per line:
//
//   <frame> <message> <wParam> <lParam>
//
// The message is a number or a WM_ name (WM_KEYDOWN, WM_LBUTTONDOWN, ...); wParam and lParam are
// numbers (decimal or 0x hex), and lParam may also be a client position "x,y" as mouse messages
// carry it. Empty lines and lines starting with '#' are skipped. Lines that do not parse are
// refused with their number; records are kept in frame order (stable for equal frames).

#include "window/WindowMessage.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct InputScriptRecord
{
    int64_t frame = 0;
    WindowMessage message;
};

struct InputScriptParse
{
    std::vector<InputScriptRecord> records;
    // 1-based numbers of the lines refused.
    std::vector<int32_t> refusedLines;
};

InputScriptParse ParseInputScript(std::string_view text);
// The number of a WM_ name, 0 when it is not one the engine handles.
uint32_t FindWindowMessageByName(std::string_view name);
