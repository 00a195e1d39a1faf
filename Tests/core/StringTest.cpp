// The String type itself: storage, growth, copying, the standard byte-string operations and order.

#include "core/text/String.h"

#include "os/PrivateHeap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace
{
// The next allocation of the general heap fails; the string heap falls back to it for blocks that
// its own region cannot serve, so a block larger than that region fails too.
struct InjectedHeapFailure
{
    explicit InjectedHeapFailure(uint32_t count) { os::PrivateHeapInjectFailures(count); }
    ~InjectedHeapFailure() { os::PrivateHeapInjectFailures(0); }
};

constexpr size_t kBeyondStringRegion = 2u << 20;
} // namespace

TEST(String, DefaultIsEmptyAndInline)
{
    String s;
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.length(), 0u);
    EXPECT_EQ(s.capacity(), 15u);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(sizeof(String), 32u);
    EXPECT_TRUE(String::EmptyString.empty());
}

TEST(String, ConstructsFromTextsAndRanges)
{
    EXPECT_STREQ(String(static_cast<const char*>(nullptr)).c_str(), "");
    EXPECT_STREQ(String("hello").c_str(), "hello");
    const char text[] = "abcdef";
    EXPECT_STREQ(String(text + 1, text + 4).c_str(), "bcd");
    EXPECT_TRUE(String(text + 2, text + 2).empty());
    EXPECT_TRUE(String(text + 4, text + 2).empty());
    String withZero("a\0b", 3);
    EXPECT_EQ(withZero.length(), 3u);
    EXPECT_EQ(withZero[2], 'b');
}

TEST(String, ConstructsFromNumbers)
{
    EXPECT_STREQ(String(int32_t(-12)).c_str(), "-12");
    EXPECT_STREQ(String(int32_t(INT32_MIN)).c_str(), "-2147483648");
    EXPECT_STREQ(String(uint32_t(4000000000u)).c_str(), "4000000000");
    EXPECT_STREQ(String(uint64_t(18446744073709551615ull)).c_str(), "18446744073709551615");
    EXPECT_STREQ(String(1.5f).c_str(), "1.500000");
    EXPECT_STREQ(String(-0.25f).c_str(), "-0.250000");
    EXPECT_EQ(String(3.4028235e38f).length(), 46u);
}

TEST(String, LongTextsMoveToTheHeapAndGrowByHalf)
{
    struct Case
    {
        size_t oldCapacity;
        size_t request;
        size_t expected;
    };
    // n | 15, or old + old / 2 when (n | 15) / 3 is below half the old capacity.
    const Case cases[] = {
        {15, 16, 31}, {15, 100, 111}, {31, 32, 47}, {47, 48, 70}, {111, 112, 166}, {111, 500, 511},
    };
    for (const Case& c : cases)
    {
        String s;
        if (c.oldCapacity > 15)
        {
            ASSERT_TRUE(s.reserve(c.oldCapacity));
        }
        ASSERT_EQ(s.capacity(), c.oldCapacity);
        ASSERT_TRUE(s.append(std::string(c.request, 'x').c_str()));
        EXPECT_EQ(s.capacity(), c.expected) << c.oldCapacity << " -> " << c.request;
        EXPECT_EQ(s.length(), c.request);
        EXPECT_EQ(s.c_str()[c.request], '\0');
    }
}

TEST(String, FifteenBytesStayInline)
{
    String s("123456789012345");
    EXPECT_EQ(s.capacity(), 15u);
    s += "6";
    EXPECT_EQ(s.capacity(), 31u);
    EXPECT_STREQ(s.c_str(), "1234567890123456");
}

// A copy of a short text stays inline whatever the source's storage, terminated, with the bytes
// past the text left zero; a longer one goes to a block of its own.
TEST(String, CopiesOfShortTextsAreInline)
{
    String shrunk(std::string(40, 's').c_str());
    shrunk.resize(15); // a short text held in a heap block
    const struct
    {
        const char* mWhat;
        String mSource;
        size_t mCapacity;
    } cases[] = {
        {"empty", String(), 15u},
        {"one byte", String("7"), 15u},
        {"embedded zero", String("a\0b", 3), 15u},
        {"fifteen bytes", String("123456789012345"), 15u},
        {"short text in a block", shrunk, 15u},
        {"sixteen bytes", String("1234567890123456"), 16u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        const String copy(c.mSource);
        EXPECT_EQ(copy, c.mSource);
        EXPECT_EQ(copy.length(), c.mSource.length());
        EXPECT_GE(copy.capacity(), c.mCapacity);
        EXPECT_EQ(copy.capacity() == 15u, c.mCapacity == 15u);
        EXPECT_EQ(copy.c_str()[copy.length()], '\0');
        EXPECT_EQ(std::memcmp(copy.c_str(), c.mSource.c_str(), copy.length()), 0);
    }
    String grown(String("12345"));
    grown += "678901234567890"; // leaves the inline bytes for a block
    EXPECT_STREQ(grown.c_str(), "12345678901234567890");
}

TEST(String, CopyAndMoveKeepValues)
{
    const String longText(std::string(100, 'q').c_str());
    String copy(longText);
    EXPECT_EQ(copy, longText);
    EXPECT_NE(copy.c_str(), longText.c_str());

    String moved(std::move(copy));
    EXPECT_EQ(moved, longText);
    EXPECT_TRUE(copy.empty()); // NOLINT: a moved-from String is empty and usable
    copy = "reuse";
    EXPECT_STREQ(copy.c_str(), "reuse");

    String target("short");
    target = std::move(moved);
    EXPECT_EQ(target, longText);
    const String& same = target;
    target = same; // self-assignment keeps the value
    EXPECT_EQ(target, longText);
    target = static_cast<const char*>(nullptr);
    EXPECT_TRUE(target.empty());

    String a("first"), b(std::string(40, 'b').c_str());
    a.swap(b);
    EXPECT_EQ(a.length(), 40u);
    EXPECT_STREQ(b.c_str(), "first");
}

TEST(String, CopiesAndMovesKeepExactlyTheText)
{
    // A shortened inline text keeps stale bytes after its terminator; a copy still ends at the
    // length and grows from there.
    String shortened("abcdefgh");
    ASSERT_TRUE(shortened.erase(3));
    String copy(shortened);
    EXPECT_EQ(copy.length(), 3u);
    EXPECT_STREQ(copy.c_str(), "abc");
    copy += "X";
    EXPECT_STREQ(copy.c_str(), "abcX");
    EXPECT_STREQ(shortened.c_str(), "abc");

    // A moved heap text leaves its source empty, inline and usable; both then go away once.
    String longText(std::string(40, 'm').c_str());
    String taken(std::move(longText));
    EXPECT_EQ(taken.length(), 40u);
    EXPECT_TRUE(longText.empty()); // NOLINT: a moved-from String is empty and usable
    EXPECT_EQ(longText.capacity(), String::kInlineCapacity);
    EXPECT_EQ(longText.c_str()[0], '\0');
    longText += "again";
    EXPECT_STREQ(longText.c_str(), "again");

    // A short text left in a heap block is copied into the inline bytes.
    String kept(std::string(30, 'k').c_str());
    ASSERT_TRUE(kept.erase(2));
    const String small(kept);
    EXPECT_STREQ(small.c_str(), "kk");
    EXPECT_EQ(small.capacity(), String::kInlineCapacity);
}

TEST(String, AppendingOwnBytesIsSafe)
{
    String s("abc");
    ASSERT_TRUE(s.append(s));
    EXPECT_STREQ(s.c_str(), "abcabc");
    ASSERT_TRUE(s.reserve(64));
    ASSERT_TRUE(s.insert(1, s.c_str() + 3, 3)); // in place, source shifts with the tail
    EXPECT_STREQ(s.c_str(), "aabcbcabc");
    String big(std::string(20, 'z').c_str());
    ASSERT_TRUE(big.append(big.c_str(), big.length())); // needs a new block
    EXPECT_EQ(big, String(std::string(40, 'z').c_str()));
}

TEST(String, EditingOperationsFollowByteStringSemantics)
{
    String s("hello world");
    EXPECT_TRUE(s.replace(0, 5, "HELLO", 5));
    EXPECT_STREQ(s.c_str(), "HELLO world");
    EXPECT_TRUE(s.replace(6, String::npos, "there", 5));
    EXPECT_STREQ(s.c_str(), "HELLO there");
    EXPECT_TRUE(s.erase(5, 1));
    EXPECT_STREQ(s.c_str(), "HELLOthere");
    EXPECT_TRUE(s.insert(5, ", ", 2));
    EXPECT_STREQ(s.c_str(), "HELLO, there");
    EXPECT_TRUE(s.insert(s.length(), "!", 1));
    EXPECT_TRUE(s.erase(0, 7));
    EXPECT_STREQ(s.c_str(), "there!");
    EXPECT_EQ(s.substr(1, 3), String("her"));
    EXPECT_EQ(s.substr(2), String("ere!"));
    EXPECT_TRUE(s.resize(3));
    EXPECT_STREQ(s.c_str(), "the");
    EXPECT_TRUE(s.resize(5, '-'));
    EXPECT_STREQ(s.c_str(), "the--");
    s.clear();
    EXPECT_TRUE(s.empty());
}

TEST(String, PositionsBeyondTheLengthFailWithoutChange)
{
    String s("abc");
    EXPECT_FALSE(s.erase(4));
    EXPECT_FALSE(s.insert(4, "x", 1));
    EXPECT_FALSE(s.replace(4, 1, "x", 1));
    EXPECT_STREQ(s.c_str(), "abc");
    EXPECT_TRUE(s.substr(4).empty());
    EXPECT_TRUE(s.substr(3).empty());
    EXPECT_TRUE(s.erase(3)); // the end itself is a valid position
    EXPECT_EQ(s.find("a", 10), String::npos);
    EXPECT_EQ(s.find("", 3), 3u);
    EXPECT_EQ(s.find("", 4), String::npos);
}

TEST(String, TooLongFailsWithoutChange)
{
    String s("keep");
    EXPECT_FALSE(s.reserve(String::kMaxLength + 1));
    EXPECT_FALSE(s.append(String::kMaxLength, 'x'));
    EXPECT_FALSE(s.resize(String::npos));
    EXPECT_STREQ(s.c_str(), "keep");
    EXPECT_EQ(s.capacity(), 15u);
}

TEST(String, GrowthFailureLeavesTheStringValidAndUnchanged)
{
    String s(std::string(40, 'a').c_str()); // also makes sure the string heap exists
    const size_t oldCapacity = s.capacity();
    {
        InjectedHeapFailure failure(1);
        EXPECT_FALSE(s.reserve(kBeyondStringRegion));
    }
    EXPECT_EQ(s.length(), 40u);
    EXPECT_EQ(s.capacity(), oldCapacity);
    EXPECT_EQ(s, String(std::string(40, 'a').c_str()));
    {
        InjectedHeapFailure failure(1);
        EXPECT_FALSE(s.append(kBeyondStringRegion, 'b'));
    }
    EXPECT_EQ(s.length(), 40u);
    {
        const std::string longText(kBeyondStringRegion, 'c'); // made before the failure is armed
        InjectedHeapFailure failure(1);
        s += longText.c_str();
    }
    EXPECT_EQ(s.length(), 40u);
    // Once memory is back, the same growth works.
    EXPECT_TRUE(s.append(kBeyondStringRegion, 'b'));
    EXPECT_EQ(s.length(), 40u + kBeyondStringRegion);
}

TEST(String, FailedCopyLeavesTargetUnchanged)
{
    const String big(std::string(kBeyondStringRegion, 'x').c_str());
    ASSERT_EQ(big.length(), kBeyondStringRegion);
    String target("target");
    {
        InjectedHeapFailure failure(1);
        target = big;
    }
    EXPECT_STREQ(target.c_str(), "target");
    {
        InjectedHeapFailure failure(1);
        String copy(big);
        EXPECT_TRUE(copy.empty());
    }
}

TEST(String, SearchFindsAsStandardStrings)
{
    const String s("abcabcXYZ");
    const std::string ref("abcabcXYZ");
    const char* needles[] = {"abc", "bc", "Z", "q", "", "abcabcXYZ", "abcabcXYZ!"};
    for (const char* n : needles)
        for (size_t pos : {size_t(0), size_t(1), size_t(4), size_t(9), size_t(20), String::npos})
        {
            EXPECT_EQ(s.find(n, pos), ref.find(n, pos)) << n << " " << pos;
            EXPECT_EQ(s.rfind(n, pos), ref.rfind(n, pos)) << n << " " << pos;
        }
    const char* sets[] = {"cb", "XYZ", "q", ""};
    for (const char* set : sets)
        for (size_t pos : {size_t(0), size_t(2), size_t(8), size_t(9), String::npos})
        {
            EXPECT_EQ(s.find_first_of(set, pos), ref.find_first_of(set, pos)) << set << pos;
            EXPECT_EQ(s.find_first_not_of(set, pos), ref.find_first_not_of(set, pos)) << set << pos;
            EXPECT_EQ(s.find_last_of(set, pos), ref.find_last_of(set, pos)) << set << pos;
            EXPECT_EQ(s.find_last_not_of(set, pos), ref.find_last_not_of(set, pos)) << set << pos;
        }
    EXPECT_EQ(s.find('X'), 6u);
    EXPECT_EQ(s.rfind('a'), 3u);
    EXPECT_EQ(String().find_last_of("a"), String::npos);
}

TEST(String, OrderComparesUnsignedBytesThenLength)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"", "", 0},     {"a", "", 1},     {"abc", "abd", -1}, {"ab", "abc", -1},
        {"b", "abc", 1}, {"\x80", "z", 1}, {"A", "a", -1},     {"same", "same", 0},
    };
    for (const Case& c : cases)
    {
        const int r = String(c.a).Compare(String(c.b));
        EXPECT_EQ((r > 0) - (r < 0), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(String(c.a) < String(c.b), c.expected < 0);
        EXPECT_EQ(String(c.a) == String(c.b), c.expected == 0);
    }
    EXPECT_TRUE(String("x") == "x");
    EXPECT_TRUE(String("x") != "y");
    EXPECT_FALSE(String("a\0b", 3) == String("a"));
}

TEST(String, Concatenation)
{
    EXPECT_EQ(String("ab") + String("cd"), String("abcd"));
    EXPECT_EQ(String("ab") + "cd", String("abcd"));
    EXPECT_EQ("ab" + String("cd"), String("abcd"));
    String s("x");
    s += 'y';
    s += String("z");
    EXPECT_STREQ(s.c_str(), "xyz");
}
