#pragma once

// Bounded C-text functions. The output is always zero-terminated; size must be at least 1.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Named like the C library's functions but with a different result, hence their own namespace.
namespace BoundedText
{
// Formats into buffer; returns the length written when it fits, otherwise (or when formatting
// fails) stores a zero byte in the last position and returns size - 1.
int snprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int vsnprintf(char* buffer, size_t size, const char* format, va_list arguments) __attribute__((format(printf, 3, 0)));
} // namespace BoundedText

// Copies at most size - 1 bytes of text and terminates; returns the number of bytes copied.
// A null text copies nothing.
size_t StrCopyBounded(char* buffer, const char* text, size_t size);

// The C library's strtol with the engine's 32-bit long: out-of-range values saturate at the
// int32 limits. A null text gives 0.
int32_t StrToInt(const char* text, int radix);
