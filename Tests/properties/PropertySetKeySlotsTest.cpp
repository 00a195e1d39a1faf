// A set of fewer than 512 keys finds them through a table by CRC beside its ordered index. Keys
// whose CRCs share their low bits crowd the same slots (and wrap past the table's end); removals
// must leave every other key findable, and the table must follow the set across growth, the size
// where sets stop keeping one and back, batches and clearing.

#include <cstdint>
#include <map>
#include <vector>

#include "PropertySetTestSupport.h"
#include "properties/PropertySetKeyBatch.h"

namespace
{
// Every key of the reference is found with its value; the lookup of each other CRC misses.
void ExpectSameKeys(PropertySet& set, const std::map<uint64_t, int>& reference, const std::vector<uint64_t>& absent)
{
    ASSERT_EQ(set.GetNumKeys(false), static_cast<int32_t>(reference.size()));
    for (const auto& [crc, value] : reference)
    {
        const int* found = static_cast<const int*>(set.GetKeyValuePtr(Symbol(crc), false));
        ASSERT_NE(found, nullptr) << std::hex << crc;
        EXPECT_EQ(*found, value) << std::hex << crc;
        PropertySet::KeyInfo* info = set.FindLocalKeyInfo(Symbol(crc));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->mKeyName.GetCRC(), crc);
    }
    for (uint64_t crc : absent)
    {
        if (reference.count(crc) == 0)
        {
            EXPECT_EQ(set.FindLocalKeyInfo(Symbol(crc)), nullptr) << std::hex << crc;
        }
    }
}

uint64_t NextRandom(uint64_t& state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

struct CrowdCase
{
    const char* mName;
    // Keys are (i << mShift) | mLow: with a large shift all of them share their home slot.
    int mShift;
    uint64_t mLow;
    int mKeys;
};

TEST(PropertySetKeySlots, KeysSharingTheirHomeSlotSurviveRemovalsInAnyOrder)
{
    const CrowdCase cases[] = {
        {"one home at the start", 40, 0, 12},
        {"one home at the last slot", 40, 0xFFFF, 12},
        {"two homes interleaved", 40, 0, 24},
        {"neighbouring homes", 0, 0x100, 40},
    };
    for (const CrowdCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        for (int order = 0; order < 3; ++order)
        {
            PropertySet set;
            std::map<uint64_t, int> reference;
            std::vector<uint64_t> crcs;
            for (int i = 1; i <= c.mKeys; ++i)
            {
                // In the interleaved case every second key has the neighbouring home.
                const uint64_t low = c.mLow + (c.mKeys == 24 ? static_cast<uint64_t>(i & 1) : 0);
                crcs.push_back((static_cast<uint64_t>(i) << c.mShift) | low);
                set.SetKeyValue(Symbol(crcs.back()), i);
                reference[crcs.back()] = i;
            }
            ExpectSameKeys(set, reference, {0, 1, c.mLow, c.mLow + (uint64_t(1) << 39)});
            // Remove from the front of the crowd, from its end, or every third key first.
            for (int step = 0; step < c.mKeys; ++step)
            {
                const size_t at = order == 0   ? static_cast<size_t>(step)
                                  : order == 1 ? crcs.size() - 1 - static_cast<size_t>(step)
                                               : static_cast<size_t>(step * 3 % c.mKeys);
                if (reference.erase(crcs[at]) == 0)
                    continue;
                ASSERT_TRUE(set.RemoveKey(Symbol(crcs[at])));
                ExpectSameKeys(set, reference, crcs);
            }
        }
    }
}

TEST(PropertySetKeySlots, RandomMakingAndRemovingAcrossTheLargeSetSizeMatchesAMap)
{
    PropertySet set;
    std::map<uint64_t, int> reference;
    std::vector<uint64_t> made;
    uint64_t state = 0x2545F4914F6CDD1Dull;
    // Grow past 512 keys, shrink far below, and grow again.
    const int targets[] = {300, 700, 100, 0, 520, 40};
    int value = 0;
    for (int target : targets)
    {
        while (static_cast<int>(reference.size()) != target)
        {
            const bool grow = static_cast<int>(reference.size()) < target;
            if (grow)
            {
                // Narrow CRCs crowd the small tables.
                const uint64_t crc = (NextRandom(state) & 0x3FF) | (NextRandom(state) << 48);
                set.SetKeyValue(Symbol(crc), ++value);
                reference[crc] = value;
                made.push_back(crc);
            }
            else
            {
                const uint64_t crc = made[NextRandom(state) % made.size()];
                EXPECT_EQ(set.RemoveKey(Symbol(crc)), reference.erase(crc) == 1);
            }
        }
        ExpectSameKeys(set, reference, made);
    }
}

TEST(PropertySetKeySlots, KeysOfABatchAndOfAClearedSetAreFoundAsOthers)
{
    PropertySet set;
    std::map<uint64_t, int> reference;
    for (int i = 1; i <= 20; ++i)
    {
        set.SetKeyValue(Symbol(static_cast<uint64_t>(i) * 0x10000), i);
        reference[static_cast<uint64_t>(i) * 0x10000] = i;
    }
    {
        PropertySetKeyBatch batch(&set);
        for (int i = 10; i <= 60; ++i)
        {
            batch.Store(Symbol(static_cast<uint64_t>(i) * 0x10000), &i, GetMetaClassDescription<int>(), true);
            reference[static_cast<uint64_t>(i) * 0x10000] = i;
        }
        batch.Merge();
    }
    ExpectSameKeys(set, reference, {0, 0x10000 * 61});
    // One more key after the batch goes into the rebuilt table.
    set.SetKeyValue(Symbol(uint64_t(0x7)), 7);
    reference[0x7] = 7;
    ExpectSameKeys(set, reference, {0, 0x10000 * 61});

    set.ClearKeys(true);
    EXPECT_EQ(set.FindLocalKeyInfo(Symbol(uint64_t(0x7))), nullptr);
    EXPECT_EQ(set.GetKeyValuePtr(Symbol(uint64_t(0x10000)), true), nullptr);
    set.SetKeyValue(Symbol(uint64_t(0x10000)), 5);
    ExpectSameKeys(set, {{0x10000, 5}}, {0, 0x7});
}
} // namespace
