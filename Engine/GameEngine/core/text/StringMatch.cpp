// Wildcard matching and option lists.

#include "core/text/String.h"

#include <cstdint>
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

// One pattern byte against one text byte: '?' takes any byte but '.', letters match in either case.
bool PatternByteMatches(char p, char t)
{
    return p == '?' ? t != '.' : SameByteNoCase(p, t);
}

// Greedy matcher that lets the last '*' swallow one more byte on each mismatch. It needs no
// per-segment state, so it serves patterns whose '*'-free runs are too long for the bit masks;
// it costs up to pattern x text steps.
bool MatchGreedy(const char* pattern, const char* end, const char* text, bool floatingStart, bool openEnd)
{
    const char* p = pattern;
    const char* t = text;
    const char* resumePattern = floatingStart ? pattern : nullptr; // after the last '*'
    const char* resumeText = text;                                 // where that '*' run started

    for (;;)
    {
        if (p < end)
        {
            if (*p == '*')
            {
                while (p < end && *p == '*')
                    ++p;
                if (p == end)
                    return true; // a trailing '*' matches the rest
                resumePattern = p;
                resumeText = t;
                continue;
            }
            if (*t != '\0' && PatternByteMatches(*p, *t))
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

// Longest '*'-free run the bit-parallel search handles: one bit of a 64-bit state per byte.
constexpr size_t kMaxMaskedSegment = 64;

// Whether the '*'-free run [segment, segment + length) matches the text at `at` (which holds at
// least `length` bytes).
bool SegmentMatchesAt(const char* segment, size_t length, const char* at)
{
    for (size_t i = 0; i < length; ++i)
        if (!PatternByteMatches(segment[i], at[i]))
            return false;
    return true;
}

// Per-byte masks of the run being searched: bit i set when the run's byte i is that byte (in
// either case). Kept zero between searches, so a search sets and clears only the entries of its
// run's bytes instead of filling the whole table.
thread_local uint64_t tByteMasks[256];

void SetRunMasks(const char* segment, size_t length, bool set)
{
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(segment[i]);
        if (c == '?')
            continue;
        const unsigned char upper = kUpper.map[c];
        const unsigned char lower =
            (upper >= 'A' && upper <= 'Z') ? static_cast<unsigned char>(upper + ('a' - 'A')) : upper;
        const uint64_t bit = set ? uint64_t{1} << i : 0;
        tByteMasks[upper] = set ? tByteMasks[upper] | bit : 0;
        tByteMasks[lower] = set ? tByteMasks[lower] | bit : 0;
    }
}

// Leftmost occurrence of a '*'-free run of 1 to 64 bytes in [text, textEnd), by shift-and: bit i of
// the state is set when the run's first i + 1 bytes match the text ending at the current byte.
// Returns the start of the occurrence, or null.
const char* FindSegment(const char* segment, size_t length, const char* text, const char* textEnd)
{
    uint64_t anyButDot = 0; // the '?' positions
    for (size_t i = 0; i < length; ++i)
        if (segment[i] == '?')
            anyButDot |= uint64_t{1} << i;
    SetRunMasks(segment, length, true);

    const uint64_t full = uint64_t{1} << (length - 1);
    uint64_t state = 0;
    const char* found = nullptr;
    for (const char* t = text; t < textEnd; ++t)
    {
        const unsigned char c = static_cast<unsigned char>(*t);
        const uint64_t mask = tByteMasks[c] | (c != '.' ? anyButDot : 0);
        state = ((state << 1) | 1) & mask;
        if (state & full)
        {
            found = t + 1 - length;
            break;
        }
    }
    SetRunMasks(segment, length, false);
    return found;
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

    // The pattern is '*'-free runs separated by '*' runs. Taking each inner run at its leftmost
    // occurrence after the previous one is never worse than any later choice, so one pass over the
    // text decides. The first run is anchored at the start unless the start floats, the last at the
    // end unless the end is open.
    const char* firstStar = static_cast<const char*>(std::memchr(pattern, '*', static_cast<size_t>(end - pattern)));
    const char* lastStar = firstStar;
    for (const char* p = pattern; p < end; ++p)
    {
        if (*p != '*')
        {
            const char* runEnd = p;
            while (runEnd < end && *runEnd != '*')
                ++runEnd;
            // Only runs that float are searched with the masks; anchored ones are compared in place.
            const bool anchored = (p == pattern && !floatingStart) || (runEnd == end && !openEnd);
            if (!anchored && static_cast<size_t>(runEnd - p) > kMaxMaskedSegment)
                return MatchGreedy(pattern, end, text, floatingStart, openEnd);
            p = runEnd - 1;
        }
        else
        {
            lastStar = p;
        }
    }

    const size_t textLength = std::strlen(text);
    const char* textEnd = text + textLength;

    if (!firstStar && !floatingStart && !openEnd)
    {
        const size_t length = static_cast<size_t>(end - pattern);
        return length == textLength && SegmentMatchesAt(pattern, length, text);
    }

    // The anchored head: the bytes before the first '*' when the start is fixed.
    const char* t = text;
    const char* p = pattern;
    if (!floatingStart)
    {
        const size_t length = static_cast<size_t>(firstStar - pattern);
        if (length > textLength || !SegmentMatchesAt(pattern, length, text))
            return false;
        t += length;
        p = firstStar;
    }

    // The anchored tail: the bytes after the last '*' when the end is fixed ([tail, end)).
    const char* tail = end;
    if (!openEnd)
        tail = firstStar ? lastStar + 1 : pattern;

    // Every run in [p, tail) floats: take each at its leftmost place.
    while (p < tail)
    {
        if (*p == '*')
        {
            ++p;
            continue;
        }
        const char* runEnd = p;
        while (runEnd < tail && *runEnd != '*')
            ++runEnd;
        const size_t length = static_cast<size_t>(runEnd - p);
        const char* found = FindSegment(p, length, t, textEnd);
        if (!found)
            return false;
        t = found + length;
        p = runEnd;
    }

    if (openEnd)
        return true;
    const size_t length = static_cast<size_t>(end - tail);
    return static_cast<size_t>(textEnd - t) >= length && SegmentMatchesAt(tail, length, textEnd - length);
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
            break; // a trailing ';' or a lone '-' ends the list

        if (mode == 3)
            if (const void* slash = std::memchr(start, '/', static_cast<size_t>(segmentEnd - start)))
                start = static_cast<const char*>(slash) + 1;

        if (!matched || exclusion)
        {
            const bool hit =
                (start == segmentEnd) ? (*name == '\0') : String::MatchesWildcard(start, name, segmentEnd, mode);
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
