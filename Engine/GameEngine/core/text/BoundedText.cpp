#include "core/text/BoundedText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace BoundedText
{
int vsnprintf(char* buffer, size_t size, const char* format, va_list arguments)
{
    if (!buffer || size == 0)
        return 0;
    const int written = format ? std::vsnprintf(buffer, size, format, arguments) : -1;
    if (written < 0 || static_cast<size_t>(written) >= size)
    {
        buffer[size - 1] = '\0';
        if (written < 0)
            buffer[0] = '\0';
        return static_cast<int>(size - 1);
    }
    return written;
}

int snprintf(char* buffer, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int written = BoundedText::vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return written;
}
} // namespace BoundedText

size_t StrCopyBounded(char* buffer, const char* text, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    size_t count = 0;
    if (text)
        while (count + 1 < size && text[count] != '\0')
            ++count;
    std::memcpy(buffer, text ? text : "", count);
    buffer[count] = '\0';
    return count;
}

int32_t StrToInt(const char* text, int radix)
{
    if (!text)
        return 0;
    const long value = std::strtol(text, nullptr, radix);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}
