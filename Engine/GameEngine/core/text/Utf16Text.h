#pragma once

// UTF-16 text (as the platform interfaces hand out) turned into the engine's UTF-8 Strings.

#include "core/text/String.h"

#include <cstddef>

// The UTF-8 form of count UTF-16 units, stopping early at a zero unit. A surrogate without its
// partner becomes U+FFFD. Empty when memory ran out.
String Utf8FromUtf16(const char16_t* text, size_t count);
