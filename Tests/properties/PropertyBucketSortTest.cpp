#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "properties/PropertyBucketSort.h"

namespace
{
struct Item
{
    uint64_t mKey;
    int mTag; // where the item was before the sort
};

uint64_t KeyOfItem(const Item& item)
{
    return item.mKey;
}

std::vector<Item> Tagged(const std::vector<uint64_t>& keys)
{
    std::vector<Item> items;
    for (size_t i = 0; i < keys.size(); ++i)
        items.push_back(Item{keys[i], static_cast<int>(i)});
    return items;
}

std::vector<uint64_t> Shuffled(std::vector<uint64_t> keys, uint32_t seed)
{
    std::mt19937 random(seed);
    std::shuffle(keys.begin(), keys.end(), random);
    return keys;
}

std::vector<uint64_t> Uniform(size_t count, uint32_t seed)
{
    std::mt19937_64 random(seed);
    std::vector<uint64_t> keys(count);
    for (uint64_t& key : keys)
        key = random();
    return keys;
}

// Records of 88 bytes one after another from some base address, in scattered order.
std::vector<uint64_t> Records(size_t count, uint64_t base, uint32_t seed)
{
    std::vector<uint64_t> keys(count);
    for (size_t i = 0; i < count; ++i)
        keys[i] = base + i * 88;
    return Shuffled(keys, seed);
}

// Two dense runs of records far apart: each run lands in one or two buckets.
std::vector<uint64_t> FarApartRuns(size_t perRun)
{
    std::vector<uint64_t> keys = Records(perRun, 0x10000000ull, 3);
    std::vector<uint64_t> second = Records(perRun, 0x7F0000000000ull, 4);
    keys.insert(keys.end(), second.begin(), second.end());
    return keys;
}

TEST(PropertyBucketSort, SortsSpreadKeysAndRefusesBunchedOnesUntouched)
{
    // Whether the keys get sorted, or are refused as bunched.
    struct Case
    {
        const char* name;
        bool sorted;
        std::vector<uint64_t> keys;
    };
    std::vector<uint64_t> pairs = Uniform(500, 5);
    pairs.insert(pairs.end(), pairs.begin(), pairs.end());
    const Case cases[] = {
        {"none", true, {}},
        {"one", true, {42}},
        {"two descending", true, {9, 3}},
        {"uniform", true, Uniform(5000, 1)},
        {"full range ends", true, {UINT64_MAX, 0, UINT64_MAX / 2, 1, UINT64_MAX - 1}},
        {"records", true, Records(3000, 0x7FFF12345000ull, 2)},
        {"each key twice", true, Shuffled(pairs, 6)},
        {"all equal", false, std::vector<uint64_t>(100, 77)},
        {"far apart runs", false, FarApartRuns(1000)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Item> before = Tagged(c.keys);
        std::vector<Item> items = before;
        std::vector<Item> scratch;
        std::vector<uint32_t> starts;
        EXPECT_EQ(BucketSortByKey(items.data(), items.size(), KeyOfItem, scratch, starts), c.sorted);
        ASSERT_EQ(items.size(), before.size());
        if (!c.sorted)
        {
            for (size_t i = 0; i < items.size(); ++i)
                ASSERT_EQ(items[i].mTag, before[i].mTag) << i;
            continue;
        }
        for (size_t i = 1; i < items.size(); ++i)
            ASSERT_LE(items[i - 1].mKey, items[i].mKey) << i;
        // Every item is still there once: the tags are a permutation with the keys they came with.
        std::vector<bool> seen(items.size(), false);
        for (const Item& item : items)
        {
            ASSERT_FALSE(seen[static_cast<size_t>(item.mTag)]);
            seen[static_cast<size_t>(item.mTag)] = true;
            EXPECT_EQ(item.mKey, before[static_cast<size_t>(item.mTag)].mKey);
        }
    }
}
} // namespace
