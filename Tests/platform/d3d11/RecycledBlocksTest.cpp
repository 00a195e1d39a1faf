#include "d3d11/recording/RecycledBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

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

TEST_F(RecycledBlocksTest, BlocksStartOnACacheLineAndReadAsZeros)
{
    // Small blocks of the allocator's own heap at every offset it hands out, and a block large
    // enough to be pages of its own.
    const size_t sizes[] = {1, 15, 16, 17, 63, 64, 256, 4099, 256 * 1024 + 5};
    std::vector<void*> blocks;
    for (size_t size : sizes)
    {
        auto* block = static_cast<uint8_t*>(AllocateBlock(size));
        ASSERT_NE(nullptr, block) << size;
        blocks.push_back(block);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % kBlockAlignment) << size;
        EXPECT_TRUE(std::all_of(block, block + size, [](uint8_t byte) { return byte == 0; })) << size;
        // Every byte is the block's to write.
        std::memset(block, 0xA5, size);
    }
    for (void* block : blocks)
        FreeBlock(block);
    FreeBlock(nullptr);
}

TEST_F(RecycledBlocksTest, AKeptBlockGoesOnlyToItsOwnSizeNewestFirst)
{
    void* older = AllocateBlock(kLarge);
    void* newer = AllocateBlock(kLarge);
    void* other = AllocateBlock(kLarge * 2);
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
    FreeBlock(older);
    FreeBlock(newer);
    FreeBlock(other);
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
        void* block = AllocateBlock(c.size);
        ASSERT_NE(nullptr, block);
        RecycleBlock(block, c.size);
        EXPECT_EQ(c.kept ? c.size : 0, RecycledBytes()) << c.size;
        void* taken = TakeRecycledBlock(c.size);
        EXPECT_EQ(c.kept ? block : nullptr, taken) << c.size;
        FreeBlock(taken);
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
        block = AllocateBlock(kQuarter);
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
        FreeBlock(taken);
    }
    EXPECT_EQ(nullptr, TakeRecycledBlock(kQuarter));
}
} // namespace
