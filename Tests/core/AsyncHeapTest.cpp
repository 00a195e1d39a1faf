#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "core/memory/AsyncHeap.h"
#include "core/memory/MainHeap.h"
#include "core/memory/VHAllocator.h"

namespace
{
struct AsyncHeapThreadedFixture : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(AsyncHeap::Create()); }
    void TearDown() override { AsyncHeap::Destroy(); }
};
} // namespace

TEST(AsyncHeapThreadedTest, WithoutTheHeapNothingIsServed)
{
    AsyncHeap::Destroy();
    EXPECT_EQ(AsyncHeap::Alloc(64, 16), nullptr);
    AsyncHeapGroup group;
    EXPECT_EQ(AsyncHeap::AllocInGroup(&group, 64, 16), nullptr);
    EXPECT_EQ(group.mCount, 0);
    AsyncHeap::Free(nullptr);
    AsyncHeap::FreeGroup(&group);
    EXPECT_TRUE(AsyncHeap::IsUnderPressure());
}

TEST_F(AsyncHeapThreadedFixture, BlocksHonourTheirAlignment)
{
    struct Case
    {
        uint64_t size;
        uint32_t alignment;
    };
    const Case cases[] = {{1, 0}, {1, 1}, {10, 4}, {100, 8}, {100, 16}, {1000, 128}, {64, 4096}, {1 << 20, 128}};
    std::vector<void*> blocks;
    for (const Case& c : cases)
    {
        void* p = AsyncHeap::Alloc(c.size, c.alignment);
        ASSERT_NE(p, nullptr) << c.size << " " << c.alignment;
        if (c.alignment > 1)
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
        }
        std::memset(p, 0xA5, static_cast<size_t>(c.size));
        blocks.push_back(p);
    }
    EXPECT_FALSE(AsyncHeap::IsUnderPressure());
    EXPECT_EQ(AsyncHeap::GetFallbackBytes(), 0u);
    for (void* p : blocks)
        AsyncHeap::Free(p);
    AsyncHeap::Free(nullptr);
}

TEST_F(AsyncHeapThreadedFixture, UnservableRequestsFail)
{
    EXPECT_EQ(AsyncHeap::Alloc(64, 24), nullptr); // alignment not a power of two
    EXPECT_EQ(AsyncHeap::Alloc(uint64_t(1) << 40, 16), nullptr);
    VHAllocator_AsyncHeap allocator;
    EXPECT_EQ(allocator.Alloc(-1, 16), nullptr);
}

TEST_F(AsyncHeapThreadedFixture, FreeGroupFreesEveryBlockOfTheGroup)
{
    AsyncHeapGroup group;
    void* a = AsyncHeap::AllocInGroup(&group, 100, 16);
    void* b = AsyncHeap::AllocInGroup(&group, 200, 16);
    void* c = AsyncHeap::AllocInGroup(&group, 300, 16);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(group.mCount, 3);
    EXPECT_EQ(group.mHead, c); // newest first
    EXPECT_EQ(group.mTail, a);

    AsyncHeap::Free(b);
    EXPECT_EQ(group.mCount, 2);
    EXPECT_EQ(group.mHead, c);
    EXPECT_EQ(group.mTail, a);

    AsyncHeap::FreeGroup(&group);
    EXPECT_EQ(group.mCount, 0);
    EXPECT_EQ(group.mHead, nullptr);
    EXPECT_EQ(group.mTail, nullptr);

    // Freeing the head and the tail keeps the links straight.
    void* d = AsyncHeap::AllocInGroup(&group, 10, 8);
    void* e = AsyncHeap::AllocInGroup(&group, 10, 8);
    void* f = AsyncHeap::AllocInGroup(&group, 10, 8);
    AsyncHeap::Free(f);
    AsyncHeap::Free(d);
    EXPECT_EQ(group.mCount, 1);
    EXPECT_EQ(group.mHead, e);
    EXPECT_EQ(group.mTail, e);
    AsyncHeap::FreeGroup(&group);
    EXPECT_EQ(group.mCount, 0);
    EXPECT_FALSE(AsyncHeap::IsUnderPressure());
}

TEST_F(AsyncHeapThreadedFixture, GeneralHeapBlocksPutTheHeapUnderPressure)
{
    EXPECT_FALSE(AsyncHeap::IsUnderPressure());
    const uint64_t size = AsyncHeap::kRegionBytes + 1024; // cannot fit the region
    void* big = AsyncHeap::Alloc(size, 16);
    ASSERT_NE(big, nullptr);
    std::memset(big, 1, static_cast<size_t>(size));
    EXPECT_EQ(AsyncHeap::GetFallbackBytes(), size + 16 + 39);
    EXPECT_TRUE(AsyncHeap::IsUnderPressure());

    AsyncHeapGroup group;
    void* grouped = AsyncHeap::AllocInGroup(&group, size, 32);
    ASSERT_NE(grouped, nullptr);
    AsyncHeap::Free(big);
    EXPECT_TRUE(AsyncHeap::IsUnderPressure());
    AsyncHeap::FreeGroup(&group);
    EXPECT_EQ(AsyncHeap::GetFallbackBytes(), 0u);
    EXPECT_FALSE(AsyncHeap::IsUnderPressure());
}

TEST_F(AsyncHeapThreadedFixture, AFullRegionPutsTheHeapUnderPressure)
{
    void* most = AsyncHeap::Alloc(AsyncHeap::kRegionBytes * 95 / 100, 16);
    ASSERT_NE(most, nullptr);
    EXPECT_EQ(AsyncHeap::GetFallbackBytes(), 0u);
    EXPECT_TRUE(AsyncHeap::IsUnderPressure());
    AsyncHeap::Free(most);
    EXPECT_FALSE(AsyncHeap::IsUnderPressure());

    void* under = AsyncHeap::Alloc(AsyncHeap::kRegionBytes * 85 / 100, 16);
    ASSERT_NE(under, nullptr);
    EXPECT_FALSE(AsyncHeap::IsUnderPressure());
    AsyncHeap::Free(under);
}

TEST_F(AsyncHeapThreadedFixture, AllocatorObjectMapsOntoTheHeap)
{
    VHAllocator_AsyncHeap allocator;
    VHAllocator& base = allocator;
    void* p = base.Alloc(4096, 128);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128, 0u);
    std::memset(p, 0, 4096);
    base.Free(p);
    base.Free(nullptr);
}

TEST_F(AsyncHeapThreadedFixture, ThreadsShareTheHeap)
{
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([t, &failures] {
            AsyncHeapGroup group;
            for (int round = 0; round < 200; ++round)
            {
                const uint64_t size = 64 + static_cast<uint64_t>((round * 37 + t * 11) % 3000);
                auto* single = static_cast<unsigned char*>(AsyncHeap::Alloc(size, 16));
                auto* grouped = static_cast<unsigned char*>(AsyncHeap::AllocInGroup(&group, size, 64));
                if (!single || !grouped)
                {
                    ++failures[t];
                    continue;
                }
                std::memset(single, t, static_cast<size_t>(size));
                std::memset(grouped, t + 1, static_cast<size_t>(size));
                if (single[size - 1] != t || grouped[0] != t + 1)
                    ++failures[t];
                AsyncHeap::Free(single);
                if (round % 10 == 9)
                    AsyncHeap::FreeGroup(&group);
            }
            AsyncHeap::FreeGroup(&group);
            if (group.mCount != 0)
                ++failures[t];
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
    EXPECT_EQ(AsyncHeap::GetFallbackBytes(), 0u);
    EXPECT_FALSE(AsyncHeap::IsUnderPressure());
}
