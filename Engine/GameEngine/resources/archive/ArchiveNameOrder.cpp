#include "resources/archive/ArchiveNameOrder.h"

#include <algorithm>

namespace
{

constexpr size_t kKeyBytes = 8;
// The "rest" of a name that continues past the key: larger than any length that ends within it.
constexpr uint32_t kContinues = kKeyBytes + 1;

struct NameKey
{
    uint64_t key;  // the 8 bytes at the current depth, first byte on top, zero-padded
    uint32_t rest; // bytes left from the depth, capped at kContinues
    uint32_t index;
};

// Zero padding alone would tie "a" with "a\0"; the capped rest orders a shorter name first.
bool KeyLess(const NameKey& a, const NameKey& b)
{
    return a.key != b.key ? a.key < b.key : a.rest < b.rest;
}

void LoadKey(NameKey& item, std::string_view text, size_t depth)
{
    const size_t length = text.length();
    const size_t left = length > depth ? length - depth : 0;
    const size_t count = left < kKeyBytes ? left : kKeyBytes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + depth;
    uint64_t key = 0;
    for (size_t i = 0; i < count; ++i)
        key |= uint64_t(bytes[i]) << (56 - 8 * i);
    item.key = key;
    item.rest = left < kContinues ? uint32_t(left) : kContinues;
}

struct Range
{
    size_t first;
    size_t last;
    size_t depth;
};

} // namespace

std::vector<uint32_t> ArchiveNameOrder(const std::vector<std::string_view>& texts)
{
    std::vector<NameKey> items(texts.size());
    for (size_t i = 0; i < items.size(); ++i)
        items[i].index = uint32_t(i);
    // A work list instead of recursion: a run of long shared prefixes goes one level per 8 bytes.
    std::vector<Range> work;
    if (items.size() > 1)
        work.push_back({0, items.size(), 0});
    while (!work.empty())
    {
        const Range range = work.back();
        work.pop_back();
        NameKey* first = items.data() + range.first;
        NameKey* last = items.data() + range.last;
        for (NameKey* item = first; item != last; ++item)
            LoadKey(*item, texts[item->index], range.depth);
        std::sort(first, last, KeyLess);
        // Names equal in these 8 bytes that go on are ordered by what follows.
        for (NameKey* run = first; run != last;)
        {
            NameKey* end = run + 1;
            while (end != last && end->key == run->key && end->rest == run->rest)
                ++end;
            if (run->rest == kContinues && end - run > 1)
                work.push_back({size_t(run - items.data()), size_t(end - items.data()), range.depth + kKeyBytes});
            run = end;
        }
    }
    std::vector<uint32_t> order(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        order[i] = items[i].index;
    return order;
}
