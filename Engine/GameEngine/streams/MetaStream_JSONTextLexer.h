#pragma once

// JSONTextLexer: the tokens of a JSON text, one at a time, for JSONTextParser. Structural
// characters, strings (as views of their raw text, escapes checked but not decoded) and numbers
// (integers within 32 bits, doubles) are recognised inline; white space and comments (/* */ and //)
// are skipped. A malformed token comes back as eError with mpError saying why.

#include <cstddef>
#include <cstdint>

class JSONTextLexer
{
public:
    enum Kind : uint8_t
    {
        eEnd,   // the end of the text
        eError, // a malformed token
        eOpenObject,
        eOpenArray,
        eCloseObject,
        eCloseArray,
        eComma,
        eColon,
        eString,
        eInt,
        eDouble,
        eTrue,
        eFalse,
        eNull,
    };
    struct Token
    {
        const char* mpText; // a string's raw text (after the quote), or where the token starts
        size_t mLength;     // a string's raw length
        union
        {
            int32_t mInt;
            double mDouble;
        };
        bool mbEscaped; // a string holding escapes
    };

    JSONTextLexer(const char* pText, size_t length) : mpPos(pText), mpEnd(pText + length) {}

    // Inlined into each step of the parser: a token costs no call.
    [[gnu::always_inline]] Kind Next(Token& token)
    {
        const char* p = mpPos;
        if (p < mpEnd && (static_cast<unsigned char>(*p) <= ' ' || *p == '/'))
        {
            p = SkipSpace(p);
            if (mpError)
                return eError;
        }
        token.mpText = p;
        if (p == mpEnd)
            return eEnd;
        switch (*p)
        {
        case '{': mpPos = p + 1; return eOpenObject;
        case '[': mpPos = p + 1; return eOpenArray;
        case '}': mpPos = p + 1; return eCloseObject;
        case ']': mpPos = p + 1; return eCloseArray;
        case ',': mpPos = p + 1; return eComma;
        case ':': mpPos = p + 1; return eColon;
        case '"': return String(p + 1, token);
        case 't': return Word(p, "true", 4, eTrue);
        case 'f': return Word(p, "false", 5, eFalse);
        case 'n': return Word(p, "null", 4, eNull);
        default: return Number(p, token);
        }
    }

    // The same where the grammar expects punctuation: after a value, a comma or a closing bracket
    // (after a key, a colon), tested for straight away before the general dispatch.
    [[gnu::always_inline]] Kind NextAfterValue(Token& token)
    {
        const char* p = mpPos;
        if (p < mpEnd)
        {
            const Kind kind = *p == ',' ? eComma : *p == '}' ? eCloseObject : *p == ']' ? eCloseArray : eError;
            if (kind != eError)
            {
                token.mpText = p;
                mpPos = p + 1;
                return kind;
            }
        }
        return Next(token);
    }
    [[gnu::always_inline]] Kind NextAfterKey(Token& token)
    {
        const char* p = mpPos;
        if (p < mpEnd && *p == ':')
        {
            token.mpText = p;
            mpPos = p + 1;
            return eColon;
        }
        return Next(token);
    }

    const char* mpPos;
    const char* mpEnd;
    const char* mpError = nullptr;

private:
    // Past white space and comments from p (mpError set for a broken comment).
    const char* SkipSpace(const char* p);
    Kind Word(const char* p, const char* pWord, size_t length, Kind kind);
    Kind String(const char* p, Token& token);
    Kind Number(const char* p, Token& token);
    Kind LongNumber(const char* p, Token& token);
    Kind NumberTail(const char* p, const char* q, uint64_t mantissa, int32_t digits, int32_t dropped, Token& token);
    Kind Fail(const char* p, const char* pWhat)
    {
        mpPos = p;
        mpError = pWhat;
        return eError;
    }
};
