// The dialog's node table: entries survive the table's growth, a CRC entered again names the node
// entered last, and CRCs that collide in the slots they start from are told apart.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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
        // Spread CRCs, CRCs differing in their low bits only, in their high bits only, and 0 (the
        // empty id's CRC, which a node may still have).
        {"spread", [](size_t i) -> uint64_t { return (i + 1) * 0xD1B54A32D192ED03ull; }},
        {"low bits", [](size_t i) -> uint64_t { return uint64_t(i); }},
        {"high bits", [](size_t i) -> uint64_t { return uint64_t(i) << 48; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        DlgNodeTable table;
        EXPECT_EQ(table.Find(c.mpCrc(0)), nullptr);
        const size_t count = 5000;
        for (size_t i = 0; i < count; ++i)
            table.Set(c.mpCrc(i), FakeNode(i), static_cast<int32_t>(i));
        EXPECT_EQ(table.Size(), count);
        for (size_t i = 0; i < count; ++i)
        {
            const DlgNodeTable::Entry* entry = table.Find(c.mpCrc(i));
            ASSERT_NE(entry, nullptr) << i;
            EXPECT_EQ(entry->mpNode, FakeNode(i));
            EXPECT_EQ(entry->mListIndex, static_cast<int32_t>(i));
        }
        for (size_t i = count; i < count + 100; ++i)
            EXPECT_EQ(table.Find(c.mpCrc(i)), nullptr) << i;
    }
}

TEST(DlgNodeTable, ACrcEnteredAgainNamesTheLastNodeAndClearForgetsAll)
{
    DlgNodeTable table;
    table.Reserve(3);
    table.Set(7, FakeNode(1), 1);
    table.Set(7, FakeNode(2), 2);
    table.Set(0, FakeNode(3), 3);
    // A null node enters nothing.
    table.Set(9, nullptr, 4);
    EXPECT_EQ(table.Size(), 2u);
    ASSERT_NE(table.Find(7), nullptr);
    EXPECT_EQ(table.Find(7)->mpNode, FakeNode(2));
    EXPECT_EQ(table.Find(7)->mListIndex, 2);
    ASSERT_NE(table.Find(0), nullptr);
    EXPECT_EQ(table.Find(0)->mpNode, FakeNode(3));
    EXPECT_EQ(table.Find(9), nullptr);

    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Find(7), nullptr);
    EXPECT_EQ(table.Find(0), nullptr);
    table.Set(7, FakeNode(5), 0);
    EXPECT_EQ(table.Find(7)->mpNode, FakeNode(5));
}
} // namespace
