#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <unistd.h>

#include "core/memory/MainHeap.h"
#include "core/memory/ObjectPool.h"
#include "core/memory/StdAllocator.h"

namespace
{
bool InRange(const void* p, const void* begin, size_t bytes)
{
    const auto a = reinterpret_cast<uintptr_t>(p);
    const auto b = reinterpret_cast<uintptr_t>(begin);
    return a >= b && a < b + bytes;
}

// count blocks of size bytes, in the order the pool hands them out.
std::vector<void*> AllocateBlocks(ObjectPool& pool, int32_t size, int count)
{
    std::vector<void*> blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back(pool.Allocate(size, nullptr));
    return blocks;
}

struct alignas(16) Aligned16
{
    unsigned char bytes[16];
};
static_assert(sizeof(Aligned16) == 16, "a 16-byte object");
} // namespace

TEST(ObjectPoolThreadedTest, FindPoolForSizePicksTheSmallestFittingClass)
{
    struct Case
    {
        size_t size;
        int32_t elementSize; // 0: no pool
    };
    const Case cases[] = {
        {1, 8},     {8, 8},     {9, 12},    {12, 12},   {13, 20},   {17, 20}, {20, 20},  {21, 24},
        {24, 24},   {25, 32},   {33, 40},   {41, 48},   {49, 64},   {65, 80}, {81, 128}, {129, 160},
        {161, 256}, {257, 512}, {513, 768}, {608, 768}, {768, 768}, {769, 0}, {4096, 0},
    };
    for (const Case& c : cases)
    {
        ObjectPool* pool = FindPoolForSize(c.size);
        if (c.elementSize == 0)
        {
            EXPECT_EQ(pool, nullptr) << "size " << c.size;
            continue;
        }
        ASSERT_NE(pool, nullptr) << "size " << c.size;
        EXPECT_EQ(pool->GetElementSize(), c.elementSize) << "size " << c.size;
        EXPECT_EQ(pool->GetHeap(), -2);
    }
}

TEST(ObjectPoolThreadedTest, SixteenByteRequestGetsSixteenByteAlignedBlocks)
{
    // There is no 16-byte class; a class whose stride is 20 would leave such objects 4-aligned.
    ObjectPool* pool = FindPoolForSize(16);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetElementSize() % 16, 0);

    StdAllocator<Aligned16> allocator;
    std::vector<Aligned16*> blocks;
    for (int i = 0; i < 200; ++i)
    {
        Aligned16* p = allocator.allocate(1);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        blocks.push_back(p);
    }
    for (Aligned16* p : blocks)
        allocator.deallocate(p, 1);
}

TEST(ObjectPoolThreadedTest, EveryClassAlignsObjectsOfItsServedSizes)
{
    for (size_t size = 1; size <= 768; ++size)
    {
        ObjectPool* pool = FindPoolForSize(size);
        ASSERT_NE(pool, nullptr);
        const size_t natural = std::min<size_t>(size & (~size + 1), 16);
        EXPECT_EQ(static_cast<size_t>(pool->GetElementSize()) % natural, 0u) << "size " << size;
    }
}

TEST(ObjectPoolThreadedTest, FirstPageServesItsBlocksThenAGrowthPageIsAdded)
{
    ObjectPool pool(false, "TestGrow", 32, 1024, 256, -2);
    EXPECT_EQ(pool.GetCapacityBytes(), 1024u * 32u);

    std::vector<void*> blocks;
    for (int i = 0; i < 1024; ++i)
    {
        void* p = pool.Allocate(32, "Test");
        ASSERT_NE(p, nullptr);
        blocks.push_back(p);
    }
    EXPECT_EQ(pool.GetCapacityBytes(), 1024u * 32u);
    EXPECT_EQ(pool.GetUsedBytes(), 1024u * 32u);

    const std::set<void*> unique(blocks.begin(), blocks.end());
    EXPECT_EQ(unique.size(), blocks.size());
    const void* lowest = *std::min_element(blocks.begin(), blocks.end());
    for (void* p : blocks)
        EXPECT_TRUE(InRange(p, lowest, 1024 * 32));

    void* extra = pool.Allocate(32, nullptr);
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(InRange(extra, lowest, 1024 * 32));
    EXPECT_EQ(pool.GetCapacityBytes(), (1024u + 256u) * 32u);
    EXPECT_EQ(pool.GetUsedBytes(), 1025u * 32u);

    for (void* p : blocks)
        EXPECT_TRUE(pool.Free(p));
    EXPECT_TRUE(pool.Free(extra));
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
}

TEST(ObjectPoolThreadedTest, ANewPageHandsOutItsBlocksInAddressOrder)
{
    struct Case
    {
        int32_t elementSize;
        int32_t firstPageBlocks;
    };
    const Case cases[] = {{16, 64}, {48, 1000}, {256, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.elementSize);
        ObjectPool pool(false, "TestBumpOrder", c.elementSize, c.firstPageBlocks, 8, -2);
        const std::vector<void*> blocks = AllocateBlocks(pool, c.elementSize, c.firstPageBlocks);
        for (int32_t i = 0; i < c.firstPageBlocks; ++i)
            ASSERT_EQ(static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[0]), int64_t{i} * c.elementSize) << i;
        for (void* block : blocks)
            EXPECT_TRUE(pool.Free(block));
        EXPECT_EQ(pool.GetUsedBytes(), 0u);
    }
}

namespace
{
// Resident memory of the process, from the kernel's page counts.
uint64_t ResidentBytesOfProcess()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return 0;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    return read == 2 ? resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}
} // namespace

TEST(ObjectPoolThreadedTest, APageIsNotTouchedBeyondTheBlocksHandedOut)
{
    constexpr int32_t kBlocks = 1 << 19;
    constexpr int32_t kSize = 64;
    const uint64_t before = ResidentBytesOfProcess();
    ASSERT_GT(before, 0u);
    ObjectPool pool(false, "TestUntouched", kSize, kBlocks, 0, -2);
    ASSERT_EQ(pool.GetCapacityBytes(), uint64_t{kBlocks} * kSize);
    const std::vector<void*> blocks = AllocateBlocks(pool, kSize, 1000);
    const uint64_t grown = ResidentBytesOfProcess() - before;
    // The page is 32 MB; what was handed out is 64 KB.
    EXPECT_LT(grown, uint64_t{kBlocks} * kSize / 8) << grown;
    for (void* block : blocks)
        EXPECT_TRUE(pool.Free(block));
}

TEST(ObjectPoolThreadedTest, FreeOfAForeignPointerInAGrowingPoolIsRefused)
{
    ObjectPool pool(false, "TestForeign", 24, 16, 8, -2);
    int local = 0;
    void* p = pool.Allocate(24, nullptr);
    ASSERT_NE(p, nullptr);

    EXPECT_FALSE(pool.Free(&local));
    EXPECT_FALSE(pool.Free(nullptr));
    EXPECT_EQ(pool.GetUsedBytes(), 24u);
    EXPECT_TRUE(pool.Free(p));
}

TEST(ObjectPoolThreadedTest, FullPoolThatNeverGrowsUsesTheGeneralHeap)
{
    ObjectPool pool(false, "TestFixed", 48, 4, 0, -2);
    std::vector<void*> blocks = AllocateBlocks(pool, 48, 4);
    const uint64_t heapBefore = MainHeap::GetAllocatedBytes();
    void* fromHeap = pool.Allocate(48, nullptr);
    ASSERT_NE(fromHeap, nullptr);
    EXPECT_EQ(MainHeap::GetBlockSize(fromHeap), 48u);
    EXPECT_GE(MainHeap::GetAllocatedBytes(), heapBefore + 48);
    EXPECT_EQ(pool.GetCapacityBytes(), 4u * 48u);

    std::memset(fromHeap, 0xAB, 48);
    EXPECT_TRUE(pool.Free(fromHeap));
    for (void* p : blocks)
        EXPECT_TRUE(pool.Free(p));
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
}

TEST(ObjectPoolThreadedTest, OversizedRequestIsRefused)
{
    ObjectPool pool(false, "TestSize", 40, 8, 8, -2);
    EXPECT_EQ(pool.Allocate(41, nullptr), nullptr);
    void* p = pool.Allocate(40, nullptr);
    EXPECT_NE(p, nullptr);
    EXPECT_TRUE(pool.Free(p));
}

TEST(ObjectPoolThreadedTest, TrimAllKeepsOnlyTheNewestPageOfAnIdlePool)
{
    ObjectPool pool(false, "TestTrim", 64, 8, 4, -2);
    std::vector<void*> blocks = AllocateBlocks(pool, 64, 8 + 4 + 4);
    EXPECT_EQ(pool.GetCapacityBytes(), 16u * 64u);

    ObjectPool::TrimAll(); // nothing is free yet
    EXPECT_EQ(pool.GetCapacityBytes(), 16u * 64u);

    for (void* p : blocks)
        EXPECT_TRUE(pool.Free(p));
    ObjectPool::TrimAll();
    EXPECT_EQ(pool.GetCapacityBytes(), 4u * 64u);
    EXPECT_EQ(pool.GetUsedBytes(), 0u);

    // The pool still works, and grows again from trimmed records.
    blocks.clear();
    for (int i = 0; i < 10; ++i)
    {
        void* p = pool.Allocate(64, nullptr);
        ASSERT_NE(p, nullptr);
        std::memset(p, i, 64);
        blocks.push_back(p);
    }
    EXPECT_EQ(pool.GetCapacityBytes(), 12u * 64u);
    for (void* p : blocks)
        EXPECT_TRUE(pool.Free(p));
}

TEST(ObjectPoolThreadedTest, TrimAllKeepsPagesWithLiveBlocks)
{
    ObjectPool pool(false, "TestTrimLive", 32, 4, 4, -2);
    std::vector<void*> blocks = AllocateBlocks(pool, 32, 12);
    // Free all but one block of the oldest page.
    void* kept = blocks[0];
    for (size_t i = 1; i < blocks.size(); ++i)
        pool.Free(blocks[i]);
    ObjectPool::TrimAll();
    EXPECT_EQ(pool.GetCapacityBytes(), 8u * 32u);
    EXPECT_EQ(pool.GetUsedBytes(), 32u);
    std::memset(kept, 1, 32);
    EXPECT_TRUE(pool.Free(kept));
}

TEST(ObjectPoolThreadedTest, MostRecentlyFreedBlockIsReusedFirst)
{
    ObjectPool pool(false, "TestOrder", 16, 32, 16, -2);
    void* a = pool.Allocate(16, nullptr);
    void* b = pool.Allocate(16, nullptr);
    void* c = pool.Allocate(16, nullptr);
    ASSERT_TRUE(a && b && c);
    pool.Free(b);
    pool.Free(a);
    pool.Free(c);
    EXPECT_EQ(pool.Allocate(16, nullptr), c);
    EXPECT_EQ(pool.Allocate(16, nullptr), a);
    EXPECT_EQ(pool.Allocate(16, nullptr), b);
    pool.Free(a);
    pool.Free(b);
    pool.Free(c);
}

TEST(ObjectPoolThreadedTest, SizeClassListKeepsAscendingOrder)
{
    ObjectPool* block24 = FindPoolForSize(24);
    {
        // An equal size goes after the existing class; a new size slots in between.
        ObjectPool same(true, "TestBlock24", 24, 4, 4, -2);
        ObjectPool between(true, "TestBlock28", 28, 4, 4, -2);
        EXPECT_EQ(FindPoolForSize(24), block24);
        EXPECT_EQ(FindPoolForSize(28), &between);
        EXPECT_EQ(FindPoolForSize(25), &between);
    }
    EXPECT_EQ(FindPoolForSize(28)->GetElementSize(), 32);
}

TEST(ObjectPoolThreadedTest, NamedPoolsAreBuiltOnceWithTheirSizes)
{
    struct Case
    {
        NamedPool which;
        int32_t elementSize;
        int32_t growth;
        HeapID heap;
    };
    const Case cases[] = {
        {NamedPool::WeakPointerSlot, 16, 256, -2},
        {NamedPool::FunctionBase, 32, 4096, -2},
        {NamedPool::LUAFunction, 40, 32, -2},
        {NamedPool::Node, 176, 512, -3},
    };
    for (const Case& c : cases)
    {
        ObjectPool* pool = ObjectPool::GetNamedPool(c.which);
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool, ObjectPool::GetNamedPool(c.which));
        EXPECT_EQ(pool->GetElementSize(), c.elementSize);
        EXPECT_EQ(pool->GetGrowthCount(), c.growth);
        EXPECT_EQ(pool->GetHeap(), c.heap);
        void* p = pool->Allocate(static_cast<size_t>(c.elementSize), "Test");
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(pool->Free(p));
    }
    EXPECT_EQ(ObjectPool::GetNamedPool(NamedPool::Count), nullptr);
}

TEST(ObjectPoolThreadedTest, BlocksCachedForADestroyedPoolAreNeverHandedOut)
{
    void* stale = nullptr;
    {
        ObjectPool first(false, "TestGone", 64, 8, 8, -2);
        stale = first.Allocate(64, nullptr);
        ASSERT_NE(stale, nullptr);
        EXPECT_TRUE(first.Free(stale)); // kept by this thread for reuse
    }
    ObjectPool second(false, "TestNew", 64, 8, 8, -2);
    for (int i = 0; i < 8; ++i)
    {
        void* p = second.Allocate(64, nullptr);
        ASSERT_NE(p, nullptr);
        std::memset(p, 0x5A, 64); // a block of the destroyed pool would be freed memory here
        EXPECT_TRUE(second.Free(p));
    }
}

TEST(ObjectPoolThreadedTest, BlocksFreedByAnEndedThreadReturnToThePages)
{
    ObjectPool pool(false, "TestThreadEnd", 32, 64, 64, -2);
    std::vector<void*> blocks = AllocateBlocks(pool, 32, 40);
    std::thread worker([&] {
        for (void* p : blocks)
            pool.Free(p);
    });
    worker.join();
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
}

TEST(ObjectPoolThreadedTest, ConcurrentUseWithTrimAllKeepsBlocksDistinct)
{
    // Large blocks keep each thread's reuse list short, so blocks travel back to the pages and
    // pages are added and trimmed all the time.
    constexpr int32_t kSize = 1024;
    ObjectPool pool(false, "TestConcurrent", kSize, 16, 8, -2);
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};

    std::thread trimmer([&] {
        while (!stop.load())
            ObjectPool::TrimAll();
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
    {
        workers.emplace_back([&, t] {
            std::vector<uint32_t*> mine;
            for (int round = 0; round < kRounds; ++round)
            {
                const int count = 1 + (round * 7 + t) % 60;
                for (int i = 0; i < count; ++i)
                {
                    auto* p = static_cast<uint32_t*>(pool.Allocate(kSize, nullptr));
                    if (p == nullptr)
                    {
                        failures.fetch_add(1);
                        continue;
                    }
                    for (int w = 0; w < 8; ++w)
                        p[w] = static_cast<uint32_t>(t * 100000 + round);
                    mine.push_back(p);
                }
                for (uint32_t* p : mine)
                {
                    for (int w = 0; w < 8; ++w)
                        if (p[w] != static_cast<uint32_t>(t * 100000 + round))
                            failures.fetch_add(1);
                    if (!pool.Free(p))
                        failures.fetch_add(1);
                }
                mine.clear();
            }
        });
    }
    for (std::thread& w : workers)
        w.join();
    stop.store(true);
    trimmer.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
    ObjectPool::TrimAll();
    const uint64_t capacity = pool.GetCapacityBytes();
    EXPECT_TRUE(capacity == 16u * kSize || capacity == 8u * kSize) << capacity;
}

TEST(ObjectPoolThreadedTest, BlocksFreedPastAThreadsListServeOtherThreadsAndTrimAllReturnsThem)
{
    constexpr int32_t kSize = 64;
    constexpr int kFirst = 1024;
    constexpr int kGrowth = 256;
    ObjectPool pool(false, "TestChains", kSize, kFirst, kGrowth, -2);
    std::vector<void*> blocks = AllocateBlocks(pool, kSize, kFirst + kGrowth);
    const uint64_t capacity = pool.GetCapacityBytes();
    EXPECT_EQ(capacity, uint64_t(kFirst + kGrowth) * kSize);

    // Far more than one thread keeps: the rest is left to the pool, and counts as free there.
    for (void* p : blocks)
        EXPECT_TRUE(pool.Free(p));
    EXPECT_EQ(pool.GetUsedBytes(), 0u);

    // Another thread takes all but what this thread keeps (at most 256 of this size) without
    // growing the pool.
    std::vector<void*> taken;
    std::thread worker([&] {
        for (int i = 0; i < kFirst; ++i)
            taken.push_back(pool.Allocate(kSize, nullptr));
        for (void* p : taken)
            std::memset(p, 0x3C, kSize);
        for (void* p : taken)
            pool.Free(p);
    });
    worker.join();
    EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).size(), taken.size());
    EXPECT_EQ(std::count(taken.begin(), taken.end(), nullptr), 0);
    EXPECT_EQ(pool.GetCapacityBytes(), capacity);
    EXPECT_EQ(pool.GetUsedBytes(), 0u);

    // Blocks of the older page held by the pool's chains go back to it, so it can be trimmed.
    ObjectPool::TrimAll();
    EXPECT_EQ(pool.GetCapacityBytes(), uint64_t(kGrowth) * kSize);
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
}

// A thread that frees blocks of an older page remembers that page, so that its next frees skip the
// page search. Once the page is trimmed, a pointer into its old range is refused like any foreign one.
TEST(ObjectPoolThreadedTest, APageAThreadRemembersIsForgottenOnceTrimmed)
{
    constexpr int32_t kSize = 512; // 16 blocks a thread keeps
    constexpr int kFirst = 64;
    constexpr int kGrowth = 64;
    ObjectPool pool(false, "TestRemembered", kSize, kFirst, kGrowth, -2);
    std::vector<void*> blocks = AllocateBlocks(pool, kSize, kFirst + kGrowth);
    ASSERT_EQ(pool.GetCapacityBytes(), uint64_t(kFirst + kGrowth) * kSize);
    void* stale = blocks[0];

    std::atomic<int> phase{0};
    bool staleRefused = false;
    std::thread worker([&] {
        // The older page first, then the newest, whose blocks end in this thread's lists: every
        // block of the older page is left to the pool, and the older page stays remembered.
        for (void* p : blocks)
            pool.Free(p);
        // Room in the list, so that a refusal cannot come from a full list.
        std::vector<void*> again;
        for (int i = 0; i < 4; ++i)
            again.push_back(pool.Allocate(kSize, nullptr));
        phase.store(1);
        while (phase.load() != 2)
            std::this_thread::yield();
        staleRefused = !pool.Free(stale);
        for (void* p : again)
            pool.Free(p);
    });
    while (phase.load() != 1)
        std::this_thread::yield();
    ObjectPool::TrimAll();
    const uint64_t afterTrim = pool.GetCapacityBytes();
    phase.store(2);
    worker.join();
    EXPECT_EQ(afterTrim, uint64_t(kGrowth) * kSize);
    EXPECT_TRUE(staleRefused);
}

TEST(ObjectPoolThreadedTest, ThreadsThatFreeAndAllocateAgainGetTheirOwnBlocksBack)
{
    // Fewer blocks than a thread keeps: each round hands a thread the blocks it freed in the
    // round before, whatever the other threads do meanwhile, and no block is ever handed out twice.
    constexpr int32_t kSize = 64;
    constexpr int kBlocks = 200;
    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    ObjectPool pool(false, "TestOwnBlocks", kSize, 256, 256, -2);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            std::set<void*> previous;
            std::vector<void*> blocks(kBlocks);
            for (int round = 0; round < kRounds; ++round)
            {
                for (void*& p : blocks)
                {
                    p = pool.Allocate(kSize, nullptr);
                    if (p == nullptr)
                    {
                        failures.fetch_add(1);
                        return;
                    }
                    std::memset(p, t + 1, kSize);
                }
                const std::set<void*> current(blocks.begin(), blocks.end());
                if (current.size() != blocks.size() || (round > 0 && current != previous))
                    failures.fetch_add(1);
                for (void* p : blocks)
                {
                    for (int i = 0; i < kSize; ++i)
                        if (static_cast<unsigned char*>(p)[i] != t + 1)
                        {
                            failures.fetch_add(1);
                            break;
                        }
                    if (!pool.Free(p))
                        failures.fetch_add(1);
                }
                previous = current;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
}

// Single-threaded, and outside the ObjectPool* suites so the ThreadSanitizer build (which would make
// it slow for no gain) leaves it out.
TEST(PoolPageLookup, FreeingAMillionBlocksOfManyPagesTakesLittleTime)
{
    // Small pages make many of them: finding a block's page must not walk them all.
    constexpr int kBlocks = 1000000;
    constexpr int32_t kPageBlocks = 64;
    ObjectPool pool(false, "TestManyPages", 16, kPageBlocks, kPageBlocks, -2);
    std::vector<void*> blocks(kBlocks);
    for (void*& p : blocks)
    {
        p = pool.Allocate(16, nullptr);
        ASSERT_NE(p, nullptr);
    }
    EXPECT_EQ(pool.GetCapacityBytes(), uint64_t(kBlocks) * 16u);

    // Oldest first, so nearly every block lies outside the newest page.
    const auto start = std::chrono::steady_clock::now();
    for (void* p : blocks)
        ASSERT_TRUE(pool.Free(p));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 4.0);
    EXPECT_EQ(pool.GetUsedBytes(), 0u);

    ObjectPool::TrimAll();
    EXPECT_EQ(pool.GetCapacityBytes(), uint64_t(kPageBlocks) * 16u);
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
}

TEST(ObjectPoolThreadedTest, StdAllocatorTakesSingleObjectsFromThePoolAndArraysFromTheHeap)
{
    struct Node
    {
        uint64_t a, b, c;
    };
    ObjectPool* pool = GetPoolForSize<sizeof(Node)>();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool, FindPoolForSize(sizeof(Node)));

    StdAllocator<Node> allocator;
    const uint64_t usedBefore = pool->GetUsedBytes();
    Node* one = allocator.allocate(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(pool->GetUsedBytes(), usedBefore + static_cast<uint64_t>(pool->GetElementSize()));

    Node* many = allocator.allocate(3);
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(MainHeap::GetBlockSize(many), 3 * sizeof(Node));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(many) % 16, 0u);

    allocator.deallocate(many, 3);
    allocator.deallocate(one, 1);
    allocator.deallocate(nullptr, 1);
    EXPECT_EQ(pool->GetUsedBytes(), usedBefore);

    EXPECT_EQ(allocator.allocate(SIZE_MAX / 2), nullptr);
}

TEST(ObjectPoolThreadedTest, StdAllocatorServesAStandardMap)
{
    using Alloc = StdAllocator<std::pair<const int, int>>;
    std::map<int, int, std::less<int>, Alloc> map;
    for (int i = 0; i < 1000; ++i)
        map[i] = i * 2;
    int sum = 0;
    for (const auto& [key, value] : map)
        sum += value - key;
    EXPECT_EQ(sum, 999 * 1000 / 2);
    for (int i = 0; i < 1000; i += 2)
        map.erase(i);
    EXPECT_EQ(map.size(), 500u);
}

TEST(ObjectPoolThreadedTest, PoolsBeyondTheThreadListSlotsNeverShareTheirBlocks)
{
    // Enough pools that the last ones find no slot in the threads' lists (other tests' pools and
    // the size classes hold some slots already).
    std::vector<std::unique_ptr<ObjectPool>> pools;
    for (int i = 0; i < kObjectPoolCacheSlots + 2; ++i)
        pools.push_back(std::make_unique<ObjectPool>(false, "TestCrowd", 64, 8, 8, -2));
    ObjectPool& first = *pools[pools.size() - 2];
    ObjectPool& second = *pools.back();

    void* freed = first.Allocate(64, nullptr);
    ASSERT_NE(freed, nullptr);
    EXPECT_TRUE(first.Free(freed));
    void* other = second.Allocate(64, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, freed) << "a block of one pool was handed out by another";
    EXPECT_EQ(first.GetUsedBytes(), 0u);
    EXPECT_EQ(second.GetUsedBytes(), 64u);
    EXPECT_TRUE(second.Free(other));
    EXPECT_EQ(first.Allocate(64, nullptr), freed);
}
