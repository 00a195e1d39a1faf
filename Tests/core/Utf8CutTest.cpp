// Cutting UTF-8 text to a byte budget on character boundaries.

#include "core/text/Utf8Cut.h"

#include <gtest/gtest.h>

TEST(Utf8Cut, PrefixEndsOnACharacterBoundary)
{
    const struct
    {
        const char* text;
        size_t budget;
        size_t length;
    } cases[] = {
        {"abc", 5, 3},                  // fits
        {"abcdef", 3, 3},               // ASCII
        {"ab\xC3\xA9", 3, 2},           // two-byte character cut
        {"ab\xE2\x82\xAC", 4, 2},       // three-byte character cut after its second byte
        {"a\xF0\x9F\x98\x80z", 4, 1},   // four-byte character cut
        {"a\xF0\x9F\x98\x80z", 5, 5},   // four-byte character kept whole
        {"\x80\x80\x80\x80\x80", 2, 2}, // not UTF-8: cut where the budget ends
        {"a\x80\x80\x80", 2, 2},        // stray continuation bytes count one each
        {"\xC3\xA9", 0, 0},
        {"\xC3\xA9", 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8PrefixLength(c.text, c.budget), c.length) << c.text << " / " << c.budget;
}
