#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/memory/SubHeap.h"
#include "core/memory/TLSF.h"

namespace
{
// An 8-byte aligned buffer for a control structure and one pool.
struct Arena
{
    explicit Arena(size_t bytes) : words((bytes + 7) / 8), size(bytes) {}
    void* data() { return words.data(); }
    std::vector<uint64_t> words;
    size_t size;
};

struct TlsfFixture : ::testing::Test
{
    Arena arena{64 * 1024};
    tlsf_t tlsf = nullptr;
    void SetUp() override
    {
        tlsf = tlsf_create_with_pool(arena.data(), arena.size);
        ASSERT_NE(tlsf, nullptr);
    }
    void ExpectSound()
    {
        EXPECT_EQ(tlsf_check(tlsf), 0);
        EXPECT_EQ(tlsf_check_pool(tlsf_get_pool(tlsf)), 0);
    }
};

struct WalkCount
{
    int used = 0;
    int free = 0;
    size_t bytes = 0;
};

void CountBlock(void*, size_t size, int used, void* user)
{
    WalkCount* count = static_cast<WalkCount*>(user);
    (used ? count->used : count->free) += 1;
    count->bytes += size;
}
} // namespace

TEST(TLSFTest, ParametersOfTheAllocator)
{
    EXPECT_EQ(tlsf_size(), 6536u);
    EXPECT_EQ(tlsf_align_size(), 8u);
    EXPECT_EQ(tlsf_block_size_min(), 24u);
    EXPECT_EQ(tlsf_block_size_max(), uint64_t(1) << 32);
    EXPECT_EQ(tlsf_pool_overhead(), 16u);
    EXPECT_EQ(tlsf_alloc_overhead(), 8u);
}

TEST_F(TlsfFixture, RequestsAreRoundedToAlignedBlocks)
{
    struct Case
    {
        size_t request;
        size_t blockSize;
    };
    const Case cases[] = {{1, 24},    {8, 24},    {24, 24},     {25, 32},    {100, 104},
                          {255, 256}, {256, 256}, {1000, 1000}, {1001, 1008}};
    for (const Case& c : cases)
    {
        void* p = tlsf_malloc(tlsf, c.request);
        ASSERT_NE(p, nullptr) << c.request;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        EXPECT_EQ(tlsf_block_size(p), c.blockSize) << c.request;
        std::memset(p, 0xCD, c.request);
        tlsf_free(tlsf, p);
    }
    ExpectSound();
}

TEST_F(TlsfFixture, ImpossibleRequestsFail)
{
    EXPECT_EQ(tlsf_malloc(tlsf, 0), nullptr);
    EXPECT_EQ(tlsf_malloc(tlsf, size_t(1) << 32), nullptr);
    EXPECT_EQ(tlsf_malloc(tlsf, (size_t(1) << 32) - 8), nullptr); // rounds past the last class
    EXPECT_EQ(tlsf_malloc(tlsf, SIZE_MAX), nullptr);
    EXPECT_EQ(tlsf_malloc(tlsf, 1024 * 1024), nullptr); // larger than the pool
    EXPECT_EQ(tlsf_block_size(nullptr), 0u);
    tlsf_free(tlsf, nullptr);
    EXPECT_EQ(tlsf_memalign(tlsf, 24, 64), nullptr); // not a power of two
    EXPECT_EQ(tlsf_memalign(tlsf, 0, 64), nullptr);
    ExpectSound();
}

TEST_F(TlsfFixture, ReallocGrowsInPlaceIntoAFreeNextBlock)
{
    void* a = tlsf_malloc(tlsf, 64);
    void* b = tlsf_malloc(tlsf, 64);
    void* guard = tlsf_malloc(tlsf, 64);
    ASSERT_TRUE(a && b && guard);
    std::memset(a, 0x11, 64);
    tlsf_free(tlsf, b);

    void* grown = tlsf_realloc(tlsf, a, 120);
    EXPECT_EQ(grown, a);
    EXPECT_GE(tlsf_block_size(grown), 120u);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(static_cast<unsigned char*>(grown)[i], 0x11);
    ExpectSound();

    // No room after it any more: the contents move.
    void* moved = tlsf_realloc(tlsf, grown, 400);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, grown);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(static_cast<unsigned char*>(moved)[i], 0x11);

    // Shrinking keeps the block.
    EXPECT_EQ(tlsf_realloc(tlsf, moved, 40), moved);
    EXPECT_EQ(tlsf_block_size(moved), 40u);
    ExpectSound();

    EXPECT_EQ(tlsf_realloc(tlsf, moved, 0), nullptr); // frees
    void* fresh = tlsf_realloc(tlsf, nullptr, 32);
    EXPECT_NE(fresh, nullptr);
    tlsf_free(tlsf, fresh);
    tlsf_free(tlsf, guard);
    ExpectSound();
}

TEST_F(TlsfFixture, FailedReallocLeavesTheBlock)
{
    void* a = tlsf_malloc(tlsf, 100);
    ASSERT_NE(a, nullptr);
    std::memset(a, 0x7E, 100);
    EXPECT_EQ(tlsf_realloc(tlsf, a, 1 << 20), nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(a)[99], 0x7E);
    EXPECT_EQ(tlsf_block_size(a), 104u);
    tlsf_free(tlsf, a);
    ExpectSound();
}

TEST_F(TlsfFixture, MemalignHonoursTheAlignment)
{
    for (size_t alignment : {8u, 16u, 32u, 64u, 256u, 4096u})
    {
        void* p = tlsf_memalign(tlsf, alignment, 100);
        ASSERT_NE(p, nullptr) << alignment;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << alignment;
        std::memset(p, 0, 100);
        ExpectSound();
        tlsf_free(tlsf, p);
    }
    ExpectSound();
}

TEST_F(TlsfFixture, FreedNeighboursMergeBackIntoOneBlock)
{
    WalkCount before;
    tlsf_walk_pool(tlsf_get_pool(tlsf), CountBlock, &before);
    EXPECT_EQ(before.used, 0);
    EXPECT_EQ(before.free, 1);

    std::vector<void*> blocks;
    while (void* p = tlsf_malloc(tlsf, 200))
        blocks.push_back(p);
    EXPECT_GT(blocks.size(), 200u);
    WalkCount full;
    tlsf_walk_pool(tlsf_get_pool(tlsf), CountBlock, &full);
    EXPECT_EQ(full.used, static_cast<int>(blocks.size()));

    // Free every other block first, then the rest: all merges happen.
    for (size_t i = 0; i < blocks.size(); i += 2)
        tlsf_free(tlsf, blocks[i]);
    ExpectSound();
    for (size_t i = 1; i < blocks.size(); i += 2)
        tlsf_free(tlsf, blocks[i]);
    ExpectSound();

    WalkCount after;
    tlsf_walk_pool(tlsf_get_pool(tlsf), CountBlock, &after);
    EXPECT_EQ(after.used, 0);
    EXPECT_EQ(after.free, 1);
    EXPECT_EQ(after.bytes, before.bytes);
    // One block far larger than any freed piece fits again (a search rounds the request up to the
    // start of the next list, so ask well below the whole pool).
    void* big = tlsf_malloc(tlsf, before.bytes * 3 / 4);
    EXPECT_NE(big, nullptr);
}

TEST_F(TlsfFixture, RandomWorkloadKeepsContentsAndStructure)
{
    std::mt19937 rng(1234);
    struct Live
    {
        unsigned char* p;
        size_t size;
        unsigned char fill;
    };
    std::vector<Live> live;
    for (int step = 0; step < 4000; ++step)
    {
        const int action = static_cast<int>(rng() % 3);
        if (action == 0 || live.empty())
        {
            const size_t size = 1 + rng() % 700;
            auto* p = static_cast<unsigned char*>(tlsf_malloc(tlsf, size));
            if (p != nullptr)
            {
                const auto fill = static_cast<unsigned char>(step);
                std::memset(p, fill, size);
                live.push_back({p, size, fill});
            }
        }
        else
        {
            const size_t index = rng() % live.size();
            Live item = live[index];
            for (size_t i = 0; i < item.size; ++i)
                ASSERT_EQ(item.p[i], item.fill);
            if (action == 1)
            {
                tlsf_free(tlsf, item.p);
                live.erase(live.begin() + static_cast<ptrdiff_t>(index));
            }
            else
            {
                const size_t size = 1 + rng() % 900;
                auto* p = static_cast<unsigned char*>(tlsf_realloc(tlsf, item.p, size));
                if (p != nullptr)
                {
                    const size_t kept = size < item.size ? size : item.size;
                    for (size_t i = 0; i < kept; ++i)
                        ASSERT_EQ(p[i], item.fill);
                    std::memset(p, item.fill, size);
                    live[index] = {p, size, item.fill};
                }
            }
        }
        if (step % 500 == 0)
            ExpectSound();
    }
    ExpectSound();
}

TEST(TLSFTest, MisalignedOrUnsuitableMemoryIsRefusedWithAMessage)
{
    Arena arena(16 * 1024);
    char* base = static_cast<char*>(arena.data());

    testing::internal::CaptureStdout();
    EXPECT_EQ(tlsf_create(base + 4), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "tlsf_create: Memory must be aligned to 8 bytes.\n");

    tlsf_t tlsf = tlsf_create(base);
    ASSERT_NE(tlsf, nullptr);
    char* poolMemory = base + tlsf_size();

    testing::internal::CaptureStdout();
    EXPECT_EQ(tlsf_add_pool(tlsf, poolMemory + 4, 4096), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "tlsf_add_pool: Memory must be aligned by 8 bytes.\n");

    for (size_t bytes : {size_t(0), size_t(8), size_t(39)})
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(tlsf_add_pool(tlsf, poolMemory, bytes), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "tlsf_add_pool: Memory size must be between 0x28 and 0x100000000 bytes.\n");
    }

    // The smallest pool serves one smallest block.
    EXPECT_NE(tlsf_add_pool(tlsf, poolMemory, 40), nullptr);
    void* p = tlsf_malloc(tlsf, 1);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(tlsf_malloc(tlsf, 1), nullptr);
    EXPECT_EQ(tlsf_check(tlsf), 0);

    EXPECT_EQ(tlsf_create_with_pool(base, 100), nullptr);
}

TEST(TLSFTest, DefaultWalkerPrintsEveryBlock)
{
    Arena arena(16 * 1024);
    tlsf_t tlsf = tlsf_create_with_pool(arena.data(), arena.size);
    ASSERT_NE(tlsf, nullptr);
    void* p = tlsf_malloc(tlsf, 16);
    testing::internal::CaptureStdout();
    tlsf_walk_pool(tlsf_get_pool(tlsf), nullptr, nullptr);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find(" used size: 18 ("), std::string::npos) << text;
    EXPECT_NE(text.find(" free size: "), std::string::npos) << text;
    EXPECT_EQ(text[0], '\t');
    tlsf_free(tlsf, p);
}

TEST(SubHeapTest, UsedBytesFollowTheBlocks)
{
    Arena arena(256 * 1024);
    char* start = static_cast<char*>(arena.data());
    SubHeap heap;
    ASSERT_TRUE(heap.Initialize(0, start, start + arena.size));
    EXPECT_EQ(heap.GetHeap(), 0);
    EXPECT_EQ(heap.GetCapacity(), arena.size);
    EXPECT_EQ(heap.GetUsedBytes(), 8u);

    void* a = heap.Alloc(100);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(heap.GetUsedBytes(), 8u + 104u + 16u);
    EXPECT_FLOAT_EQ(heap.GetUsedFraction(), 128.0f / static_cast<float>(arena.size));

    void* b = heap.AllocAligned(50, 64);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
    EXPECT_EQ(heap.GetUsedBytes(), 128u + 56u + 16u);

    void* c = heap.Realloc(a, 300);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(heap.GetUsedBytes(), 8u + 304u + 16u + 56u + 16u);

    heap.Free(b);
    heap.Free(c);
    heap.Free(nullptr);
    EXPECT_EQ(heap.GetUsedBytes(), 8u);
}

TEST(SubHeapTest, ContainsOnlyItsRegion)
{
    Arena arena(64 * 1024);
    char* start = static_cast<char*>(arena.data());
    char* end = start + arena.size;
    SubHeap heap;
    EXPECT_FALSE(heap.Contains(start));
    ASSERT_TRUE(heap.Initialize(-1, start, end));

    struct Case
    {
        const void* p;
        bool inside;
    };
    int local = 0;
    const Case cases[] = {{start, true},      {end - 1, true},  {end, false},
                          {start - 1, false}, {nullptr, false}, {&local, false}};
    for (const Case& c : cases)
        EXPECT_EQ(heap.Contains(c.p), c.inside);

    // A block from elsewhere is never handed to the allocator.
    heap.Free(&local);
    EXPECT_EQ(heap.Realloc(&local, 10), nullptr);
    EXPECT_EQ(heap.GetUsedBytes(), 8u);

    heap.Reset();
    EXPECT_FALSE(heap.Contains(start));
    EXPECT_EQ(heap.Alloc(16), nullptr);
}

TEST(SubHeapTest, FullRegionRefusesAndUnsuitableRegionFails)
{
    Arena arena(8 * 1024);
    char* start = static_cast<char*>(arena.data());
    SubHeap heap;
    ASSERT_TRUE(heap.Initialize(1, start, start + arena.size));
    EXPECT_EQ(heap.Alloc(arena.size), nullptr);
    EXPECT_EQ(heap.GetUsedBytes(), 8u);

    SubHeap tooSmall;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(tooSmall.Initialize(1, start, start + 100));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(tooSmall.Alloc(8), nullptr);
    EXPECT_FALSE(tooSmall.Contains(start));
}

TEST(SubHeapTest, ExtendingAddsRoomRightAfterTheRegion)
{
    Arena arena(32 * 1024);
    char* start = static_cast<char*>(arena.data());
    char* middle = start + arena.size / 2;
    char* end = start + arena.size;
    SubHeap heap;
    EXPECT_FALSE(heap.Extend(end)); // no region yet
    ASSERT_TRUE(heap.Initialize(2, start, middle));
    std::vector<void*> blocks;
    while (void* p = heap.Alloc(1000))
    {
        std::memset(p, 0x11, 1000);
        blocks.push_back(p);
    }
    const size_t inFirstHalf = blocks.size();
    EXPECT_FALSE(heap.Contains(middle));
    EXPECT_FALSE(heap.Extend(middle)); // not past the end
    EXPECT_FALSE(heap.Extend(start));
    ASSERT_TRUE(heap.Extend(end));
    EXPECT_EQ(heap.GetCapacity(), static_cast<uint64_t>(arena.size));
    EXPECT_TRUE(heap.Contains(middle));
    EXPECT_TRUE(heap.Contains(end - 1));
    EXPECT_FALSE(heap.Contains(end));
    while (void* p = heap.Alloc(1000))
    {
        EXPECT_GE(static_cast<char*>(p), middle);
        std::memset(p, 0x22, 1000);
        blocks.push_back(p);
    }
    EXPECT_GT(blocks.size(), inFirstHalf + inFirstHalf / 2);
    // The blocks of the first pool kept their bytes while the second was carved beside them.
    for (size_t i = 0; i < inFirstHalf; ++i)
        EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[999], 0x11) << i;
    for (void* p : blocks)
        heap.Free(p);
    EXPECT_EQ(heap.GetUsedBytes(), 8u);
}

TEST(SubHeapTest, FreedSmallBlocksServeLargeRequestsWhenNeeded)
{
    Arena arena(16 * 1024);
    char* start = static_cast<char*>(arena.data());
    SubHeap heap;
    ASSERT_TRUE(heap.Initialize(0, start, start + arena.size));

    // A freed block of a size is handed out again for that size.
    void* first = heap.Alloc(100);
    void* second = heap.Alloc(100);
    heap.Free(first);
    EXPECT_EQ(heap.Alloc(100), first);
    heap.Free(first);
    heap.Free(second);

    std::vector<void*> blocks;
    while (void* p = heap.Alloc(100))
        blocks.push_back(p);
    ASSERT_GT(blocks.size(), 40u);
    for (void* p : blocks)
        heap.Free(p);
    EXPECT_EQ(heap.GetUsedBytes(), 8u);

    // Most of the region in one block: every small block must merge back first.
    void* big = heap.Alloc((arena.size - tlsf_size()) * 3 / 4);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(heap.Contains(big));
    heap.Free(big);
    EXPECT_EQ(heap.GetUsedBytes(), 8u);
}
