// Conversions of numbers and bytes to String text.

#include "core/text/String.h"

#include "core/text/HexDigits.h"

String String::ToHex(const void* bytes, size_t count)
{
    String text;
    if (!bytes || count == 0 || count > kMaxLength / 2 || !text.reserve(count * 2))
        return text;
    char* d = text.data();
    WriteHexDigits(bytes, count, d);
    d[2 * count] = '\0';
    text.mLength = count * 2;
    return text;
}

bool String::FromUInt64Radix(String& out, uint64_t value, uint32_t radix)
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (radix < 2 || radix > 36)
        return false;
    char text[65]; // 64 binary digits and the zero byte
    char* p = text + sizeof text;
    *--p = '\0';
    do
    {
        *--p = kDigits[value % radix];
        value /= radix;
    } while (value != 0);
    return out.assign(p, static_cast<size_t>(text + sizeof text - 1 - p));
}
