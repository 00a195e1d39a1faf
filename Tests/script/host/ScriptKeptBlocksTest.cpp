// The large blocks a closing script state leaves for the state booted after it: which requests a
// kept block serves, that the allocator hands them out with the heap byte count kept true, and that
// only a close followed by a boot keeps any, and the boot gives back what it did not reuse.

#include "../ScriptTestSupport.h"

#include "core/memory/MainHeap.h"
#include "script/host/LuaSmallBlockPool.h"
#include "script/host/ScriptKeptBlocks.h"

#include <cstring>
#include <vector>

namespace
{

struct TakeCase
{
    size_t kept[3];
    size_t request;
    // Index into kept of the block expected back; -1 for none.
    int expected;
};

// Blocks of the heap, each written through so that a wrong size would show under the sanitizers.
void* NewHeapBlock(size_t size)
{
    void* block = MainHeap::AllocTagged(-2, size, 16);
    if (block != nullptr)
        std::memset(block, 0x33, size);
    return block;
}

} // namespace

TEST(ScriptKeptBlocks, TakeAnswersTheSmallestBlockNoMoreThanTwiceTheRequest)
{
    const TakeCase cases[] = {
        {{8192, 16384, 65536}, 16000, 1},  // the best fit, not the first that fits
        {{8192, 16384, 65536}, 8192, 0},   // an exact fit
        {{8192, 16384, 65536}, 70000, -1}, // none large enough
        {{65536, 0, 0}, 20000, -1},        // more than twice the request is left for a larger one
        {{65536, 0, 0}, 32768, 0},         // exactly twice still serves
    };
    for (const TakeCase& test : cases)
    {
        void* blocks[3] = {};
        ScriptKeptBlocks::SetKeeping(true);
        for (int i = 0; i < 3; ++i)
        {
            if (test.kept[i] == 0)
                continue;
            blocks[i] = NewHeapBlock(test.kept[i]);
            ASSERT_TRUE(ScriptKeptBlocks::Offer(blocks[i], test.kept[i]));
        }
        ScriptKeptBlocks::SetKeeping(false);
        size_t size = 0;
        void* taken = ScriptKeptBlocks::Take(test.request, &size);
        if (test.expected < 0)
            EXPECT_EQ(taken, nullptr) << test.request;
        else
        {
            EXPECT_EQ(taken, blocks[test.expected]) << test.request;
            EXPECT_EQ(size, test.kept[test.expected]);
            MainHeap::Free(taken);
        }
        ScriptKeptBlocks::Release();
        EXPECT_EQ(ScriptKeptBlocks::GetCount(), 0u);
    }
}

TEST(ScriptKeptBlocks, OffersAreRefusedWhenNotKeepingAndPastTheBudget)
{
    void* block = NewHeapBlock(8192);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(ScriptKeptBlocks::Offer(block, 8192));

    ScriptKeptBlocks::SetKeeping(true);
    // More than the budget at once is never held.
    EXPECT_FALSE(ScriptKeptBlocks::Offer(block, size_t(64) << 20));
    EXPECT_TRUE(ScriptKeptBlocks::Offer(block, 8192));
    // Past the slot count the rest go back to the heap as usual.
    std::vector<void*> refused;
    for (int i = 0; i < 64; ++i)
    {
        void* more = NewHeapBlock(4096);
        if (!ScriptKeptBlocks::Offer(more, 4096))
            refused.push_back(more);
    }
    ScriptKeptBlocks::SetKeeping(false);
    EXPECT_FALSE(refused.empty());
    EXPECT_LT(ScriptKeptBlocks::GetCount(), 64u);
    for (void* more : refused)
        MainHeap::Free(more);
    ScriptKeptBlocks::Release();
    EXPECT_EQ(ScriptKeptBlocks::GetCount(), 0u);
}

TEST(ScriptKeptBlocks, TheAllocatorReusesAKeptBlockAndCountsItAsHeld)
{
    ASSERT_TRUE(LuaSmallBlockPool::Create());
    // A state that an earlier test closed for a boot that never came (a mount of game data closes
    // the assembler's state so) leaves its blocks waiting: this test counts only its own.
    ScriptKeptBlocks::Release();
    const int64_t heapBefore = ScriptManager::GetHeapByteCount();
    void* block = ScriptManager::Alloc(nullptr, nullptr, LUA_TTABLE, 80000);
    ASSERT_NE(block, nullptr);
    const int64_t held = MainHeap::GetBlockSize(block);
    EXPECT_EQ(ScriptManager::GetHeapByteCount(), heapBefore + held);

    ScriptKeptBlocks::SetKeeping(true);
    EXPECT_EQ(ScriptManager::Alloc(nullptr, block, 80000, 0), nullptr);
    ScriptKeptBlocks::SetKeeping(false);
    EXPECT_EQ(ScriptKeptBlocks::GetCount(), 1u);
    EXPECT_EQ(ScriptManager::GetHeapByteCount(), heapBefore);

    // The same request again: the kept block, counted once more; small blocks still go to the pool.
    void* again = ScriptManager::Alloc(nullptr, nullptr, LUA_TTABLE, 80000);
    EXPECT_EQ(again, block);
    EXPECT_EQ(ScriptKeptBlocks::GetCount(), 0u);
    EXPECT_EQ(ScriptManager::GetHeapByteCount(), heapBefore + held);
    void* small = ScriptManager::Alloc(nullptr, nullptr, LUA_TSTRING, 64);
    EXPECT_TRUE(LuaSmallBlockPool::Contains(small));
    EXPECT_EQ(ScriptManager::Alloc(nullptr, small, 64, 0), nullptr);
    EXPECT_EQ(ScriptManager::Alloc(nullptr, again, 80000, 0), nullptr);
    EXPECT_EQ(ScriptManager::GetHeapByteCount(), heapBefore);
}

TEST_F(ScriptStateTest, OnlyACloseBeforeABootKeepsBlocksAndTheBootGivesBackTheRest)
{
    // What the heap holds with no state, and with a freshly booted one made without kept blocks.
    ShutdownScripting();
    const int64_t none = ScriptManager::GetHeapByteCount();
    BootScripting(false, false);
    const int64_t booted = ScriptManager::GetHeapByteCount();
    EXPECT_GT(booted, none);

    // A table too large for the pool: its array is one of the blocks the close frees.
    EXPECT_EQ(Run("big = {} for i = 1, 20000 do big[i] = i end return #big"), "20000");
    ShutdownScriptingForNextBoot();
    EXPECT_FALSE(IsScriptingActive());
    EXPECT_GT(ScriptKeptBlocks::GetCount(), 0u);
    EXPECT_EQ(ScriptManager::GetHeapByteCount(), none);

    // The boot takes what fits and gives back the rest; the state it makes is whole and new, and
    // holds what a boot without kept blocks holds.
    BootScripting(false, false);
    ASSERT_TRUE(IsScriptingActive());
    EXPECT_EQ(ScriptKeptBlocks::GetCount(), 0u);
    EXPECT_EQ(ScriptManager::GetHeapByteCount(), booted);
    EXPECT_EQ(Run("return type(print) .. type(math.log10) .. tostring(big)"), "functionfunctionnil");

    // A close with no boot after it keeps nothing, and gives back what an earlier close kept.
    ShutdownScripting();
    EXPECT_EQ(ScriptKeptBlocks::GetCount(), 0u);
    BootScripting(false, false);
    ShutdownScriptingForNextBoot();
    EXPECT_GT(ScriptKeptBlocks::GetCount(), 0u);
    ShutdownScripting();
    EXPECT_EQ(ScriptKeptBlocks::GetCount(), 0u);
    EXPECT_EQ(ScriptManager::GetHeapByteCount(), none);
    BootScripting(false, false);
}
