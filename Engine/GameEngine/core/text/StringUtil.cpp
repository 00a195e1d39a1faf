// Case-insensitive comparison, search and in-place editing of String.

#include "core/text/String.h"

#include "core/text/SameText.h"

#include <cstring>

namespace
{
inline unsigned char LowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

inline unsigned char UpperAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

// Each byte of the word with 'A'..'Z' lowered; every other byte, high ones included, unchanged.
inline uint64_t LowerAsciiWord(uint64_t word)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = kOnes * 0x80;
    const uint64_t low7 = word & ~kHigh;
    // A byte's top bit ends set in aboveA when its low seven bits are at least 'A', in aboveZ when
    // above 'Z'; neither sum carries into the next byte.
    const uint64_t aboveA = low7 + kOnes * (0x80 - 'A');
    const uint64_t aboveZ = low7 + kOnes * (0x80 - 'Z' - 1);
    const uint64_t upper = (aboveA & ~aboveZ) & ~word & kHigh;
    return word | (upper >> 2);
}

// Eight bytes at a time (the last word overlapping the one before it, so no read passes either
// text), the short rest byte by byte; names compared here are mostly longer than a word.
bool EqualNoCase(const char* a, const char* b, size_t count)
{
    using SameTextDetail::LoadWord;
    if (count >= sizeof(uint64_t))
    {
        for (size_t i = 0; i + sizeof(uint64_t) < count; i += sizeof(uint64_t))
            if (LowerAsciiWord(LoadWord<uint64_t>(a + i)) != LowerAsciiWord(LoadWord<uint64_t>(b + i)))
                return false;
        const size_t last = count - sizeof(uint64_t);
        return LowerAsciiWord(LoadWord<uint64_t>(a + last)) == LowerAsciiWord(LoadWord<uint64_t>(b + last));
    }
    for (size_t i = 0; i < count; ++i)
        if (LowerAscii(static_cast<unsigned char>(a[i])) != LowerAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool IsTrimByte(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

bool String::EqualsNoCase(const String& other) const
{
    return length() == other.length() && EqualNoCase(c_str(), other.c_str(), length());
}

bool String::StartsWith(const String& other) const
{
    // "The first occurrence is at 0" is the same as "the text begins with it".
    return other.length() <= length() && std::memcmp(c_str(), other.c_str(), other.length()) == 0;
}

bool String::EndsWith(const String& other) const
{
    if (empty())
        return false;
    // The last occurrence ends at the end exactly when the text ends with it.
    return other.length() <= length() &&
           std::memcmp(c_str() + length() - other.length(), other.c_str(), other.length()) == 0;
}

bool String::Contains(const String& other) const
{
    return find(other) != npos;
}

bool String::ContainsNoCase(const String& other) const
{
    if (empty() || other.length() > length())
        return false;
    const char* d = c_str();
    for (size_t i = 0; i + other.length() <= length(); ++i)
        if (EqualNoCase(d + i, other.c_str(), other.length()))
            return true;
    return false;
}

bool String::IsGUID() const
{
    const char* d = c_str();
    return length() == 38 && d[0] == '{' && d[37] == '}' && d[9] == '-' && d[14] == '-' && d[19] == '-' && d[24] == '-';
}

String& String::ToLower()
{
    char* d = data();
    for (size_t i = 0; i < length(); ++i)
        d[i] = static_cast<char>(LowerAscii(static_cast<unsigned char>(d[i])));
    return *this;
}

String& String::ToUpper()
{
    char* d = data();
    for (size_t i = 0; i < length(); ++i)
        d[i] = static_cast<char>(UpperAscii(static_cast<unsigned char>(d[i])));
    return *this;
}

String& String::Trim()
{
    const char* d = c_str();
    size_t first = 0;
    size_t last = length();
    while (first < last && IsTrimByte(d[first]))
        ++first;
    while (last > first && IsTrimByte(d[last - 1]))
        --last;
    erase(last);
    erase(0, first);
    return *this;
}

String& String::TrimTrailingNewlines()
{
    const char* d = c_str();
    size_t last = length();
    while (last > 0 && (d[last - 1] == '\n' || d[last - 1] == '\r'))
        --last;
    erase(last);
    return *this;
}

String& String::RemoveAnyOf(const char* set)
{
    if (!set || !*set)
        return *this;
    bool remove[256] = {};
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(set); *p; ++p)
        remove[*p] = true;
    char* d = data();
    size_t kept = 0;
    for (size_t i = 0; i < length(); ++i)
        if (!remove[static_cast<unsigned char>(d[i])])
            d[kept++] = d[i];
    erase(kept);
    return *this;
}

String& String::RemoveSpaces()
{
    return RemoveAnyOf(" ");
}

String& String::RemoveColonsAndQuotes()
{
    return RemoveAnyOf(":\"<> *?");
}

namespace
{
void ReplaceByte(String& s, char from, char to)
{
    char* d = s.data();
    for (size_t i = 0; i < s.length(); ++i)
        if (d[i] == from)
            d[i] = to;
}
} // namespace

String& String::SpacesToUnderscores()
{
    ReplaceByte(*this, ' ', '_');
    return *this;
}

String& String::ReplaceBackslashes()
{
    ReplaceByte(*this, '\\', '/');
    return *this;
}

String& String::SlashesToBackslashes()
{
    ReplaceByte(*this, '/', '\\');
    return *this;
}

bool String::ReplaceAll(const String& from, const String& to)
{
    if (from == to)
        return true;
    // An empty 'from' would match between every pair of bytes forever: nothing to replace.
    if (from.empty())
        return true;
    size_t pos = find(from);
    if (pos == npos)
        return true;
    // Built in a second String so that running out of memory leaves this one untouched.
    String result;
    size_t copied = 0;
    while (pos != npos)
    {
        if (!result.append(c_str() + copied, pos - copied) || !result.append(to))
            return false;
        copied = pos + from.length();
        pos = find(from, copied);
    }
    if (!result.append(c_str() + copied, length() - copied))
        return false;
    swap(result);
    return true;
}

String& String::RemoveDelimited(const char* open, const char* close, bool collapseSpaces)
{
    if (!open || !close || !*open || !*close)
        return *this;
    const size_t closeLength = std::strlen(close);

    // Finds the span from the first 'open' to the last byte of the first 'close' after it.
    auto locate = [&](size_t& d, size_t& e) {
        d = find(open);
        e = npos;
        if (d == npos)
            return;
        e = find(close, d + 1);
        if (e != npos && closeLength > 1)
            e += closeLength - 1;
    };

    size_t d, e;
    locate(d, e);
    while (d != npos && e != npos && d < e)
    {
        if (collapseSpaces)
        {
            const char* s = c_str();
            size_t before = 0;
            while (before < d && s[d - 1 - before] == ' ')
                ++before;
            size_t after = 0;
            while (e + 1 + after < length() && s[e + 1 + after] == ' ')
                ++after;
            const bool afterFullStop = (d >= before + 1) && s[d - before - 1] == '.';
            const long n = static_cast<long>(before + after) - (afterFullStop ? 2 : 1);
            if (n > 0)
            {
                const size_t left = before < static_cast<size_t>(n) ? before : static_cast<size_t>(n);
                const size_t rest = static_cast<size_t>(n) - left;
                const size_t right = after < rest ? after : rest;
                d -= left;
                e += right;
            }
        }
        erase(d, e - d + 1);
        locate(d, e);
    }
    return *this;
}
