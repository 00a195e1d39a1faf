// UTF-16 texts turned into UTF-8 Strings: every encoding length, surrogate pairs, lone surrogates,
// the count and a zero unit ending the text.

#include "core/text/Utf16Text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(Utf16Text, UnitsBecomeTheirUtf8Bytes)
{
    const struct
    {
        std::u16string text;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"GeForce GTX 970", "GeForce GTX 970"},
        {u"caf\u00E9", "caf\xC3\xA9"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD800)) + u"x", "\xEF\xBF\xBDx"},
        {u"x" + std::u16string(1, char16_t(0xDC00)), "x\xEF\xBF\xBD"},
        {std::u16string(2, char16_t(0xD83D)), "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(Utf8FromUtf16(c.text.data(), c.text.size()).c_str()), c.utf8);
}

TEST(Utf16Text, StopsAtTheCountOrAZeroUnit)
{
    const char16_t fixed[8] = u"Ad\0eno";
    EXPECT_STREQ(Utf8FromUtf16(fixed, 8).c_str(), "Ad");
    const char16_t pair[] = u"\U0001F600";
    // A high surrogate whose partner lies past the count stands alone.
    EXPECT_STREQ(Utf8FromUtf16(pair, 1).c_str(), "\xEF\xBF\xBD");
    EXPECT_STREQ(Utf8FromUtf16(u"abc", 2).c_str(), "ab");
    EXPECT_STREQ(Utf8FromUtf16(nullptr, 4).c_str(), "");
}
} // namespace
