#pragma once

// JSONTextParser: one pass over a whole JSON text, handing each token to a handler as it is met,
// the way the JSON meta stream has always read documents: comments (/* */ and //) allowed, strings
// not checked for UTF-8 (control characters are refused), integers as signed 32-bit values (a
// larger integer is an error, as "integer overflow"), null skipped unless the handler has OnNull. Nesting deeper than
// kMaxDepth is refused so that a hostile text cannot build a tree too deep to walk.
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
    // A token that is not the one the grammar needs: the lexer's own error, the end of the text, or
    // the given complaint, at the token.
    const auto unexpected = [&](Lexer::Kind kind, const char* pWhat) {
        if (kind == Lexer::eError)
            Fail(pError, lexer.mpError, pText, lexer.mpPos);
        else if (kind == Lexer::eEnd)
            Fail(pError, "premature end of input", pText, token.mpText);
        else
            Fail(pError, pWhat, pText, token.mpText);
        return false;
    };
    const auto outOfMemory = [&]() {
        Fail(pError, "out of memory", pText, token.mpText);
        return false;
    };
    // The grammar is followed token by token, each step taking exactly the tokens it may meet, so
    // that separators cost a character test rather than a trip through a general state machine.
    Lexer::Kind kind = lexer.Next(token);
    for (;;)
    {
        // A value is expected and `kind` is its first token.
        switch (kind)
        {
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
                if (!handler.OnStartObject())
                    return outOfMemory();
                kind = lexer.Next(token);
                if (kind == Lexer::eString)
                    goto key;
                if (kind != Lexer::eCloseObject)
                    return unexpected(kind, "object key expected");
                goto close;
            }
            objects[(depth - 1) >> 6] &= ~bit;
            if (!handler.OnStartArray())
                return outOfMemory();
            kind = lexer.Next(token);
            if (kind == Lexer::eCloseArray)
                goto close;
            continue; // the first element
        }
        case Lexer::eString:
            if (!handler.OnString(token.mpText, token.mLength, token.mbEscaped))
                return outOfMemory();
            break;
        case Lexer::eInt:
            if (!handler.OnInt32(token.mInt))
                return outOfMemory();
            break;
        case Lexer::eDouble:
            if (!handler.OnDouble(token.mDouble))
                return outOfMemory();
            break;
        case Lexer::eTrue:
        case Lexer::eFalse:
            if (!handler.OnBool(kind == Lexer::eTrue))
                return outOfMemory();
            break;
        case Lexer::eNull:
            // Handlers that keep nulls say so with OnNull; the meta stream's document skips them.
            if constexpr (requires { handler.OnNull(); })
            {
                if (!handler.OnNull())
                    return outOfMemory();
            }
            break;
        case Lexer::eCloseObject:
        case Lexer::eCloseArray: return unexpected(kind, "unexpected closing bracket");
        case Lexer::eColon: return unexpected(kind, "unexpected colon");
        case Lexer::eComma: return unexpected(kind, "unexpected comma");
        default: return unexpected(kind, nullptr);
        }

        // A value (or a container) is complete: a separator or closing brackets follow.
        for (;;)
        {
            kind = lexer.NextAfterValue(token);
            if (depth == 0)
            {
                if (kind == Lexer::eEnd)
                    return true;
                return unexpected(kind, "trailing garbage");
            }
            if (kind == Lexer::eComma)
            {
                kind = lexer.Next(token);
                if (!inObject)
                    break; // the next element
                if (kind != Lexer::eString)
                    return unexpected(kind, "object key expected");
                goto key;
            }
            if (kind != Lexer::eCloseObject && kind != Lexer::eCloseArray)
                return unexpected(kind, "after a value a comma or a closing bracket must follow");
        close:
            // `kind` closes the innermost container.
            if ((kind == Lexer::eCloseObject) != inObject)
            {
                Fail(pError, "mismatched closing bracket", pText, token.mpText);
                return false;
            }
            --depth;
            inObject = depth > 0 && ((objects[(depth - 1) >> 6] >> ((depth - 1) & 63)) & 1) != 0;
            if (!(kind == Lexer::eCloseObject ? handler.OnEndObject() : handler.OnEndArray()))
                return outOfMemory();
        }
        continue;

    key:
        // `token` is a member's key: a colon and the member's value follow.
        if (!handler.OnKey(token.mpText, token.mLength, token.mbEscaped))
            return outOfMemory();
        kind = lexer.NextAfterKey(token);
        if (kind != Lexer::eColon)
            return unexpected(kind, "object key and value must be separated by a colon (':')");
        kind = lexer.Next(token);
    }
}
