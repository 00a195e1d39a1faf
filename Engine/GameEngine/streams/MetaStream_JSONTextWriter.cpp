#include "streams/MetaStream_JSONTextWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "core/text/Base64.h"
#include "core/text/DecimalDigits.h"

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

// Exact powers of ten.
constexpr long double kLongPowersOfTen[] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L, 1e9L, 1e10L};
constexpr uint64_t kIntegerPowersOfTen[] = {1,       10,       100,       1000,       10000,      100000,
                                            1000000, 10000000, 100000000, 1000000000, 10000000000};

__extension__ typedef unsigned __int128 UInt128;

// |value| scaled by 10^shift, as its integer part and whether the rest is below, at or above one
// half (-1, 0, 1). The scaling up is exact: the 53-bit mantissa times 10^shift (at most 34 bits)
// fits 128 bits, and the binary point then lies inside them. Scaling down rounds once in a 64-bit
// mantissa; a rest that close to one half is then called a tie.
uint64_t Scaled(uint64_t mantissa, int32_t binaryExponent, double magnitude, int32_t shift, int* pHalf)
{
    if (shift >= 0)
    {
        // magnitude < 1e6 here, so the binary point lies 33 to 69 bits up.
        const int32_t point = 52 - binaryExponent;
        const UInt128 product = static_cast<UInt128>(mantissa) * kIntegerPowersOfTen[shift];
        const UInt128 integer = product >> point;
        const UInt128 rest = product - (integer << point);
        const UInt128 half = static_cast<UInt128>(1) << (point - 1);
        *pHalf = rest < half ? -1 : (rest > half ? 1 : 0);
        return static_cast<uint64_t>(integer);
    }
    const long double scaled = static_cast<long double>(magnitude) / kLongPowersOfTen[-shift];
    const uint64_t integer = static_cast<uint64_t>(scaled);
    const long double fraction = scaled - static_cast<long double>(integer);
    *pHalf = fraction < 0.5L - 1e-9L ? -1 : (fraction > 0.5L + 1e-9L ? 1 : 0);
    return integer;
}

// The six significant digits of |value| (100000..999999) and the decimal exponent of the first,
// rounded as printf rounds the exact binary value. False where this cannot be told cheaply: the
// magnitude outside [1e-5, 1e15), or a value on (or, above 1e6, very near) a rounding tie, which
// printf breaks by the digit before it.
bool SixDigits(double magnitude, uint32_t* pDigits, int32_t* pExponent)
{
    if (!(magnitude >= 1e-5 && magnitude < 1e15))
        return false;
    // A normal number in this range: the mantissa with its leading bit and the binary exponent.
    uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof(bits));
    const int32_t binaryExponent = static_cast<int32_t>(bits >> 52) - 1023;
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    // floor(log2 * log10(2)) first; off by at most one, corrected below.
    int32_t exponent = (binaryExponent * 1233) >> 12;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const int32_t shift = 5 - exponent;
        if (shift < -10 || shift > 10)
            return false;
        int half = 0;
        uint64_t digits = Scaled(mantissa, binaryExponent, magnitude, shift, &half);
        if (digits < 100000)
        {
            --exponent;
            continue;
        }
        if (digits >= 1000000)
        {
            ++exponent;
            continue;
        }
        if (half == 0)
            return false;
        if (half > 0 && ++digits == 1000000)
        {
            digits = 100000;
            ++exponent;
        }
        *pDigits = static_cast<uint32_t>(digits);
        *pExponent = exponent;
        return true;
    }
    return false;
}

// printf's "%g" from the six digits: plain notation for exponents -4 to 5, otherwise d.ddddde+XX,
// trailing zeros of the fraction dropped either way.
size_t FormatSixDigits(bool negative, uint32_t digits, int32_t exponent, char* pOut)
{
    char d[6];
    WriteTwoDigits(digits / 10000, d);
    WriteTwoDigits(digits / 100 % 100, d + 2);
    WriteTwoDigits(digits % 100, d + 4);
    int significant = 6;
    while (significant > 1 && d[significant - 1] == '0')
        --significant;
    char* p = pOut;
    if (negative)
        *p++ = '-';
    if (exponent < -4 || exponent >= 6)
    {
        *p++ = d[0];
        if (significant > 1)
        {
            *p++ = '.';
            for (int i = 1; i < significant; ++i)
                *p++ = d[i];
        }
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        const int32_t e = exponent < 0 ? -exponent : exponent;
        if (e >= 100)
            *p++ = static_cast<char>('0' + e / 100);
        *p++ = static_cast<char>('0' + e / 10 % 10);
        *p++ = static_cast<char>('0' + e % 10);
        return static_cast<size_t>(p - pOut);
    }
    if (exponent < 0)
    {
        *p++ = '0';
        *p++ = '.';
        for (int32_t i = exponent + 1; i < 0; ++i)
            *p++ = '0';
        for (int i = 0; i < significant; ++i)
            *p++ = d[i];
        return static_cast<size_t>(p - pOut);
    }
    const int integerDigits = exponent + 1;
    for (int i = 0; i < integerDigits; ++i)
        *p++ = d[i];
    if (significant > integerDigits)
    {
        *p++ = '.';
        for (int i = integerDigits; i < significant; ++i)
            *p++ = d[i];
    }
    return static_cast<size_t>(p - pOut);
}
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
    // Printed straight into the text: a copy from a local buffer costs a call for a few bytes.
    constexpr size_t kMaxInt32Text = 11;
    if (!Reserve(kMaxInt32Text))
        return;
    char* out = mpData + mSize;
    mSize += static_cast<size_t>(std::to_chars(out, out + kMaxInt32Text, value).ptr - out);
}

size_t JSONTextWriter::FormatDouble(double value, char* pOut)
{
    // The common magnitudes are formatted here directly; the rest (and values next to a rounding
    // tie) go through the general format with six significant digits, which is printf's "%g" in
    // the C locale, down to the two-digit exponent and the stripped trailing zeros.
    if (value == 0.0)
    {
        const bool negative = std::signbit(value);
        if (negative)
            *pOut = '-';
        pOut[negative ? 1 : 0] = '0';
        return negative ? 2 : 1;
    }
    uint32_t digits = 0;
    int32_t exponent = 0;
    if (SixDigits(std::fabs(value), &digits, &exponent))
        return FormatSixDigits(value < 0, digits, exponent, pOut);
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
    if (!Reserve(kMaxDoubleText))
        return;
    const size_t length = FormatDouble(value, mpData + mSize);
    if (length == 0)
    {
        mbFailed = true;
        return;
    }
    mSize += length;
}

void JSONTextWriter::Base64(const void* pData, uint32_t length)
{
    if (length == 0)
    {
        Raw("\"\"", 2);
        return;
    }
    // Short data (64-bit values above all) is encoded on the stack.
    const size_t encodedLength = 4 * ((static_cast<size_t>(length) + 2) / 3);
    char local[64];
    char* text = encodedLength <= sizeof(local) ? local : Base64Encode(pData, length);
    if (!text)
    {
        mbFailed = true;
        return;
    }
    if (text == local)
        Base64EncodeTo(pData, length, local);
    // The base64 alphabet holds '/', which is escaped like in any other string.
    String(text, encodedLength);
    if (text != local)
        delete[] text;
}
