#include "app/platform/SystemErrorText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

String ErrorTextFromHResult(uint32_t code)
{
    char text[32];
    if (code >= 0x80040201u && code <= 0x8004FFFFu)
        std::snprintf(text, sizeof(text), "IDispatch error #%d", static_cast<int>(code - 0x80040200u));
    else
        std::snprintf(text, sizeof(text), "Unknown error 0x%0lX", static_cast<unsigned long>(code));
    return String(text);
}

String FormatSystemErrorText(int32_t code)
{
    const int number = code != 0 ? code : errno;
    char buffer[512];
    // The GNU strerror_r returns the text, which may or may not be the buffer.
    const char* text = strerror_r(number, buffer, sizeof(buffer));
    return String(text);
}

String ReportLastError()
{
    const int lastError = errno;
    String text = FormatSystemErrorText(0);
    errno = lastError;
    return text;
}
