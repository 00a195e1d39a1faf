#pragma once

// Sorting many items by a 64-bit key spread fairly evenly over its range (key CRCs, the addresses
// of records carved from a few pool pages). The items are scattered into buckets by key, and the
// buckets, a few items each, are then put in order by insertion: a fraction of the
// cost of a comparison sort. When the keys bunch up (a bucket would get more than kMaxBucketItems)
// nothing is moved and the answer is false, so that the caller sorts another way or not at all.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint32_t kMaxBucketItems = 32;

// keyOf(item) answers the item's key; scratch and starts are working space the caller may keep
// between sorts.
template <class T, class KeyOf>
bool BucketSortByKey(T* pItems, size_t count, KeyOf keyOf, std::vector<T>& scratch, std::vector<uint32_t>& starts)
{
    if (count < 2)
        return true;
    if (count > UINT32_MAX / 2)
        return false;
    uint64_t low = UINT64_MAX;
    uint64_t high = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t key = keyOf(pItems[i]);
        low = std::min(low, key);
        high = std::max(high, key);
    }
    // About one item a bucket: most items then stay where the scatter put them, and the insertion
    // pass rarely branches the unforeseen way.
    const uint64_t range = high - low;
    unsigned shift = 0;
    while ((range >> shift) >= count)
        ++shift;
    const size_t buckets = static_cast<size_t>(range >> shift) + 1;
    starts.assign(buckets + 1, 0);
    for (size_t i = 0; i < count; ++i)
        ++starts[static_cast<size_t>((keyOf(pItems[i]) - low) >> shift) + 1];
    for (size_t b = 1; b <= buckets; ++b)
    {
        if (starts[b] > kMaxBucketItems)
            return false;
        starts[b] += starts[b - 1];
    }
    scratch.resize(count);
    for (size_t i = 0; i < count; ++i)
        scratch[starts[static_cast<size_t>((keyOf(pItems[i]) - low) >> shift)]++] = pItems[i];
    // The buckets are in order: an item only moves back past the others of its own bucket.
    for (size_t i = 1; i < count; ++i)
    {
        T item = scratch[i];
        const uint64_t key = keyOf(item);
        size_t at = i;
        for (; at > 0 && keyOf(scratch[at - 1]) > key; --at)
            scratch[at] = scratch[at - 1];
        scratch[at] = item;
    }
    std::copy(scratch.begin(), scratch.end(), pItems);
    return true;
}
