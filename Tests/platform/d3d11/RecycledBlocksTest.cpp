#include "d3d11/recording/RecycledBlocks.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace d3d11rec;

// The kept blocks are the process's: each test starts and ends with none.
class RecycledBlocksTest : public ::testing::Test
{
protected:
    void SetUp() override { FreeRecycledBlocks(); }
    void TearDown() override { FreeRecycledBlocks(); }
};

constexpr size_t kLarge = kRecycledBlockMinBytes;

TEST_F(RecycledBlocksTest, AKeptBlockGoesOnlyToItsOwnSizeNewestFirst)
{
    void* older = std::malloc(kLarge);
    void* newer = std::malloc(kLarge);
    void* other = std::malloc(kLarge * 2);
    RecycleBlock(older, kLarge);
    RecycleBlock(other, kLarge * 2);
    RecycleBlock(newer, kLarge);
    EXPECT_EQ(kLarge * 4, RecycledBytes());

    EXPECT_EQ(nullptr, TakeRecycledBlock(kLarge + 16)) << "sizes match exactly";
    EXPECT_EQ(newer, TakeRecycledBlock(kLarge));
    EXPECT_EQ(older, TakeRecycledBlock(kLarge));
    EXPECT_EQ(nullptr, TakeRecycledBlock(kLarge));
    EXPECT_EQ(other, TakeRecycledBlock(kLarge * 2));
    EXPECT_EQ(0u, RecycledBytes());
    std::free(older);
    std::free(newer);
    std::free(other);
}

TEST_F(RecycledBlocksTest, SmallAndOversizedBlocksAreFreedAtOnce)
{
    struct Case
    {
        size_t size;
        bool kept;
    };
    const Case cases[] = {
        {kRecycledBlockMinBytes - 1, false},
        {kRecycledBlockMinBytes, true},
        {kRecycledBytesLimit, true},
        {kRecycledBytesLimit + 1, false},
    };
    for (const Case& c : cases)
    {
        FreeRecycledBlocks();
        void* block = std::malloc(c.size);
        ASSERT_NE(nullptr, block);
        RecycleBlock(block, c.size);
        EXPECT_EQ(c.kept ? c.size : 0, RecycledBytes()) << c.size;
        void* taken = TakeRecycledBlock(c.size);
        EXPECT_EQ(c.kept ? block : nullptr, taken) << c.size;
        std::free(taken);
    }
    RecycleBlock(nullptr, kLarge);
    EXPECT_EQ(0u, RecycledBytes()) << "null is no block";
}

TEST_F(RecycledBlocksTest, TheOldestBlocksMakeRoomBeyondTheLimit)
{
    constexpr size_t kQuarter = kRecycledBytesLimit / 4;
    void* blocks[5];
    for (void*& block : blocks)
    {
        block = std::malloc(kQuarter);
        ASSERT_NE(nullptr, block);
        RecycleBlock(block, kQuarter);
        EXPECT_LE(RecycledBytes(), kRecycledBytesLimit);
    }
    EXPECT_EQ(kRecycledBytesLimit, RecycledBytes());
    // The first went to make room for the fifth; the newest come back first.
    for (int i = 4; i >= 1; --i)
    {
        void* taken = TakeRecycledBlock(kQuarter);
        EXPECT_EQ(blocks[i], taken) << i;
        std::free(taken);
    }
    EXPECT_EQ(nullptr, TakeRecycledBlock(kQuarter));
}
} // namespace
