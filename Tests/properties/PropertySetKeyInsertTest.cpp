// Keys made one at a time in a large set are appended to its index and sorted in later; whatever
// the moment, lookups, walks in CRC order, removal, parents, copies and the state of the set must
// be those of a set whose index was always in order.

#include <algorithm>
#include <string>
#include <vector>

#include "PropertySetTestSupport.h"
#include "containers/Set.h"
#include "meta/MetaOperations.h"
#include "properties/PropertySetKeyBatch.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
Symbol InsertTestKey(int i)
{
    return Symbol(("insert key " + std::to_string(i)).c_str());
}

bool InsertIndexAscends(const PropertySet& set)
{
    const PropertySet::KeyMap& map = set.GetKeyMap();
    for (size_t i = 1; i < map.size(); ++i)
        if (!(map[i - 1].mCrc < map[i].mCrc))
            return false;
    return true;
}

// Every key 0..count-1 is found with value i, locally and through the walk.
void ExpectInsertKeys(PropertySet& set, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const int* value = set.GetKeyValue<int>(InsertTestKey(i));
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(*value, i);
        PropertySet::KeyInfo* info = set.FindLocalKeyInfo(InsertTestKey(i));
        ASSERT_NE(info, nullptr) << i;
        EXPECT_EQ(info->mKeyName.GetCRC(), InsertTestKey(i).GetCRC());
    }
}

// The same through the walk, for a set that inherits the keys.
void ExpectInsertKeysThroughParent(PropertySet& set, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const int* value = set.GetKeyValue<int>(InsertTestKey(i));
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(*value, i);
    }
}

uint32_t InsertStateCrc(PropertySet& set)
{
    MetaOperationStateCrc state;
    PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpId_StateCrc,
                         &MetaOperation_StateCrc_Default, &state);
    return state.mCrc;
}

TEST(PropertySetKeyInsert, KeysMadeOneByOneAreFoundAtOnceAndWalkedInCrcOrder)
{
    for (int count : {1, 511, 512, 513, 700, 5000})
    {
        PropertySet set;
        for (int i = 0; i < count; ++i)
        {
            set.SetKeyValue(InsertTestKey(i), i);
            // The newest key and an older one are found while the newest may still be unsorted.
            ASSERT_NE(set.GetKeyValue<int>(InsertTestKey(i)), nullptr) << count << " " << i;
            ASSERT_TRUE(set.ExistKey(InsertTestKey(i / 2), false)) << count << " " << i;
            ASSERT_EQ(set.GetNumKeys(false), i + 1);
        }
        EXPECT_FALSE(set.ExistKey(Symbol("a key never made"), true));
        ExpectInsertKeys(set, count);
        EXPECT_EQ(set.GetKeyMap().size(), static_cast<size_t>(count));
        EXPECT_TRUE(InsertIndexAscends(set)) << count;
    }
}

TEST(PropertySetKeyInsert, StoringAnAppendedKeyAgainReplacesItsValue)
{
    PropertySet set;
    for (int i = 0; i < 600; ++i)
        set.SetKeyValue(InsertTestKey(i), -1);
    for (int i = 0; i < 600; ++i)
        set.SetKeyValue(InsertTestKey(i), i);
    EXPECT_EQ(set.GetNumKeys(false), 600);
    ExpectInsertKeys(set, 600);
    EXPECT_TRUE(InsertIndexAscends(set));
}

TEST(PropertySetKeyInsert, RemovedKeysAreGoneAndComeBackOnceWhenMadeAgain)
{
    PropertySet set;
    for (int i = 0; i < 2000; ++i)
        set.SetKeyValue(InsertTestKey(i), i);
    // The newest keys may still be appended when they go.
    for (int i = 1999; i >= 1900; --i)
        ASSERT_TRUE(set.RemoveKey(InsertTestKey(i)));
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(set.RemoveKey(InsertTestKey(i)));
    EXPECT_FALSE(set.RemoveKey(InsertTestKey(0)));
    EXPECT_EQ(set.GetNumKeys(false), 1800);
    EXPECT_EQ(set.FindLocalKeyInfo(InsertTestKey(1950)), nullptr);
    EXPECT_EQ(set.FindLocalKeyInfo(InsertTestKey(50)), nullptr);
    for (int i = 1900; i < 2000; ++i)
        set.SetKeyValue(InsertTestKey(i), i);
    for (int i = 0; i < 100; ++i)
        set.SetKeyValue(InsertTestKey(i), i);
    EXPECT_EQ(set.GetNumKeys(false), 2000);
    ExpectInsertKeys(set, 2000);
    EXPECT_EQ(set.GetKeyMap().size(), 2000u);
    EXPECT_TRUE(InsertIndexAscends(set));
}

TEST(PropertySetKeyInsert, ChildrenFindKeysAppendedToTheirParentsAndKeepTheirOwn)
{
    PropertySet parent;
    PropertySet child;
    for (int i = 0; i < 1000; ++i)
        parent.SetKeyValue(InsertTestKey(i), i);
    ASSERT_TRUE(LinkParent(child, parent));
    // Asked for before it exists: the remembered miss must not outlive the key being made.
    EXPECT_EQ(child.FindKeyInfoRemembered(InsertTestKey(1000)), nullptr);
    for (int i = 1000; i < 1100; ++i)
        parent.SetKeyValue(InsertTestKey(i), i);
    PropertySet* owner = nullptr;
    PropertySet::KeyInfo* info = child.FindKeyInfoRemembered(InsertTestKey(1000), &owner);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(owner, &parent);
    ExpectInsertKeysThroughParent(child, 1100);
    EXPECT_TRUE(child.ExistKeyInParents(InsertTestKey(1099)));
    for (int i = 0; i < 600; ++i)
        child.SetKeyValue(InsertTestKey(i), i + 10000);
    EXPECT_EQ(*child.GetKeyValue<int>(InsertTestKey(599)), 10599);
    EXPECT_EQ(*child.GetKeyValue<int>(InsertTestKey(600)), 600);
    EXPECT_EQ(child.RemoveKeysSameAsParents(), 0);
    Set<Symbol> keys;
    child.GetKeys(keys, true);
    EXPECT_EQ(keys.size(), 1100u);
    EXPECT_TRUE(InsertIndexAscends(child));
    EXPECT_TRUE(InsertIndexAscends(parent));
}

TEST(PropertySetKeyInsert, CopiesOfASetWithAppendedKeysHoldTheSameKeysInTheSameOrder)
{
    PropertySet source;
    for (int i = 0; i < 900; ++i)
        source.SetKeyValue(InsertTestKey(i), i);
    PropertySet copied(source);
    PropertySet assigned;
    assigned.SetKeyValue(Symbol("already here"), 1);
    assigned = source;
    for (PropertySet* set : {&copied, &assigned})
    {
        ExpectInsertKeys(*set, 900);
        EXPECT_TRUE(set->HasAllKeysOf(source));
        ASSERT_EQ(set->GetKeyMap().size(), source.GetKeyMap().size() + (set == &assigned ? 1 : 0));
    }
    EXPECT_TRUE(copied.Equals(source));
    std::vector<uint64_t> sourceOrder;
    for (const PropertySet::KeyEntry& entry : source.GetKeyMap())
        sourceOrder.push_back(entry.mCrc);
    std::vector<uint64_t> copiedOrder;
    for (const PropertySet::KeyEntry& entry : copied.GetKeyMap())
        copiedOrder.push_back(entry.mCrc);
    EXPECT_EQ(copiedOrder, sourceOrder);
}

TEST(PropertySetKeyInsert, TheStateOfASetDoesNotDependOnTheOrderItsKeysWereMade)
{
    PropertySet forwards;
    PropertySet backwards;
    for (int i = 0; i < 800; ++i)
    {
        forwards.SetKeyValue(InsertTestKey(i), i);
        backwards.SetKeyValue(InsertTestKey(799 - i), 799 - i);
    }
    // Neither set has been walked: keys may still be waiting at the end of their indexes.
    const uint32_t forwardsCrc = InsertStateCrc(forwards);
    const uint32_t backwardsCrc = InsertStateCrc(backwards);
    EXPECT_EQ(forwardsCrc, backwardsCrc);
    forwards.GetKeyMap();
    EXPECT_EQ(InsertStateCrc(forwards), forwardsCrc);
}

TEST(PropertySetKeyInsert, ABatchAfterKeysMadeOneByOneKeepsOneRecordPerKey)
{
    PropertySet set;
    for (int i = 0; i < 700; ++i)
        set.SetKeyValue(InsertTestKey(i), -1);
    {
        PropertySetKeyBatch batch(&set);
        for (int i = 0; i < 1400; ++i)
            batch.Store(InsertTestKey(i), &i, GetMetaClassDescription<int>(), true);
        batch.Merge();
    }
    EXPECT_EQ(set.GetNumKeys(false), 1400);
    ExpectInsertKeys(set, 1400);
    EXPECT_TRUE(InsertIndexAscends(set));
}

TEST(PropertySetKeyInsert, ASetSavedWhileKeysWaitIsStoredAsASetMadeInOrder)
{
    // Keys made in ascending CRC order never wait: that set is stored as sets always were.
    std::vector<Symbol> keys;
    for (int i = 0; i < 1000; ++i)
        keys.push_back(InsertTestKey(i));
    std::vector<Symbol> ascending = keys;
    std::sort(ascending.begin(), ascending.end(),
              [](const Symbol& a, const Symbol& b) { return a.GetCRC() < b.GetCRC(); });
    PropertySet ordered;
    PropertySet pending;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        ordered.SetKeyValue(ascending[i], static_cast<int>(ascending[i].GetCRC() & 0xFFFF));
        pending.SetKeyValue(keys[i], static_cast<int>(keys[i].GetCRC() & 0xFFFF));
    }
    // Written before anything walked the pending set.
    const Bytes written = WriteObject(pending);
    EXPECT_EQ(written, WriteObject(ordered));
    PropertySet read;
    ASSERT_EQ(ReadObject(written, read), 1);
    EXPECT_EQ(read.GetNumKeys(false), 1000);
    EXPECT_TRUE(InsertIndexAscends(read));
    EXPECT_EQ(WriteObject(read), written);
}

TEST(PropertySetKeyInsert, ARememberedLookupSeesAKeyMadeAfterItAndGoneAfterRemoval)
{
    PropertySet parent;
    PropertySet child;
    ASSERT_TRUE(LinkParent(child, parent));
    for (int i = 0; i < 3000; ++i)
    {
        // Remembered as missing, then made: the key just appended must be found.
        ASSERT_EQ(child.FindKeyInfoRemembered(InsertTestKey(i)), nullptr) << i;
        parent.SetKeyValue(InsertTestKey(i), i);
        PropertySet* owner = nullptr;
        ASSERT_NE(child.FindKeyInfoRemembered(InsertTestKey(i), &owner), nullptr) << i;
        ASSERT_EQ(owner, &parent);
    }
    // Removed while later keys still wait: the remembered answer goes with it.
    ASSERT_TRUE(parent.RemoveKey(InsertTestKey(2999)));
    EXPECT_EQ(child.FindKeyInfoRemembered(InsertTestKey(2999)), nullptr);
    ExpectInsertKeysThroughParent(child, 2999);
}
} // namespace
