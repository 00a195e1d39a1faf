#pragma once

// Texts of error codes for messages: the render device's COM result codes and the operating
// system's error numbers.

#include "core/text/String.h"

#include <cstdint>

// The text of a COM or Windows result code. This machine has no message table for them, so every
// code gets its fallback text: "IDispatch error #n" (n = code - 0x80040200) for the dispatch range
// 0x80040201 to 0x8004FFFF, "Unknown error 0xHEX" for the rest.
String ErrorTextFromHResult(uint32_t code);
// The system's message for an error number; 0 stands for the calling thread's last error (errno).
String FormatSystemErrorText(int32_t code);
// What a failed program start reports: the text of the calling thread's last error, which is shown
// nowhere; the last error itself is left as it was.
String ReportLastError();
