#include "language/LanguageResIDText.h"

#include <cerrno>
#include <cstdlib>

namespace
{
constexpr unsigned long long kLargestLanguageResID = 0xFFFFFFFFull;

bool IsIdTextBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

uint32_t ParseLanguageResIDText(const char* text)
{
    if (text == nullptr)
        return 0;
    while (IsIdTextBlank(*text))
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+')
    {
        negative = *text == '-';
        ++text;
    }
    // The magnitude alone: a second sign is no number.
    if (*text < '0' || *text > '9')
        return 0;
    errno = 0;
    unsigned long long magnitude = std::strtoull(text, nullptr, 10);
    if (errno == ERANGE || magnitude > kLargestLanguageResID)
        magnitude = kLargestLanguageResID;
    const uint32_t value = static_cast<uint32_t>(magnitude);
    return negative ? static_cast<uint32_t>(0u - value) : value;
}
