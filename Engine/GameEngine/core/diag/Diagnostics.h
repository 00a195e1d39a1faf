#pragma once

#include "core/diag/LogLevel.h"

#include <cstdarg>

// The engine's one diagnostics entry: a printf-style line on the engine console with a level and a
// category (null for none). The console's own level and category are restored afterwards, so a
// writer that set them for its stream output is not disturbed. Nothing happens without a console.
// No behaviour depends on the text.
void EngineLog(LogLevel level, const char* category, const char* format, ...) __attribute__((format(printf, 3, 4)));
void EngineLogV(LogLevel level, const char* category, const char* format, va_list args);

// For readers of outside data: logs why the data is refused (at the ordinary level, the format gets a newline)
// and returns false, so that each check stays one guard line:
//   if (size > remaining) return RefuseData("MetaStream", "section of %u bytes exceeds the stream", size);
bool RefuseData(const char* category, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The same for a reader whose failure result is not false: logs the reason and returns the result.
template <typename Result>
Result RefuseDataWith(Result result, const char* category, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

void EngineLogRefusal(const char* category, const char* format, va_list args);

template <typename Result>
Result RefuseDataWith(Result result, const char* category, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EngineLogRefusal(category, format, args);
    va_end(args);
    return result;
}
