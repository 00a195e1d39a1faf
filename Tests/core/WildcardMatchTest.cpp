// Wildcard matching against a plain reference: the greedy last-star backtracking matcher, which is
// simple enough to trust and slow only in its worst case.

#include "core/text/String.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
bool RefByte(char p, char t)
{
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    return p == '?' ? t != '.' : upper(p) == upper(t);
}

// '*' any run, '?' any byte but '.', letters in either ASCII case; modes 1 and 2 float the start,
// mode 1 also opens the end.
bool ReferenceMatch(const char* pattern, const char* end, const char* text, int mode)
{
    if (const void* zero = std::memchr(pattern, 0, static_cast<size_t>(end - pattern)))
        end = static_cast<const char*>(zero);
    const bool floatingStart = (mode == 1 || mode == 2);
    const bool openEnd = (mode == 1);
    const char* p = pattern;
    const char* t = text;
    const char* resumePattern = floatingStart ? pattern : nullptr;
    const char* resumeText = text;
    for (;;)
    {
        if (p < end)
        {
            if (*p == '*')
            {
                while (p < end && *p == '*')
                    ++p;
                if (p == end)
                    return true;
                resumePattern = p;
                resumeText = t;
                continue;
            }
            if (*t != '\0' && RefByte(*p, *t))
            {
                ++p;
                ++t;
                continue;
            }
        }
        else if (*t == '\0' || openEnd)
        {
            return true;
        }
        if (!resumePattern || *resumeText == '\0')
            return false;
        ++resumeText;
        t = resumeText;
        p = resumePattern;
    }
}

struct XorShift
{
    uint32_t x = 2463534242u;
    uint32_t Next()
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    uint32_t Below(uint32_t n) { return Next() % n; }
};

std::string RandomText(XorShift& rng, const char* alphabet, size_t maxLength)
{
    const size_t count = std::strlen(alphabet);
    std::string s(rng.Below(static_cast<uint32_t>(maxLength + 1)), ' ');
    for (char& c : s)
        c = alphabet[rng.Below(static_cast<uint32_t>(count))];
    return s;
}

void ExpectSameAsReference(const std::string& pattern, const std::string& text, size_t patternLength, int mode)
{
    const char* end = pattern.c_str() + patternLength;
    ASSERT_EQ(String::MatchesWildcard(pattern.c_str(), text.c_str(), end, mode),
              ReferenceMatch(pattern.c_str(), end, text.c_str(), mode))
        << "pattern '" << pattern.substr(0, patternLength) << "' text '" << text << "' mode " << mode;
}
} // namespace

TEST(WildcardMatch, AgreesWithReferenceOnRandomShortPatterns)
{
    XorShift rng;
    size_t matches = 0;
    for (int i = 0; i < 60000; ++i)
    {
        const std::string pattern = RandomText(rng, "aAbB.?**", 10);
        const std::string text = RandomText(rng, "aAbBc.", 14);
        const int mode = static_cast<int>(rng.Below(4));
        // Sometimes an end pointer inside the pattern.
        const size_t length = rng.Below(4) == 0 ? rng.Below(static_cast<uint32_t>(pattern.size() + 1)) : pattern.size();
        ExpectSameAsReference(pattern, text, length, mode);
        matches += ReferenceMatch(pattern.c_str(), pattern.c_str() + length, text.c_str(), mode);
    }
    // The alphabets are small enough that both answers occur often.
    EXPECT_GT(matches, 5000u);
    EXPECT_LT(matches, 55000u);
}

TEST(WildcardMatch, AgreesWithReferenceAroundTheLongestMaskedRun)
{
    // Runs of 63 to 66 bytes straddle the longest run the bit masks take; texts made from the
    // pattern itself, with a few bytes changed, make matches likely.
    XorShift rng;
    for (int i = 0; i < 3000; ++i)
    {
        const size_t runLength = 63 + rng.Below(4);
        std::string run(runLength, ' ');
        for (char& c : run)
            c = "ab?"[rng.Below(3)];
        std::string pattern;
        switch (rng.Below(3))
        {
        case 0: pattern = "*" + run + "*"; break;
        case 1: pattern = "a*" + run; break;
        default: pattern = run + "*" + run.substr(0, 5) + "*"; break;
        }
        std::string text = RandomText(rng, "ab", 8);
        for (char c : pattern)
            text.push_back(c == '*' ? "ab."[rng.Below(3)] : c == '?' ? "ABb"[rng.Below(3)] : c);
        for (int k = static_cast<int>(rng.Below(3)); k > 0; --k)
            text[rng.Below(static_cast<uint32_t>(text.size()))] = "aB."[rng.Below(3)];
        ExpectSameAsReference(pattern, text, pattern.size(), static_cast<int>(rng.Below(4)));
    }
}

TEST(WildcardMatch, ManyStarsOverLongRepetitiveText)
{
    // "*a*a*...*a*b" against a run of 'a': the case where backtracking costs pattern x text.
    std::string pattern;
    for (int i = 0; i < 40; ++i)
        pattern += "*a";
    pattern += "*b";
    const std::string as(20000, 'a');
    struct Case
    {
        std::string text;
        int mode;
    };
    const Case cases[] = {
        {as, 0},
        {as + "b", 0},
        {as + "B", 2},
        {as + "bx", 0},
        {as + "bx", 1},
        {"b" + as, 2},
        {std::string(39, 'a') + "b", 0},
        {std::string(40, 'a') + "b", 0},
    };
    for (const Case& c : cases)
        ExpectSameAsReference(pattern, c.text, pattern.size(), c.mode);
    EXPECT_FALSE(String::MatchesWildcard(pattern.c_str(), as.c_str(), nullptr, 0));
    EXPECT_TRUE(String::MatchesWildcard(pattern.c_str(), (as + "b").c_str(), nullptr, 0));
}
