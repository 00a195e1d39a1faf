// printf-style formatting into a String through the calling thread's scratch memory.

#include "core/text/String.h"

#include "core/memory/ThreadTempAlloc.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

namespace
{
// Formats straight into the String's own storage: measure, then write.
String FormatIntoString(const char* format, va_list arguments)
{
    String result;
    va_list measure;
    va_copy(measure, arguments);
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed <= 0 || !result.resize(static_cast<size_t>(needed)))
        return String();
    std::vsnprintf(result.data(), static_cast<size_t>(needed) + 1, format, arguments);
    return result;
}
} // namespace

// The formatting itself happens in the thread's scratch area, so only the final String may take a
// block. A text that does not fit the free scratch space, and a thread whose scratch area is missing
// or already handed out (a caller up the stack holds it), are formatted straight into the String
// instead: the result is never cut short and never written over someone else's scratch bytes.
// A formatting error gives the empty String.
String String::Format(const char* format, ...)
{
    if (!format)
        return String();

    va_list arguments;
    va_start(arguments, format);

    const uint64_t freeBytes = ThreadTempGetFree();
    if (char* area = static_cast<char*>(ThreadTempLock()))
    {
        const size_t limit =
            freeBytes > static_cast<uint64_t>(INT_MAX) ? static_cast<size_t>(INT_MAX) : static_cast<size_t>(freeBytes);
        va_list attempt;
        va_copy(attempt, arguments);
        const int written = std::vsnprintf(area, limit, format, attempt);
        va_end(attempt);
        if (written < 0)
        {
            ThreadTempUnlock();
            va_end(arguments);
            return String();
        }
        if (static_cast<size_t>(written) < limit)
        {
            String result(area, static_cast<size_t>(written));
            ThreadTempUnlock();
            va_end(arguments);
            return result;
        }
        ThreadTempUnlock();
    }

    String result = FormatIntoString(format, arguments);
    va_end(arguments);
    return result;
}
