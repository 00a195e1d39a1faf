#include "streams/MetaStream_JSONTextWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "core/text/Base64.h"

namespace
{
// How each byte is written inside a string: 0 as itself, 'u' as \u00XX, any other letter or
// character c as the two characters \c.
struct EscapeTable
{
    char mCode[256] = {};
    constexpr EscapeTable()
    {
        for (int c = 0; c < 32; ++c)
            mCode[c] = 'u';
        mCode[static_cast<unsigned char>('\b')] = 'b';
        mCode[static_cast<unsigned char>('\t')] = 't';
        mCode[static_cast<unsigned char>('\n')] = 'n';
        mCode[static_cast<unsigned char>('\f')] = 'f';
        mCode[static_cast<unsigned char>('\r')] = 'r';
        mCode[static_cast<unsigned char>('"')] = '"';
        mCode[static_cast<unsigned char>('\\')] = '\\';
        mCode[static_cast<unsigned char>('/')] = '/';
    }
};
constexpr EscapeTable kEscape;
constexpr char kHexDigits[] = "0123456789ABCDEF";
} // namespace

JSONTextWriter::JSONTextWriter(size_t initialCapacity)
{
    mpData = new (std::nothrow) char[initialCapacity ? initialCapacity : 1];
    mCapacity = mpData ? (initialCapacity ? initialCapacity : 1) : 0;
    mbFailed = !mpData;
}

JSONTextWriter::~JSONTextWriter()
{
    delete[] mpData;
}

bool JSONTextWriter::Grow(size_t extra)
{
    if (mbFailed)
        return false;
    size_t capacity = mCapacity ? mCapacity : 1;
    while (capacity - mSize < extra)
    {
        if (capacity > (SIZE_MAX >> 1))
        {
            mbFailed = true;
            return false;
        }
        capacity *= 2;
    }
    char* data = new (std::nothrow) char[capacity];
    if (!data)
    {
        mbFailed = true;
        return false;
    }
    if (mSize)
        std::memcpy(data, mpData, mSize);
    delete[] mpData;
    mpData = data;
    mCapacity = capacity;
    return true;
}

void JSONTextWriter::Raw(const char* pText, size_t length)
{
    if (!Reserve(length))
        return;
    std::memcpy(mpData + mSize, pText, length);
    mSize += length;
}

void JSONTextWriter::Splice(size_t at, size_t removeLength, const char* pText, size_t length)
{
    if (at > mSize || removeLength > mSize - at)
        return;
    if (length > removeLength && !Reserve(length - removeLength))
        return;
    const size_t tail = mSize - at - removeLength;
    std::memmove(mpData + at + length, mpData + at + removeLength, tail);
    if (length)
        std::memcpy(mpData + at, pText, length);
    mSize = at + length + tail;
}

void JSONTextWriter::String(const char* pText, size_t length)
{
    // The escaped length first (two or six characters per escaped byte), then one reservation.
    size_t escapedLength = length + 2;
    for (size_t i = 0; i < length; ++i)
    {
        const char code = kEscape.mCode[static_cast<unsigned char>(pText[i])];
        if (code != 0)
            escapedLength += code == 'u' ? 5 : 1;
    }
    if (escapedLength < length || !Reserve(escapedLength))
    {
        mbFailed = true;
        return;
    }
    char* out = mpData + mSize;
    *out++ = '"';
    if (escapedLength == length + 2)
    {
        std::memcpy(out, pText, length);
        out += length;
    }
    else
    {
        for (size_t i = 0; i < length; ++i)
        {
            const unsigned char c = static_cast<unsigned char>(pText[i]);
            const char code = kEscape.mCode[c];
            if (code == 0)
            {
                *out++ = static_cast<char>(c);
                continue;
            }
            *out++ = '\\';
            if (code != 'u')
            {
                *out++ = code;
                continue;
            }
            *out++ = 'u';
            *out++ = '0';
            *out++ = '0';
            *out++ = kHexDigits[c >> 4];
            *out++ = kHexDigits[c & 15];
        }
    }
    *out++ = '"';
    mSize = static_cast<size_t>(out - mpData);
}

void JSONTextWriter::Bool(bool value)
{
    if (value)
        Raw("true", 4);
    else
        Raw("false", 5);
}

void JSONTextWriter::Int32(int32_t value)
{
    char text[16];
    const std::to_chars_result result = std::to_chars(text, text + sizeof(text), value);
    Raw(text, static_cast<size_t>(result.ptr - text));
}

size_t JSONTextWriter::FormatDouble(double value, char* pOut)
{
    // The general format with six significant digits is printf's "%g" in the C locale, down to
    // the two-digit exponent and the stripped trailing zeros.
    const std::to_chars_result result =
        std::to_chars(pOut, pOut + kMaxDoubleText, value, std::chars_format::general, 6);
    return result.ec == std::errc() ? static_cast<size_t>(result.ptr - pOut) : 0;
}

void JSONTextWriter::Double(double value)
{
    if (std::isnan(value))
    {
        String("NaN", 3);
        return;
    }
    if (std::isinf(value))
    {
        if (value > 0)
            String("Infinity", 8);
        else
            String("-Infinity", 9);
        return;
    }
    char text[kMaxDoubleText];
    const size_t length = FormatDouble(value, text);
    if (length == 0)
    {
        mbFailed = true;
        return;
    }
    Raw(text, length);
}

void JSONTextWriter::Base64(const void* pData, uint32_t length)
{
    if (length == 0)
    {
        Raw("\"\"", 2);
        return;
    }
    char* text = Base64Encode(pData, length);
    if (!text)
    {
        mbFailed = true;
        return;
    }
    // The base64 alphabet holds '/', which is escaped like in any other string.
    String(text, 4 * ((static_cast<size_t>(length) + 2) / 3));
    delete[] text;
}
