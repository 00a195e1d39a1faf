// The text utilities around String: case-insensitive tests, editing, paths, formatting,
// wildcards, option lists and the bounded C-text functions.

#include "core/memory/ThreadTempAlloc.h"
#include "core/text/BoundedText.h"
#include "core/text/HexDigits.h"
#include "core/text/String.h"
#include "core/thread/ThreadContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

TEST(StringUtil, CaseInsensitiveAndSubstringTests)
{
    EXPECT_TRUE(String("Agent").EqualsNoCase(String("aGENT")));
    EXPECT_FALSE(String("Agent").EqualsNoCase(String("Agents")));
    EXPECT_FALSE(String("\xC0").EqualsNoCase(String("\xE0"))); // no folding above 0x7F

    EXPECT_TRUE(String("abc").StartsWith(String("")));
    EXPECT_TRUE(String("abc").StartsWith(String("ab")));
    EXPECT_FALSE(String("abc").StartsWith(String("bc")));
    EXPECT_FALSE(String("ab").StartsWith(String("abc")));

    EXPECT_FALSE(String("").EndsWith(String("")));
    EXPECT_TRUE(String("abc").EndsWith(String("")));
    EXPECT_TRUE(String("abcbc").EndsWith(String("bc")));
    EXPECT_FALSE(String("abc").EndsWith(String("ab")));

    EXPECT_TRUE(String("").Contains(String("")));
    EXPECT_TRUE(String("hello").Contains(String("ll")));
    EXPECT_FALSE(String("hello").Contains(String("L")));

    EXPECT_FALSE(String("").ContainsNoCase(String("")));
    EXPECT_TRUE(String("Hello").ContainsNoCase(String("")));
    EXPECT_TRUE(String("Hello").ContainsNoCase(String("LLO")));
    EXPECT_FALSE(String("Hello").ContainsNoCase(String("lol")));
}

// Texts are compared a word at a time: every byte value, beside its other-case twin and its
// neighbours (the letters' edges '@', '[', '`', '{' among them), at every position of texts
// shorter than, as long as and longer than a word, against a byte-by-byte fold.
TEST(StringUtil, EqualsNoCaseFoldsOnlyAsciiLettersAtEveryPosition)
{
    const auto lower = [](int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 24u})
    {
        for (size_t at = 0; at < length; ++at)
        {
            for (int c = 0; c < 256; ++c)
            {
                for (int d : {c, c ^ 0x20, (c + 1) & 0xFF, (c + 255) & 0xFF})
                {
                    std::string a(length, 'q'), b(length, 'Q');
                    a[at] = static_cast<char>(c);
                    b[at] = static_cast<char>(d);
                    const bool expected = lower(c) == lower(d);
                    ASSERT_EQ(String(a.data(), length).EqualsNoCase(String(b.data(), length)), expected)
                        << "length " << length << " at " << at << " bytes " << c << ", " << d;
                }
            }
        }
    }
}

TEST(StringUtil, IsGUIDChecksShapeOnly)
{
    EXPECT_TRUE(String("{12345678-1234-1234-1234-123456789012}").IsGUID());
    EXPECT_TRUE(String("{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}").IsGUID());
    EXPECT_FALSE(String("{12345678-1234-1234-1234-12345678901}").IsGUID());
    EXPECT_FALSE(String("(12345678-1234-1234-1234-123456789012}").IsGUID());
    EXPECT_FALSE(String("{12345678-1234-1234_1234-123456789012}").IsGUID());
}

TEST(StringUtil, InPlaceEdits)
{
    struct Case
    {
        const char* input;
        String& (String::*edit)();
        const char* expected;
    };
    const Case cases[] = {
        {"MiXeD \xC4Z", &String::ToLower, "mixed \xC4z"},
        {"MiXeD \xE4z", &String::ToUpper, "MIXED \xE4Z"},
        {" \thello \r\n", &String::Trim, "hello"},
        {"  ", &String::Trim, ""},
        {"", &String::Trim, ""},
        {"in side", &String::Trim, "in side"},
        {"line\r\n\n", &String::TrimTrailingNewlines, "line"},
        {"\nline ", &String::TrimTrailingNewlines, "\nline "},
        {" a b  c ", &String::RemoveSpaces, "abc"},
        {"a b  c", &String::SpacesToUnderscores, "a_b__c"},
        {"a:\"b<c>d e*f?g", &String::RemoveColonsAndQuotes, "abcdefg"},
        {"a\\b\\c/d", &String::ReplaceBackslashes, "a/b/c/d"},
        {"a/b\\c/d", &String::SlashesToBackslashes, "a\\b\\c\\d"},
        {"x.tga", &String::RemoveExtension, "x"},
        {"a/b.c/d", &String::RemoveExtension, "a/b"},
        {"noext", &String::RemoveExtension, "noext"},
    };
    for (const Case& c : cases)
    {
        String s(c.input);
        String& r = (s.*c.edit)();
        EXPECT_EQ(&r, &s);
        EXPECT_STREQ(s.c_str(), c.expected) << c.input;
    }
    String s("a-b_c-d");
    s.RemoveAnyOf("-_");
    EXPECT_STREQ(s.c_str(), "abcd");
}

TEST(StringUtil, ReplaceAllDoesNotRescanInsertedText)
{
    struct Case
    {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa"}, {"abcabc", "bc", "", "aa"},      {"abc", "x", "y", "abc"},
        {"abc", "abc", "abc", "abc"}, {"a.b.c", ".", "::", "a::b::c"}, {"abc", "", "x", "abc"},
    };
    for (const Case& c : cases)
    {
        String s(c.text);
        EXPECT_TRUE(s.ReplaceAll(String(c.from), String(c.to)));
        EXPECT_STREQ(s.c_str(), c.expected) << c.text << " " << c.from << " " << c.to;
    }
}

TEST(StringUtil, RemoveDelimitedCollapsesSpaces)
{
    struct Case
    {
        const char* text;
        const char* open;
        const char* close;
        bool collapse;
        const char* expected;
    };
    const Case cases[] = {
        {"Hello [x] world", "[", "]", true, "Hello world"},
        {"End. [x] Next", "[", "]", true, "End.  Next"},
        {"Hello [x] world", "[", "]", false, "Hello  world"},
        {"a {b} c {d} e", "{", "}", true, "a c e"},
        {"[x]start", "[", "]", true, "start"},
        {"unclosed [x", "[", "]", true, "unclosed [x"},
        {"a <<b>> c", "<<", ">>", true, "a c"},
        {"] back [", "[", "]", true, "] back ["},
    };
    for (const Case& c : cases)
    {
        String s(c.text);
        s.RemoveDelimited(c.open, c.close, c.collapse);
        EXPECT_STREQ(s.c_str(), c.expected) << c.text;
    }
}

TEST(StringUtil, PathParts)
{
    struct Case
    {
        const char* path;
        const char* fileName;
        const char* baseName;
        const char* directory;
        const char* parent;
        const char* extension;
    };
    const Case cases[] = {
        {"bundle.pak!folder/file.txt", "folder/file.txt", "folder/file", "bundle.pak!folder/", "folder", "txt"},
        {"a\\b/c.txt", "b/c.txt", "b/c", "a\\", "a", "txt"},
        {"c.txt", "c.txt", "c", "", "c.txt", "txt"},
        {"a/b/c.txt", "c.txt", "c", "a/b/", "b", "txt"},
        {"a.b.c", "a.b.c", "a.b", "", "a.b.c", "c"},
        {"a/b.c/d", "d", "d", "a/b.c/", "b.c", "c/d"},
        {"dir/", "", "", "dir/", "dir", ""},
    };
    for (const Case& c : cases)
    {
        const String p(c.path);
        EXPECT_STREQ(p.FileName().c_str(), c.fileName) << c.path;
        EXPECT_STREQ(p.BaseName().c_str(), c.baseName) << c.path;
        EXPECT_STREQ(p.Directory().c_str(), c.directory) << c.path;
        EXPECT_STREQ(p.ParentDirectoryName().c_str(), c.parent) << c.path;
        EXPECT_STREQ(p.Extension().c_str(), c.extension) << c.path;
    }
}

TEST(StringUtil, SetExtension)
{
    struct Case
    {
        const char* path;
        const char* ext;
        const char* expected;
    };
    const Case cases[] = {
        {"x.tga", ".png", "x.png"},
        {"x", "png", "x.png"},
        {"a/b.c/d", "png", "a/b.png"},
        {"x.", "png", "x.png"},
        {"x.tga", "", "x."},
        {"", "png", ".png"},
        {"long_name_without_extension", "extension", "long_name_without_extension.extension"},
    };
    for (const Case& c : cases)
    {
        String s(c.path);
        EXPECT_TRUE(s.SetExtension(c.ext));
        EXPECT_STREQ(s.c_str(), c.expected) << c.path << " " << c.ext;
    }
}

TEST(StringUtil, FormatUsesScratchAndFallsBack)
{
    // Whatever the calling thread has (the main thread has a scratch buffer), the text is whole.
    EXPECT_STREQ(String::Format("%d-%s-%.2f", 42, "x", 1.5).c_str(), "42-x-1.50");
    const std::string longText(5000, 'L');
    EXPECT_EQ(String::Format("[%s]", longText.c_str()).length(), 5002u);
    EXPECT_TRUE(String::Format("%s", "").empty());
    EXPECT_TRUE(String::Format(nullptr).empty());
}

TEST(StringUtil, FormatDoesNotTouchAScratchAreaSomeoneHolds)
{
    ThreadTempCreate(4096);
    char* area = static_cast<char*>(ThreadTempLock());
    if (!area)
        GTEST_SKIP() << "no scratch buffer on this thread";
    std::memset(area, '#', 64);
    const String s = String::Format("value %d", 7);
    EXPECT_STREQ(s.c_str(), "value 7");
    EXPECT_EQ(std::string(area, 64), std::string(64, '#')); // the holder's bytes are intact
    EXPECT_TRUE(ThreadTempIsLocked());                      // and it still holds the area
    ThreadTempUnlock();
}

TEST(StringUtil, FormatLeavesScratchUnlockedAndMarkUnchanged)
{
    ThreadTempCreate(4096);
    const uint32_t mark = ThreadTempGetMark();
    EXPECT_STREQ(String::Format("%s", "abc").c_str(), "abc");
    EXPECT_FALSE(ThreadTempIsLocked());
    EXPECT_EQ(ThreadTempGetMark(), mark);
}

TEST(StringUtil, FormatOnAThreadWithoutContext)
{
    String result;
    std::thread worker([&] { result = String::Format("%s/%d", "ext", 3); });
    worker.join();
    EXPECT_STREQ(result.c_str(), "ext/3");
}

TEST(StringUtil, ToHexAndRadix)
{
    const unsigned char bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    EXPECT_STREQ(String::ToHex(bytes, sizeof bytes).c_str(), "000fa0ff");
    EXPECT_TRUE(String::ToHex(bytes, 0).empty());
    EXPECT_TRUE(String::ToHex(nullptr, 3).empty());
    // Into a buffer: the same digits, and nothing written past them.
    char buffer[] = "##########";
    WriteHexDigits(bytes, sizeof bytes, buffer + 1);
    EXPECT_STREQ(buffer, "#000fa0ff#");

    struct Case
    {
        uint64_t value;
        uint32_t radix;
        const char* expected;
    };
    const Case cases[] = {
        {0, 10, "0"},
        {18446744073709551615ull, 10, "18446744073709551615"},
        {255, 16, "ff"},
        {5, 2, "101"},
        {35, 36, "z"},
        {18446744073709551615ull, 2, "1111111111111111111111111111111111111111111111111111111111111111"},
    };
    for (const Case& c : cases)
    {
        String out("old");
        EXPECT_TRUE(String::FromUInt64Radix(out, c.value, c.radix));
        EXPECT_STREQ(out.c_str(), c.expected);
    }
    String out("old");
    EXPECT_FALSE(String::FromUInt64Radix(out, 5, 1));
    EXPECT_FALSE(String::FromUInt64Radix(out, 5, 37));
    EXPECT_STREQ(out.c_str(), "old");
}

TEST(StringUtil, MatchesWildcard)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        int mode;
        bool expected;
    };
    const Case cases[] = {
        {"*", "", 0, true},
        {"", "", 0, true},
        {"", "a", 0, false},
        {"a*c", "abbbc", 0, true},
        {"a*c", "abbbcd", 0, false},
        {"A?C", "abc", 0, true},
        {"a?c", "a.c", 0, false},
        {"a**b", "axxb", 0, true},
        {"*.txt", "file.TXT", 0, true},
        {"*.txt", "file.txt.bak", 0, false},
        {"a*b*c", "aXbYbZc", 0, true},
        {"hand", "Hand_L", 0, false},
        {"hand", "the_Hand_L", 1, true},
        {"h?nd", "the_Hand_L", 1, true},
        {"foot", "the_Hand_L", 1, false},
        {"hand_l", "the_Hand_L", 2, true},
        {"hand", "the_Hand_L", 2, false},
        {"hand", "Hand", 3, true},
        {"\xE4", "\xC4", 0, false},
        {"?", "", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(String::MatchesWildcard(c.pattern, c.text, nullptr, c.mode), c.expected)
            << c.pattern << " / " << c.text << " mode " << c.mode;

    // The end pointer ends the pattern as its zero byte would.
    const char pattern[] = "ab*;rest";
    EXPECT_TRUE(String::MatchesWildcard(pattern, "abzzz", pattern + 3, 0));
    EXPECT_TRUE(String::MatchesWildcard(pattern, "ab", pattern + 2, 0));
    EXPECT_FALSE(String::MatchesWildcard(pattern, "abz", pattern + 2, 0));
    EXPECT_TRUE(String::MatchesWildcard(pattern, "zabz", pattern + 2, 1));
    EXPECT_FALSE(String::MatchesWildcard(pattern, "zabz", pattern + 2, 2));
    EXPECT_TRUE(String("*.PNG").MatchesWildcardOf("x.png"));
    EXPECT_FALSE(String("*.PNG").MatchesWildcardOf("x.tga"));
}

TEST(StringUtil, MatchesOptionList)
{
    struct Case
    {
        const char* name;
        const char* list;
        int mode;
        bool expected;
        bool excluded;
    };
    const Case cases[] = {
        {"Hand_L", "Hand*;-Hand_L", 0, false, true},
        {"Hand_L", "Hand*", 0, true, false},
        {"Hand_L", "", 0, true, false},
        {"Hand_R", "Hand*;-Hand_L", 0, true, false},
        {"Foot", "Hand*;-Hand_L", 0, false, false},
        {"Foot", "Hand*;", 0, false, false},
        {"Foot", "-", 0, false, false},
        {"", ";x", 0, true, false},
        {"y", ";x", 0, false, false},
        {"Hand_L", "-Hand_L;Hand*", 0, false, true},
        {"Hand_L", "rig/Hand*", 3, true, false},
        {"Hand_L", "rig/Hand*", 0, false, false},
        {"Hand_L", "*;-rig/hand_l", 3, false, true},
    };
    for (const Case& c : cases)
    {
        bool excluded = !c.excluded;
        EXPECT_EQ(MatchesOptionList(c.name, c.list, c.mode, &excluded), c.expected) << c.name << " " << c.list;
        EXPECT_EQ(excluded, c.excluded) << c.name << " " << c.list;
        EXPECT_EQ(String(c.name).MatchesOptionList(c.list, c.mode, nullptr), c.expected);
    }
}

TEST(StringUtil, BoundedCTextFunctions)
{
    char buffer[4];
    EXPECT_EQ(BoundedText::snprintf(buffer, sizeof buffer, "%s", "abcdef"), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(BoundedText::snprintf(buffer, sizeof buffer, "%d", 12), 2);
    EXPECT_STREQ(buffer, "12");
    EXPECT_EQ(BoundedText::snprintf(buffer, sizeof buffer, "%s", "abc"), 3);
    EXPECT_STREQ(buffer, "abc");
    char one[1] = {'x'};
    EXPECT_EQ(BoundedText::snprintf(one, 1, "%s", "abc"), 0);
    EXPECT_EQ(one[0], '\0');

    char copy[5];
    EXPECT_EQ(StrCopyBounded(copy, "abcdefgh", sizeof copy), 4u);
    EXPECT_STREQ(copy, "abcd");
    EXPECT_EQ(StrCopyBounded(copy, "ab", sizeof copy), 2u);
    EXPECT_STREQ(copy, "ab");
    EXPECT_EQ(StrCopyBounded(copy, nullptr, sizeof copy), 0u);
    EXPECT_STREQ(copy, "");

    EXPECT_EQ(StrToInt("123", 10), 123);
    EXPECT_EQ(StrToInt("-0x1f", 16), -31);
    EXPECT_EQ(StrToInt("  42abc", 10), 42);
    EXPECT_EQ(StrToInt("ff", 16), 255);
    EXPECT_EQ(StrToInt("99999999999", 10), INT32_MAX);
    EXPECT_EQ(StrToInt("-99999999999", 10), INT32_MIN);
    EXPECT_EQ(StrToInt(nullptr, 10), 0);
}
