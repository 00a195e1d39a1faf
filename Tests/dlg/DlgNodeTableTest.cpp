// The dialog's tables of nodes by CRC: entries survive the table's growth, CRCs that collide in the
// slots they start from are told apart, and entering a CRC again finds the entry it has.

#include <gtest/gtest.h>

#include <cstdint>

#include "dlg/DlgNodeTable.h"

namespace
{
// Tables of nodes are only addressed, never dereferenced: distinct fake addresses stand for nodes.
DlgNode* FakeNode(size_t index)
{
    return reinterpret_cast<DlgNode*>(static_cast<uintptr_t>(0x1000 + index * 16));
}

TEST(DlgNodeTable, EveryEntryIsFoundThroughGrowthAndNothingElseIs)
{
    struct Case
    {
        const char* mpName;
        uint64_t (*mpCrc)(size_t);
    };
    const Case cases[] = {
        // Spread CRCs, CRCs differing in their low bits only (0 among them: the empty id's CRC,
        // which a node may still have) and in their high bits only.
        {"spread", [](size_t i) -> uint64_t { return (i + 1) * 0xD1B54A32D192ED03ull; }},
        {"low bits", [](size_t i) -> uint64_t { return uint64_t(i); }},
        {"high bits", [](size_t i) -> uint64_t { return uint64_t(i) << 48; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        DlgNodeTable<DlgNodeEntry> table;
        EXPECT_EQ(table.Find(c.mpCrc(0)), nullptr);
        const size_t count = 5000;
        for (size_t i = 0; i < count; ++i)
            table.Enter(c.mpCrc(i), FakeNode(i))->mListIndex = static_cast<int32_t>(i);
        EXPECT_EQ(table.Size(), count);
        for (size_t i = 0; i < count; ++i)
        {
            const DlgNodeEntry* entry = table.Find(c.mpCrc(i));
            ASSERT_NE(entry, nullptr) << i;
            EXPECT_EQ(entry->mCrc, c.mpCrc(i));
            EXPECT_EQ(entry->mpNode, FakeNode(i));
            EXPECT_EQ(entry->mListIndex, static_cast<int32_t>(i));
        }
        for (size_t i = count; i < count + 100; ++i)
            EXPECT_EQ(table.Find(c.mpCrc(i)), nullptr) << i;
    }
}

TEST(DlgNodeTable, EnteringACrcAgainFindsItsEntryAndClearForgetsAll)
{
    DlgNodeTable<DlgNameEntry> table;
    table.Reserve(3);
    ++table.Enter(7, FakeNode(1))->mCount;
    ++table.Enter(7, FakeNode(2))->mCount;
    ++table.Enter(0, FakeNode(3))->mCount;
    // A null node enters nothing.
    EXPECT_EQ(table.Enter(9, nullptr), nullptr);
    EXPECT_EQ(table.Size(), 2u);
    ASSERT_NE(table.Find(7), nullptr);
    EXPECT_EQ(table.Find(7)->mpNode, FakeNode(1));
    EXPECT_EQ(table.Find(7)->mCount, 2);
    ASSERT_NE(table.Find(0), nullptr);
    EXPECT_EQ(table.Find(0)->mpNode, FakeNode(3));
    EXPECT_EQ(table.Find(0)->mCount, 1);
    EXPECT_EQ(table.Find(9), nullptr);

    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Find(7), nullptr);
    EXPECT_EQ(table.Find(0), nullptr);
    table.Enter(7, FakeNode(5));
    ASSERT_NE(table.Find(7), nullptr);
    EXPECT_EQ(table.Find(7)->mpNode, FakeNode(5));
    EXPECT_EQ(table.Find(7)->mCount, 0);
}
// Child entries mark their own use: an id may be entered with its owner alone (a child whose object
// is not at hand) and gets its child later; every entry outlives the table's growth.
TEST(DlgNodeTable, ChildEntriesKeepOwnerAndChildThroughGrowth)
{
    DlgNodeTable<DlgChildEntry> table;
    const DlgObjID folder(Symbol("folder"));
    const DlgObjID node(Symbol("node"));
    // CRC 0 among them: the empty id's CRC, which a child may have.
    table.EnterKey(0).mOwner = node;
    EXPECT_EQ(table.Find(0)->mpChild, nullptr);
    const size_t count = 3000;
    for (size_t i = 1; i < count; ++i)
    {
        DlgChildEntry& entry = table.EnterKey(uint64_t(i) << 40);
        entry.mOwner = i % 2 == 0 ? folder : node;
        entry.mpChild = reinterpret_cast<DlgChild*>(static_cast<uintptr_t>(0x1000 + i * 16));
    }
    table.EnterKey(0).mpChild = reinterpret_cast<DlgChild*>(static_cast<uintptr_t>(0x1000));
    EXPECT_EQ(table.Size(), count);
    for (size_t i = 0; i < count; ++i)
    {
        const DlgChildEntry* entry = table.Find(uint64_t(i) << 40);
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(entry->mOwner, i % 2 == 0 && i != 0 ? folder : node) << i;
        EXPECT_EQ(entry->mpChild, reinterpret_cast<DlgChild*>(static_cast<uintptr_t>(0x1000 + i * 16))) << i;
    }
    EXPECT_EQ(table.Find(uint64_t(count) << 40), nullptr);
    EXPECT_EQ(table.Find(1), nullptr);
}
} // namespace
