#pragma once

// JSONTextParser: one pass over a whole JSON text, handing each token to a handler as it is met,
// the way the JSON meta stream has always read documents: comments (/* */ and //) allowed, strings
// not checked for UTF-8 (control characters are refused), integers as signed 32-bit values (a
// larger integer is an error, as "integer overflow"), null skipped unless the handler has OnNull. Nesting deeper than kMaxDepth
// is refused so that a hostile text cannot build a tree too deep to walk.
//
// Nothing is copied: strings and keys are handed over as views of their raw text between the
// quotes, with a flag telling whether it holds escapes; Unescape decodes such a text when (and if)
// its value is wanted.
//
// The handler is any type with these members (a false result stops the parse as an error):
//   bool OnBool(bool); bool OnInt32(int32_t); bool OnDouble(double);
//   bool OnString(const char* pRaw, size_t length, bool escaped);
//   bool OnKey(const char* pRaw, size_t length, bool escaped);
//   bool OnStartObject(); bool OnEndObject(); bool OnStartArray(); bool OnEndArray();

#include <cstddef>
#include <cstdint>

#include "streams/MetaStream_JSONTextLexer.h"

class String;

class JSONTextParser
{
public:
    static constexpr int32_t kMaxDepth = 512;

    // True when the whole text is one valid JSON value; otherwise false with a description of the
    // first error in *pError (when given).
    template <class Handler>
    static bool Parse(const char* pText, size_t length, Handler& handler, String* pError);

    // Decodes the raw text of a string (escapes checked by the parse) into pOut, which needs room
    // for length bytes: the decoded text is never longer than the raw one, and pOut may be pRaw
    // itself (decoding in place). Answers its length.
    // \u escapes become UTF-8; a surrogate pair becomes its one code point, and a surrogate
    // without its partner becomes '?'.
    static size_t Unescape(const char* pRaw, size_t length, char* pOut);

private:
    // Describes an error at a position of the text into *pError.
    static void Fail(String* pError, const char* pWhat, const char* pText, const char* pAt);
};

template <class Handler>
bool JSONTextParser::Parse(const char* pText, size_t length, Handler& handler, String* pError)
{
    using Lexer = JSONTextLexer;
    Lexer lexer(pText, length);
    Lexer::Token token;
    // The open containers, one bit each: set for an object.
    uint64_t objects[(kMaxDepth + 63) / 64] = {};
    int32_t depth = 0;
    bool inObject = false;
    // What the grammar expects next.
    enum Expect : uint8_t
    {
        eValue,        // any value (the top-level one, after ':', or after ',' in an array)
        eValueOrClose, // the first element of an array, or ']'
        eKeyOrClose,   // the first key of an object, or '}'
        eKey,          // a key after ','
        eColon,        // ':' after a key
        eCommaOrClose, // after a value inside a container
        eDone,         // the top-level value is complete
    };
    Expect expect = eValue;
    const char* error = nullptr;
    for (;;)
    {
        const Lexer::Kind kind = lexer.Next(token);
        if (kind == Lexer::eError)
        {
            Fail(pError, lexer.mpError, pText, lexer.mpPos);
            return false;
        }
        if (kind == Lexer::eEnd)
        {
            if (expect == eDone)
                return true;
            Fail(pError, "premature end of input", pText, token.mpText);
            return false;
        }
        bool ok = true;
        switch (expect)
        {
        case eDone:
            Fail(pError, "trailing garbage", pText, token.mpText);
            return false;
        case eColon:
            if (kind != Lexer::eColon)
            {
                Fail(pError, "object key and value must be separated by a colon (':')", pText, token.mpText);
                return false;
            }
            expect = eValue;
            continue;
        case eKeyOrClose:
        case eKey:
            if (kind == Lexer::eString)
            {
                if (!handler.OnKey(token.mpText, token.mLength, token.mbEscaped))
                {
                    Fail(pError, "out of memory", pText, token.mpText);
                    return false;
                }
                expect = eColon;
                continue;
            }
            if (kind != Lexer::eCloseObject || expect == eKey)
            {
                Fail(pError, "object key expected", pText, token.mpText);
                return false;
            }
            break;
        case eCommaOrClose:
            if (kind == Lexer::eComma)
            {
                expect = inObject ? eKey : eValue;
                continue;
            }
            if (kind != Lexer::eCloseObject && kind != Lexer::eCloseArray)
            {
                Fail(pError, "after a value a comma or a closing bracket must follow", pText, token.mpText);
                return false;
            }
            break;
        case eValue:
        case eValueOrClose:
            if ((kind == Lexer::eCloseArray && expect == eValue) || kind == Lexer::eCloseObject)
            {
                Fail(pError, "unexpected closing bracket", pText, token.mpText);
                return false;
            }
            break;
        }

        switch (kind)
        {
        case Lexer::eCloseObject:
        case Lexer::eCloseArray:
            if ((kind == Lexer::eCloseObject) != inObject)
            {
                Fail(pError, "mismatched closing bracket", pText, token.mpText);
                return false;
            }
            --depth;
            inObject = depth > 0 && ((objects[(depth - 1) >> 6] >> ((depth - 1) & 63)) & 1) != 0;
            ok = kind == Lexer::eCloseObject ? handler.OnEndObject() : handler.OnEndArray();
            break;
        case Lexer::eOpenObject:
        case Lexer::eOpenArray:
        {
            if (++depth > kMaxDepth)
            {
                Fail(pError, "nesting too deep", pText, token.mpText);
                return false;
            }
            const uint64_t bit = uint64_t{1} << ((depth - 1) & 63);
            inObject = kind == Lexer::eOpenObject;
            if (inObject)
            {
                objects[(depth - 1) >> 6] |= bit;
                ok = handler.OnStartObject();
                expect = eKeyOrClose;
            }
            else
            {
                objects[(depth - 1) >> 6] &= ~bit;
                ok = handler.OnStartArray();
                expect = eValueOrClose;
            }
            if (!ok)
                break;
            continue;
        }
        case Lexer::eString: ok = handler.OnString(token.mpText, token.mLength, token.mbEscaped); break;
        case Lexer::eInt: ok = handler.OnInt32(token.mInt); break;
        case Lexer::eDouble: ok = handler.OnDouble(token.mDouble); break;
        case Lexer::eTrue: ok = handler.OnBool(true); break;
        case Lexer::eFalse: ok = handler.OnBool(false); break;
        case Lexer::eNull:
            // Handlers that keep nulls say so with OnNull; the meta stream's document skips them.
            if constexpr (requires { handler.OnNull(); })
                ok = handler.OnNull();
            break;
        default:
            error = kind == Lexer::eColon ? "unexpected colon" : "unexpected comma";
            Fail(pError, error, pText, token.mpText);
            return false;
        }
        if (!ok)
        {
            Fail(pError, "out of memory", pText, token.mpText);
            return false;
        }
        // A value (or a container) is complete.
        expect = depth == 0 ? eDone : eCommaOrClose;
    }
}
