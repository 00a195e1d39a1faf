#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "core/memory/MainHeap.h"
#include "core/memory/StringAllocator.h"

TEST(StringAllocatorTest, SmallBlocksComeFromTheRegion)
{
    void* p = StringAllocator::Allocate(32);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(StringAllocator::IsInRegion(p));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    std::memset(p, 'x', 32);

    StringAllocator::Deallocate(p, 32);
    void* again = StringAllocator::Allocate(32);
    EXPECT_TRUE(StringAllocator::IsInRegion(again));
    StringAllocator::Deallocate(again, 32);
    StringAllocator::Deallocate(nullptr, 16);
}

TEST(StringAllocatorTest, HugeBlocksComeFromAndReturnToTheGeneralHeap)
{
    constexpr size_t kBytes = 2 * 1024 * 1024;
    const uint64_t before = MainHeap::GetAllocatedBytes();
    void* p = StringAllocator::Allocate(kBytes);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(StringAllocator::IsInRegion(p));
    EXPECT_EQ(MainHeap::GetBlockSize(p), kBytes);
    EXPECT_GE(MainHeap::GetAllocatedBytes(), before + kBytes);
    std::memset(p, 'y', kBytes);
    StringAllocator::Deallocate(p, kBytes);
    EXPECT_LT(MainHeap::GetAllocatedBytes(), before + kBytes);
}

TEST(StringAllocatorTest, AFullRegionFallsBackAndRecovers)
{
    constexpr size_t kBytes = 64 * 1024;
    std::vector<void*> blocks;
    void* outside = nullptr;
    for (int i = 0; i < 64 && outside == nullptr; ++i)
    {
        void* p = StringAllocator::Allocate(kBytes);
        ASSERT_NE(p, nullptr);
        std::memset(p, i, kBytes);
        if (StringAllocator::IsInRegion(p))
            blocks.push_back(p);
        else
            outside = p;
    }
    ASSERT_NE(outside, nullptr);
    EXPECT_LE(blocks.size() * kBytes, StringAllocator::kRegionBytes);
    StringAllocator::Deallocate(outside, kBytes);
    for (void* p : blocks)
        StringAllocator::Deallocate(p, kBytes);

    void* p = StringAllocator::Allocate(kBytes);
    EXPECT_TRUE(StringAllocator::IsInRegion(p));
    StringAllocator::Deallocate(p, kBytes);
}

TEST(StringAllocatorTest, ThreadsShareTheStringHeap)
{
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([t, &failures] {
            std::vector<std::pair<char*, size_t>> live;
            for (int round = 0; round < 2000; ++round)
            {
                const size_t bytes = 16 + static_cast<size_t>((round * 13 + t) % 500);
                auto* p = static_cast<char*>(StringAllocator::Allocate(bytes));
                if (p == nullptr)
                {
                    ++failures[t];
                    continue;
                }
                std::memset(p, 'a' + t, bytes);
                live.emplace_back(p, bytes);
                if (live.size() > 20)
                {
                    for (auto& [block, size] : live)
                    {
                        if (block[0] != 'a' + t || block[size - 1] != 'a' + t)
                            ++failures[t];
                        StringAllocator::Deallocate(block, size);
                    }
                    live.clear();
                }
            }
            for (auto& [block, size] : live)
                StringAllocator::Deallocate(block, size);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}
