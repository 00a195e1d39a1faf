// Wildcard matching and option lists.

#include "core/text/String.h"

#include <cstring>

namespace
{
struct UpperTable
{
    unsigned char map[256];
};

constexpr UpperTable MakeUpperTable()
{
    UpperTable table{};
    for (unsigned i = 0; i < 256; ++i)
        table.map[i] = static_cast<unsigned char>((i >= 'a' && i <= 'z') ? i - ('a' - 'A') : i);
    return table;
}

// Constant-initialised, so matching works from static constructors too.
constexpr UpperTable kUpper = MakeUpperTable();

bool SameByteNoCase(char a, char b)
{
    return kUpper.map[static_cast<unsigned char>(a)] == kUpper.map[static_cast<unsigned char>(b)];
}
} // namespace

bool String::MatchesWildcard(const char* pattern, const char* text, const char* patternEnd, int mode)
{
    if (!pattern)
        pattern = "";
    if (!text)
        text = "";
    const char* end = patternEnd ? patternEnd : pattern + std::strlen(pattern);
    // A zero byte before the given end also ends the pattern.
    if (patternEnd)
        if (const void* zero = std::memchr(pattern, 0, static_cast<size_t>(patternEnd - pattern)))
            end = static_cast<const char*>(zero);

    // Modes 1 and 2 behave as if the pattern began with '*'; mode 1 also as if it ended with one.
    const bool floatingStart = (mode == 1 || mode == 2);
    const bool openEnd = (mode == 1);

    const char* p = pattern;
    const char* t = text;
    const char* resumePattern = floatingStart ? pattern : nullptr;  // after the last '*'
    const char* resumeText = text;                                  // where that '*' run started

    for (;;)
    {
        if (p < end)
        {
            if (*p == '*')
            {
                while (p < end && *p == '*')
                    ++p;
                if (p == end)
                    return true;  // a trailing '*' matches the rest
                resumePattern = p;
                resumeText = t;
                continue;
            }
            if (*t != '\0' && (*p == '?' ? *t != '.' : SameByteNoCase(*p, *t)))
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

        // Mismatch: let the last '*' swallow one more byte, or fail when there is none.
        if (!resumePattern || *resumeText == '\0')
            return false;
        ++resumeText;
        t = resumeText;
        p = resumePattern;
    }
}

bool String::MatchesWildcardOf(const char* text) const
{
    return MatchesWildcard(c_str(), text, c_str() + length(), 0);
}

bool String::MatchesOptionList(const char* list, int mode, bool* excluded) const
{
    return ::MatchesOptionList(c_str(), list, mode, excluded);
}

bool MatchesOptionList(const char* name, const char* list, int mode, bool* excluded)
{
    if (excluded)
        *excluded = false;
    if (!name)
        name = "";
    if (!list || *list == '\0')
        return true;

    bool matched = false;
    const char* segment = list;
    for (;;)
    {
        const char* segmentEnd = std::strchr(segment, ';');
        const bool last = (segmentEnd == nullptr);
        if (last)
            segmentEnd = segment + std::strlen(segment);

        const char* start = segment;
        const bool exclusion = (start < segmentEnd && *start == '-');
        if (exclusion)
            ++start;

        if (start == segmentEnd && last)
            break;  // a trailing ';' or a lone '-' ends the list

        if (mode == 3)
            if (const void* slash = std::memchr(start, '/', static_cast<size_t>(segmentEnd - start)))
                start = static_cast<const char*>(slash) + 1;

        if (!matched || exclusion)
        {
            const bool hit = (start == segmentEnd) ? (*name == '\0')
                                                   : String::MatchesWildcard(start, name, segmentEnd, mode);
            if (hit)
            {
                if (exclusion)
                {
                    if (excluded)
                        *excluded = true;
                    return false;
                }
                matched = true;
            }
        }

        if (last)
            break;
        segment = segmentEnd + 1;
    }
    return matched;
}
