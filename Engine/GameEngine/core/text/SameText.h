#pragma once

// Equality of two texts of one known length, for the short keys of the lookup caches: compared a
// word at a time, the last word overlapping the one before it, so that no read goes past either
// text.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace SameTextDetail
{
template <class Word>
Word LoadWord(const char* text)
{
    Word word;
    std::memcpy(&word, text, sizeof(word));
    return word;
}
} // namespace SameTextDetail

inline bool SameText(const char* a, const char* b, size_t length)
{
    using SameTextDetail::LoadWord;
    if (length >= sizeof(uint64_t))
    {
        for (size_t i = 0; i + sizeof(uint64_t) < length; i += sizeof(uint64_t))
            if (LoadWord<uint64_t>(a + i) != LoadWord<uint64_t>(b + i))
                return false;
        const size_t last = length - sizeof(uint64_t);
        return LoadWord<uint64_t>(a + last) == LoadWord<uint64_t>(b + last);
    }
    if (length >= sizeof(uint32_t))
    {
        const size_t last = length - sizeof(uint32_t);
        return LoadWord<uint32_t>(a) == LoadWord<uint32_t>(b) &&
               LoadWord<uint32_t>(a + last) == LoadWord<uint32_t>(b + last);
    }
    for (size_t i = 0; i < length; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
