// Conversions of numbers and bytes to String text.

#include "core/text/String.h"

String String::ToHex(const void* bytes, size_t count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    String text;
    if (!bytes || count == 0 || count > kMaxLength / 2 || !text.reserve(count * 2))
        return text;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    char* d = text.data();
    for (size_t i = 0; i < count; ++i)
    {
        d[2 * i] = kDigits[p[i] >> 4];
        d[2 * i + 1] = kDigits[p[i] & 0xF];
    }
    d[2 * count] = '\0';
    text.mLength = count * 2;
    return text;
}

bool String::FromUInt64Radix(String& out, uint64_t value, uint32_t radix)
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (radix < 2 || radix > 36)
        return false;
    char text[65];  // 64 binary digits and the zero byte
    char* p = text + sizeof text;
    *--p = '\0';
    do
    {
        *--p = kDigits[value % radix];
        value /= radix;
    } while (value != 0);
    return out.assign(p, static_cast<size_t>(text + sizeof text - 1 - p));
}
