#include "core/memory/HugePageArena.h"
#include "os/HugePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// An arena of its own for each test, given back at the end.
struct ScopedArena
{
    explicit ScopedArena(size_t reserveBytes) { created = arena.Create(reserveBytes); }
    ~ScopedArena() { arena.Destroy(); }
    HugePageArena arena;
    bool created = false;
};

void Fill(void* block, size_t size, unsigned seed)
{
    unsigned char* bytes = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 13 + seed);
}

bool Holds(const void* block, size_t size, unsigned seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != static_cast<unsigned char>(i * 13 + seed))
            return false;
    return true;
}

TEST(HugePageArena, CarvesWritableAlignedBlocksBelowTheLimitOnly)
{
    ScopedArena scoped(os::kHugePageBytes);
    ASSERT_TRUE(scoped.created);
    HugePageArena& arena = scoped.arena;
    const size_t sizes[] = {1, 8, 24, 100, 4096, 65536, HugePageArena::kBlockLimit - 1};
    std::vector<void*> blocks;
    for (size_t size : sizes)
    {
        void* block = arena.Alloc(size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u) << size;
        EXPECT_TRUE(arena.Owns(block));
        EXPECT_GE(HugePageArena::BlockSize(block), size);
        Fill(block, size, static_cast<unsigned>(size));
        blocks.push_back(block);
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_TRUE(Holds(blocks[i], sizes[i], static_cast<unsigned>(sizes[i]))) << sizes[i];
    EXPECT_EQ(arena.Alloc(0), nullptr);
    EXPECT_EQ(arena.Alloc(HugePageArena::kBlockLimit), nullptr);
    for (void* block : blocks)
        arena.Free(block);
}

TEST(HugePageArena, TakesChunksAsNeededUntilTheRangeIsUsedUpAndReusesFreedBlocks)
{
    ScopedArena scoped(2 * os::kHugePageBytes);
    ASSERT_TRUE(scoped.created);
    HugePageArena& arena = scoped.arena;
    EXPECT_EQ(arena.ChunksInUse(), 1u);
    constexpr size_t kSize = 64 * 1024;
    std::vector<void*> blocks;
    for (;;)
    {
        void* block = arena.Alloc(kSize);
        if (block == nullptr)
            break;
        Fill(block, kSize, static_cast<unsigned>(blocks.size()));
        blocks.push_back(block);
        ASSERT_LT(blocks.size(), 100u);
    }
    // Two chunks of 2 MiB hold a little under 64 such blocks (the chunks keep a few bytes each).
    EXPECT_EQ(arena.ChunksInUse(), 2u);
    EXPECT_GE(blocks.size(), 60u);
    EXPECT_LT(blocks.size(), 64u);
    for (size_t i = 0; i < blocks.size(); ++i)
        ASSERT_TRUE(Holds(blocks[i], kSize, static_cast<unsigned>(i))) << i;
    // A freed block's room is carved again.
    arena.Free(blocks.back());
    blocks.pop_back();
    void* again = arena.Alloc(kSize);
    ASSERT_NE(again, nullptr);
    blocks.push_back(again);
    for (void* block : blocks)
        arena.Free(block);
}

TEST(HugePageArena, ReallocKeepsTheBytesAndRefusesTheLimitWithTheBlockUnchanged)
{
    ScopedArena scoped(os::kHugePageBytes);
    ASSERT_TRUE(scoped.created);
    HugePageArena& arena = scoped.arena;
    void* block = arena.Alloc(40);
    ASSERT_NE(block, nullptr);
    Fill(block, 40, 3);
    void* spacer = arena.Alloc(40); // the grown block cannot stay where it is
    ASSERT_NE(spacer, nullptr);
    const size_t steps[] = {100, 5000, 60000, 24, 100000};
    size_t size = 40;
    for (size_t next : steps)
    {
        void* moved = arena.Realloc(block, next);
        ASSERT_NE(moved, nullptr) << next;
        EXPECT_TRUE(arena.Owns(moved));
        const size_t kept = size < next ? size : next;
        EXPECT_TRUE(Holds(moved, kept, 3)) << next;
        Fill(moved, next, 3);
        block = moved;
        size = next;
    }
    EXPECT_EQ(arena.Realloc(block, HugePageArena::kBlockLimit), nullptr);
    EXPECT_EQ(arena.Realloc(block, 0), nullptr);
    EXPECT_TRUE(Holds(block, size, 3));
    arena.Free(block);
    arena.Free(spacer);
}

TEST(HugePageArena, OwnsOnlyItsOwnBlocksAndCarvesNothingUnlessMadeOnce)
{
    HugePageArena unmade;
    EXPECT_FALSE(unmade.IsCreated());
    EXPECT_EQ(unmade.Alloc(16), nullptr);
    int local = 0;
    EXPECT_FALSE(unmade.Owns(&local));

    ScopedArena scoped(os::kHugePageBytes);
    ASSERT_TRUE(scoped.created);
    EXPECT_FALSE(scoped.arena.Create(os::kHugePageBytes));
    void* foreign = std::malloc(32);
    EXPECT_FALSE(scoped.arena.Owns(foreign));
    EXPECT_FALSE(scoped.arena.Owns(&local));
    std::free(foreign);
    void* block = scoped.arena.Alloc(32);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(scoped.arena.Owns(block));
    scoped.arena.Destroy();
    EXPECT_FALSE(scoped.arena.Owns(block));
    EXPECT_EQ(scoped.arena.Alloc(32), nullptr);
}

} // namespace
