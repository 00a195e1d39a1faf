#pragma once

// The list of build-version texts: the engine adds its own at start-up and scripts add theirs. Up to
// 64 texts, kept with their terminating zero bytes in one 1024-byte buffer, in the order added; the
// list lasts for the process. Main thread only.

#include "core/text/String.h"

#include <cstdint>

inline constexpr int32_t kMaxBuildVersionTexts = 64;
inline constexpr size_t kBuildVersionBufferBytes = 1024;

// Adds the text; false (list unchanged) for the empty text, a text already stored, a full list or a
// text whose bytes and zero byte would run past the buffer.
bool AddBuildVersionInfo(const String& text);
int32_t GetBuildVersionInfoCount();
// Text i in the order added, null outside the list.
const char* GetBuildVersionInfo(int32_t index);
// Empties the list (tests).
void ClearBuildVersionInfo();
