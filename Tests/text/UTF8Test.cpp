// The UTF-8 functions: decoding by lead byte (unchecked continuations), the bounds at both ends of
// the text, counting and advancing, and the byte mode a font without the unicode flag selects.

#include "TextTestSupport.h"
#include "core/text/String.h"
#include "text/UTF8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

TEST(UTF8, DecodesByTheLeadBytesLength)
{
    struct Case
    {
        const char* mBytes;
        size_t mSize;
        uint32_t mCode;
        ptrdiff_t mLength;
    };
    const Case cases[] = {
        {"A", 1, 'A', 1},
        {"\xC3\xA9", 2, 0xE9, 2},
        {"\xE2\x82\xAC", 3, 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 4, 0x1F600, 4},
        {"\x80", 1, 0x80, 1},           // a continuation byte alone
        {"\xFF", 1, 0xFF, 1},           // 11111xxx
        {"\xC0\x80", 2, 0, 2},          // overlong forms pass
        {"\xED\xA0\x80", 3, 0xD800, 3}, // and surrogates
        {"\xC3"
         "A",
         2, (0xC3u << 6 & 0x7FF) | ('A' & 0x3F), 2}, // continuations unchecked
    };
    for (const Case& c : cases)
    {
        const char* p = c.mBytes;
        EXPECT_EQ(UTF8Decode(p, c.mBytes + c.mSize), c.mCode) << c.mSize;
        EXPECT_EQ(p - c.mBytes, c.mLength) << c.mSize;
    }
}

TEST(UTF8, DecodersStayInsideTheText)
{
    // The text ends after a lead byte; what follows in memory would complete the sequence.
    const char bytes[] = "ab\xE2\x82\xAC";
    const char* end = bytes + 3;
    const char* p = bytes + 2;
    EXPECT_EQ(UTF8Decode(p, end), 0u);
    EXPECT_EQ(p, bytes + 3);
    EXPECT_EQ(UTF8Decode(p, end), 0u); // at the end: 0, no move
    EXPECT_EQ(p, end);
    EXPECT_EQ(CountUTF8CodePoints(bytes, end), 3);
    const char* q = bytes;
    UTF8Advance(q, end, 10);
    EXPECT_EQ(q, end);
    EXPECT_EQ(UTF8PeekNext(bytes + 1, end, true), 0u);

    // Stepping back from a text that starts inside a sequence stops at its start.
    const char* start = bytes + 3; // 0x82 0xAC: continuation bytes only
    const char* back = bytes + 5;
    EXPECT_EQ(UTF8Previous(back, start, bytes + 5, true), 0x82u);
    EXPECT_EQ(back, start);
    EXPECT_EQ(UTF8Previous(back, start, bytes + 5, true), 0u);
    EXPECT_EQ(back, start);
}

TEST(UTF8, CharacterOperationsInBothModes)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC"
                             "b";
    const char* begin = text.data();
    const char* end = begin + text.size();
    struct Case
    {
        bool mUTF8;
        int32_t mLength;
        uint32_t mSecond;
        uint32_t mLast;
    };
    for (const Case& c : {Case{true, 4, 0xE9, 'b'}, Case{false, 7, 0xC3, 'b'}})
    {
        EXPECT_EQ(UTF8StringLength(String(text.c_str()), c.mUTF8), c.mLength);
        EXPECT_EQ(UTF8Distance(begin, end, c.mUTF8), c.mLength);
        EXPECT_EQ(UTF8PeekNext(begin, end, c.mUTF8), c.mSecond);
        const char* p = begin;
        EXPECT_EQ(UTF8Next(p, end, c.mUTF8), uint32_t{'a'});
        EXPECT_EQ(UTF8Peek(p, end, c.mUTF8), c.mSecond);
        UTF8AdvanceBy(p, end, c.mLength - 2, c.mUTF8);
        EXPECT_EQ(UTF8Next(p, end, c.mUTF8), c.mLast);
        EXPECT_EQ(p, end);
        EXPECT_EQ(UTF8Previous(p, begin, end, c.mUTF8), c.mLast);
        EXPECT_EQ(UTF8Previous(p, begin, end, c.mUTF8), c.mUTF8 ? 0x20ACu : 0xACu);
        UTF8AdvanceBy(p, end, 0, c.mUTF8);
        UTF8AdvanceBy(p, end, -3, c.mUTF8);
        EXPECT_EQ(p, c.mUTF8 ? begin + 3 : begin + 5);
    }
    // A unicode font reads UTF-8; a font without the flag, or none, reads bytes.
    EXPECT_EQ(UTF8StringLength(String(text.c_str()), F10()), 4);
    EXPECT_EQ(UTF8StringLength(String(text.c_str()), Handle<Font>()), 7);
}

} // namespace
