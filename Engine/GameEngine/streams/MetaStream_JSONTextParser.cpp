#include "streams/MetaStream_JSONTextParser.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "core/text/String.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Character classes of the lexer.
enum : uint8_t
{
    eSpace = 1,     // white space between tokens
    eStringEnd = 2, // ends the plain run of a string: '"', '\\' or a control character
    eHex = 4,
};

struct CharTable
{
    uint8_t mClass[256] = {};
    constexpr CharTable()
    {
        for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'})
            mClass[static_cast<uint8_t>(c)] |= eSpace;
        for (int c = 0; c < 0x20; ++c)
            mClass[c] |= eStringEnd;
        mClass[static_cast<uint8_t>('"')] |= eStringEnd;
        mClass[static_cast<uint8_t>('\\')] |= eStringEnd;
        for (int c = '0'; c <= '9'; ++c)
            mClass[c] |= eHex;
        for (int c = 'a'; c <= 'f'; ++c)
            mClass[c] |= eHex;
        for (int c = 'A'; c <= 'F'; ++c)
            mClass[c] |= eHex;
    }
};
constexpr CharTable kChars;

uint8_t ClassOf(char c)
{
    return kChars.mClass[static_cast<uint8_t>(c)];
}

// The first '"', '\\' or control character from p on (end when there is none): the end of a
// string's plain run, sixteen characters at a time where the processor can.
const char* FindStringEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i control = _mm_set1_epi8(0x1F);
    while (end - p >= 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Unsigned v <= 0x1F exactly when max(v, 0x1F) is 0x1F.
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                         _mm_cmpeq_epi8(_mm_max_epu8(v, control), control));
        const int mask = _mm_movemask_epi8(hit);
        if (mask)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && !(ClassOf(*p) & eStringEnd))
        ++p;
    return p;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The digits at the start of the eight characters at p (at least one): how many, and their value
// in *pValue. All eight are tested and converted at once, as bytes of one word: a character below
// '0' or above '9' sets the top bit of its byte in one of the two sums, and a borrow or carry only
// ever reaches the bytes after it, which are not used.
size_t LeadingDigits8(const char* p, uint32_t* pValue)
{
    static_assert(std::endian::native == std::endian::little, "the first character is the word's low byte");
    uint64_t word;
    std::memcpy(&word, p, sizeof(word));
    const uint64_t digits = word - 0x3030303030303030ull;
    const uint64_t stops = (digits | (word + 0x4646464646464646ull)) & 0x8080808080808080ull;
    const size_t n = stops ? static_cast<size_t>(__builtin_ctzll(stops)) / 8 : 8;
    // The n digits moved to the top bytes (zeros before them change nothing), then combined in
    // pairs, fours and eights.
    uint64_t v = digits << (8 * (8 - n));
    v = ((v & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
    v = ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
    *pValue = static_cast<uint32_t>(v);
    return n;
}

// Exact powers of ten as doubles (10^22 is the largest a double holds exactly).
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The double nearest to a decimal number text (grammar already checked). Small mantissas with
// small exponents are exact in one multiplication or division; everything else goes through
// strtod. False when the magnitude is beyond a double (underflow gives zero, as strtod does).
bool ToDouble(const char* pText, size_t length, bool negative, uint64_t mantissa, int32_t digits, int32_t exponent,
              double* pOut)
{
    if (digits <= 15 && exponent >= -22 && exponent <= 22)
    {
        double d = static_cast<double>(mantissa);
        d = exponent < 0 ? d / kPowersOfTen[-exponent] : d * kPowersOfTen[exponent];
        *pOut = negative ? -d : d;
        return true;
    }
    char local[64];
    char* copy = length < sizeof(local) ? local : new (std::nothrow) char[length + 1];
    if (!copy)
        return false;
    std::memcpy(copy, pText, length);
    copy[length] = '\0';
    errno = 0;
    const double d = std::strtod(copy, nullptr);
    const bool overflow = errno == ERANGE && std::isinf(d);
    if (copy != local)
        delete[] copy;
    if (overflow)
        return false;
    *pOut = d;
    return true;
}

int HexValue(char c)
{
    if (c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

uint32_t Hex4(const char* p)
{
    return static_cast<uint32_t>(HexValue(p[0]) << 12 | HexValue(p[1]) << 8 | HexValue(p[2]) << 4 | HexValue(p[3]));
}

size_t Utf8(uint32_t codePoint, char* pOut)
{
    if (codePoint < 0x80)
    {
        pOut[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800)
    {
        pOut[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        pOut[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000)
    {
        pOut[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        pOut[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        pOut[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    pOut[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    pOut[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    pOut[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    pOut[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}
} // namespace

const char* JSONTextLexer::SkipSpace(const char* p)
{
    const char* const end = mpEnd;
    for (;;)
    {
        while (p < end && (ClassOf(*p) & eSpace))
            ++p;
        if (p == end || *p != '/')
            return p;
        if (p + 1 == end || (p[1] != '*' && p[1] != '/'))
        {
            Fail(p, "invalid comment");
            return p;
        }
        if (p[1] == '/')
        {
            p += 2;
            while (p < end && *p != '\n')
                ++p;
            continue;
        }
        const char* close = nullptr;
        for (const char* q = p + 2; q + 1 < end; ++q)
        {
            if (q[0] == '*' && q[1] == '/')
            {
                close = q;
                break;
            }
        }
        if (!close)
        {
            Fail(end, "unterminated comment");
            return end;
        }
        p = close + 2;
    }
}

JSONTextLexer::Kind JSONTextLexer::Word(const char* p, const char* pWord, size_t length, Kind kind)
{
    if (static_cast<size_t>(mpEnd - p) < length || std::memcmp(p, pWord, length) != 0)
        return Fail(p, "invalid literal");
    mpPos = p + length;
    return kind;
}

// p is just after the opening quote.
JSONTextLexer::Kind JSONTextLexer::String(const char* p, Token& token)
{
    const char* const end = mpEnd;
    const char* q = p;
    bool escaped = false;
    for (;;)
    {
        q = FindStringEnd(q, end);
        if (q == end)
            return Fail(q, "unterminated string");
        if (*q == '"')
            break;
        if (*q != '\\')
            return Fail(q, "invalid character inside string");
        escaped = true;
        if (q + 1 == end)
            return Fail(q, "unterminated string");
        const char e = q[1];
        if (e == 'u')
        {
            if (end - q < 6 || !(ClassOf(q[2]) & ClassOf(q[3]) & ClassOf(q[4]) & ClassOf(q[5]) & eHex))
                return Fail(q, "invalid (non-hex) character after '\\u' inside string");
            q += 6;
        }
        else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't')
        {
            q += 2;
        }
        else
        {
            return Fail(q, "invalid escaped character inside string");
        }
    }
    token.mpText = p;
    token.mLength = static_cast<size_t>(q - p);
    token.mbEscaped = escaped;
    mpPos = q + 1;
    return eString;
}

// A number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
// Kept small (no call but the general one, made last) so that the common short number pays no
// saving of registers on the way in and out.
JSONTextLexer::Kind JSONTextLexer::Number(const char* p, Token& token)
{
    const char* const end = mpEnd;
    // Most numbers are small integers, or small decimals: up to nine digits, then a delimiter or
    // the rest of a decimal number.
    const char* q = p + (*p == '-');
    if (q < end && *q >= '1' && *q <= '9')
    {
        const char* const first = q;
        uint32_t value = 0;
        if (end - q >= 8)
        {
            const size_t n = LeadingDigits8(q, &value);
            q += n;
            if (n == 8 && q < end && IsDigit(*q))
                value = value * 10 + static_cast<uint32_t>(*q++ - '0');
        }
        else
        {
            while (q < end && IsDigit(*q))
                value = value * 10 + static_cast<uint32_t>(*q++ - '0');
        }
        if (q == end || (!IsDigit(*q) && *q != '.' && *q != 'e' && *q != 'E'))
        {
            token.mInt = *p == '-' ? -static_cast<int32_t>(value) : static_cast<int32_t>(value);
            mpPos = q;
            return eInt;
        }
        if (!IsDigit(*q))
            return NumberTail(p, q, value, static_cast<int32_t>(q - first), 0, token);
    }
    return LongNumber(p, token);
}

// Any number the short path does not take: a leading zero, more than nine integer digits, or an
// error.
JSONTextLexer::Kind JSONTextLexer::LongNumber(const char* p, Token& token)
{
    const char* const end = mpEnd;
    if (*p != '-' && !IsDigit(*p))
        return Fail(p, "invalid character");
    const char* q = p;
    if (*q == '-')
        ++q;
    if (q == end || !IsDigit(*q))
        return Fail(q, "missing digits in number");
    uint64_t mantissa = 0;
    int32_t digits = 0;  // significant digits gathered in the mantissa (at most 19)
    int32_t dropped = 0; // integer digits beyond those
    if (*q == '0')
    {
        ++q;
    }
    else
    {
        for (; q < end && IsDigit(*q); ++q)
        {
            if (digits < 19)
            {
                mantissa = mantissa * 10 + static_cast<uint64_t>(*q - '0');
                ++digits;
            }
            else
            {
                ++dropped;
            }
        }
    }
    return NumberTail(p, q, mantissa, digits, dropped, token);
}

// The rest of a number whose integer part ends at q (its first digits in mantissa, `dropped` more
// beyond them): the fraction and the exponent, if any.
JSONTextLexer::Kind JSONTextLexer::NumberTail(const char* p, const char* q, uint64_t mantissa, int32_t digits,
                                              int32_t dropped, Token& token)
{
    const char* const end = mpEnd;
    const bool negative = *p == '-';
    int32_t exponent = 0;
    bool isDouble = false;
    if (q < end && *q == '.')
    {
        isDouble = true;
        ++q;
        if (q == end || !IsDigit(*q))
            return Fail(q, "missing digits after decimal point");
        for (; q < end && IsDigit(*q); ++q)
        {
            if (digits >= 19)
                digits = 20; // more digits than the mantissa holds: strtod decides
            else if (mantissa == 0 && *q == '0')
                --exponent; // a leading zero of the fraction
            else
            {
                mantissa = mantissa * 10 + static_cast<uint64_t>(*q - '0');
                ++digits;
                --exponent;
            }
        }
    }
    if (q < end && (*q == 'e' || *q == 'E'))
    {
        isDouble = true;
        ++q;
        bool negativeExponent = false;
        if (q < end && (*q == '+' || *q == '-'))
            negativeExponent = *q++ == '-';
        if (q == end || !IsDigit(*q))
            return Fail(q, "missing digits in exponent");
        int32_t e = 0;
        for (; q < end && IsDigit(*q); ++q)
        {
            if (e < 100000)
                e = e * 10 + (*q - '0');
        }
        exponent += negativeExponent ? -e : e;
    }
    if (!isDouble)
    {
        const uint64_t limit = negative ? uint64_t{0x80000000} : uint64_t{0x7FFFFFFF};
        if (dropped || mantissa > limit)
            return Fail(q, "integer overflow");
        token.mInt = negative ? static_cast<int32_t>(-static_cast<int64_t>(mantissa)) : static_cast<int32_t>(mantissa);
        mpPos = q;
        return eInt;
    }
    if (dropped)
        digits = 20;
    if (!ToDouble(p, static_cast<size_t>(q - p), negative, mantissa, digits, exponent, &token.mDouble))
        return Fail(q, "numeric (floating point) overflow");
    mpPos = q;
    return eDouble;
}

void JSONTextParser::Fail(String* pError, const char* pWhat, const char* pText, const char* pAt)
{
    if (!pError)
        return;
    char text[160];
    std::snprintf(text, sizeof(text), "%s at byte %zu", pWhat ? pWhat : "parse error",
                  static_cast<size_t>(pAt - pText));
    *pError = text;
}

size_t JSONTextParser::Unescape(const char* pRaw, size_t length, char* pOut)
{
    const char* p = pRaw;
    const char* const end = pRaw + length;
    char* out = pOut;
    while (p < end)
    {
        if (*p != '\\')
        {
            *out++ = *p++;
            continue;
        }
        const char e = p[1];
        p += 2;
        switch (e)
        {
        case 'b': *out++ = '\b'; break;
        case 'f': *out++ = '\f'; break;
        case 'n': *out++ = '\n'; break;
        case 'r': *out++ = '\r'; break;
        case 't': *out++ = '\t'; break;
        case 'u':
        {
            uint32_t codePoint = Hex4(p);
            p += 4;
            if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
            {
                // Only a high surrogate followed by a low one makes a code point; any other
                // surrogate stands for a character that cannot be told.
                uint32_t low = 0;
                if (codePoint <= 0xDBFF && end - p >= 6 && p[0] == '\\' && p[1] == 'u' &&
                    (low = Hex4(p + 2)) >= 0xDC00 && low <= 0xDFFF)
                {
                    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
                    p += 6;
                }
                else
                {
                    *out++ = '?';
                    break;
                }
            }
            out += Utf8(codePoint, out);
            break;
        }
        default: *out++ = e; break; // '"', '\\' and '/'
        }
    }
    return static_cast<size_t>(out - pOut);
}
