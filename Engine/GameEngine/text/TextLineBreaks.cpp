#include "text/TextLineBreaks.h"

#include <algorithm>
#include <iterator>

namespace
{

struct CodeRange
{
    uint32_t mFirst;
    uint32_t mLast;
};

constexpr CodeRange kWordScripts[] = {
    {0x0000, 0x024F}, {0x0370, 0x052F}, {0x0600, 0x06FF}, {0x0750, 0x077F},   {0x08A0, 0x08FF},   {0x1E00, 0x1FFF},
    {0x2019, 0x2019}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}, {0x10E60, 0x10E7F}, {0x1EE00, 0x1EEFF},
};

// Sorted: looked up by binary search.
constexpr uint32_t kNoLineStart[] = {
    0x0021, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x00BB, 0x2010, 0x2013, 0x2014, 0x2015,
    0x2019, 0x201D, 0x2025, 0x2026, 0x203C, 0x2047, 0x2048, 0x2049, 0x3001, 0x3002, 0x3005, 0x3009, 0x300B,
    0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301C, 0x301F, 0x3033, 0x3034, 0x3035, 0x303B, 0x3041,
    0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096, 0x30A0, 0x30A1,
    0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC,
    0x30FD, 0x30FE, 0xFF01, 0xFF09, 0xFF1A, 0xFF1F, 0xFF5D, 0xFF60,
};

constexpr uint32_t kNoLineEnd[] = {
    0x0028, 0x005B, 0x00AB, 0x2014, 0x2015, 0x2018, 0x201C, 0x2025, 0x2026, 0x3008, 0x300A, 0x300C,
    0x300E, 0x3010, 0x3014, 0x3016, 0x3018, 0x301D, 0x3033, 0x3034, 0x3035, 0xFF08, 0xFF5B, 0xFF5F,
};

template <size_t N>
bool Contains(const uint32_t (&table)[N], uint32_t codePoint)
{
    return std::binary_search(std::begin(table), std::end(table), codePoint);
}

bool IsBreakingSpace(uint32_t codePoint)
{
    return codePoint == 9 || codePoint == 10 || codePoint == 13 || codePoint == 32;
}

} // namespace

bool IsWordScriptCharacter(uint32_t codePoint)
{
    for (const CodeRange& range : kWordScripts)
        if (codePoint >= range.mFirst && codePoint <= range.mLast)
            return true;
    return false;
}

bool MayNotBeginLine(uint32_t codePoint)
{
    // The small kana and marks U+31F0..U+31FF are one block.
    return (codePoint >= 0x31F0 && codePoint <= 0x31FF) || Contains(kNoLineStart, codePoint);
}

bool MayNotEndLine(uint32_t codePoint)
{
    return Contains(kNoLineEnd, codePoint);
}

bool CanBreakBetween(uint32_t previous, uint32_t next)
{
    if (IsBreakingSpace(previous) || IsBreakingSpace(next))
        return true;
    // Latin letters and the like: the most common pair, answered first.
    if (previous <= 0x024F && next <= 0x024F)
        return false;
    if (IsWordScriptCharacter(previous) && IsWordScriptCharacter(next))
        return false;
    if (MayNotBeginLine(next))
        return false;
    return !MayNotEndLine(previous);
}
