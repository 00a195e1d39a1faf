#include "core/memory/LinearHeap.h"
#include "os/PrivateHeap.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

constexpr int32_t kKiB = 1024;

struct Tracked
{
    Tracked(std::vector<int>* log, int id) : log(log), id(id) {}
    ~Tracked() { log->push_back(id); }
    std::vector<int>* log;
    int id;
};

struct alignas(64) Wide
{
    explicit Wide(int* destroyed) : destroyed(destroyed) {}
    ~Wide() { ++*destroyed; }
    int* destroyed;
};

TEST(LinearHeap, FreshHeapReportsAWholePage)
{
    LinearHeap heap(512 * kKiB, 0, eGraphicsAlloc);
    EXPECT_EQ(heap.GetBytesLeftInPage(), 512 * kKiB);
    EXPECT_EQ(heap.GetPageCount(), 0);
    EXPECT_EQ(heap.GetHeapID(), 0);
    EXPECT_EQ(heap.GetCategory(), eGraphicsAlloc);
}

TEST(LinearHeap, LargeRequestGetsAPageOfItsOwnSize)
{
    LinearHeap heap(512 * kKiB, -1, eMiscAlloc);
    ASSERT_NE(heap.Alloc(1024 * kKiB, 16), nullptr);
    EXPECT_EQ(heap.GetPageCount(), 1);
    EXPECT_EQ(heap.GetTotalBytes(), 1024 * kKiB);
    EXPECT_EQ(heap.GetBytesLeftInPage(), 0);

    ASSERT_NE(heap.Alloc(16, 16), nullptr);
    EXPECT_EQ(heap.GetPageCount(), 2);
    EXPECT_EQ(heap.GetTotalBytes(), 1536 * kKiB);
    EXPECT_EQ(heap.GetBytesLeftInPage(), 512 * kKiB - 16);
}

TEST(LinearHeap, BlocksAreAlignedAndPagesComeFromTheHeap)
{
    LinearHeap heap(4 * kKiB, 3, eTextureAlloc);
    const uint32_t alignments[] = {1, 2, 4, 8, 16, 32, 64, 256};
    for (uint32_t alignment : alignments)
    {
        ASSERT_NE(heap.Alloc(3, 1), nullptr); // leave the offset odd
        void* block = heap.Alloc(24, alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << alignment;
    }
}

TEST(LinearHeap, ResetRewindsAndReusesThePages)
{
    LinearHeap heap(1 * kKiB, -1, eMiscAlloc);
    void* first = heap.Alloc(100, 8);
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(heap.Alloc(300, 8), nullptr);
    const int32_t pages = heap.GetPageCount();
    const int32_t bytes = heap.GetTotalBytes();
    EXPECT_GT(pages, 1);

    heap.Reset();
    EXPECT_EQ(heap.Alloc(100, 8), first);
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(heap.Alloc(300, 8), nullptr);
    EXPECT_EQ(heap.GetPageCount(), pages);
    EXPECT_EQ(heap.GetTotalBytes(), bytes);
}

TEST(LinearHeap, ResetDestroysPlacedObjectsNewestFirst)
{
    std::vector<int> log;
    int wideDestroyed = 0;
    LinearHeap heap(256, -1, eMiscAlloc);
    for (int id = 1; id <= 5; ++id)
    {
        Tracked* object = heap.New<Tracked>(8, &log, id);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->id, id);
    }
    Wide* wide = heap.New<Wide>(16, &wideDestroyed);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    EXPECT_EQ(heap.GetObjectCount(), 6);

    heap.Reset();
    EXPECT_EQ(wideDestroyed, 1);
    EXPECT_EQ(log, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(heap.GetObjectCount(), 0);
    heap.Reset(); // nothing is destroyed twice
    EXPECT_EQ(log.size(), 5u);
}

TEST(LinearHeap, DestructionFreesPagesAndObjects)
{
    std::vector<int> log;
    log.reserve(4);
    const uint64_t before = MainHeap::GetAllocatedBytes();
    {
        LinearHeap heap(1 * kKiB, -1, eMiscAlloc);
        heap.New<Tracked>(4, &log, 9);
        ASSERT_NE(heap.Alloc(3000, 4), nullptr);
    }
    EXPECT_EQ(log, (std::vector<int>{9}));
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before);
}

TEST(LinearHeap, FailedPageGivesNullAndTheHeapStaysUsable)
{
    std::vector<int> log;
    LinearHeap heap(1 * kKiB, -1, eMiscAlloc);
    os::PrivateHeapInjectFailures(1);
    EXPECT_EQ(heap.Alloc(16, 8), nullptr);
    os::PrivateHeapInjectFailures(0);
    EXPECT_EQ(heap.GetPageCount(), 0);
    EXPECT_EQ(heap.GetBytesLeftInPage(), 1 * kKiB);

    ASSERT_NE(heap.Alloc(1000, 8), nullptr);
    os::PrivateHeapInjectFailures(1);
    EXPECT_EQ(heap.Alloc(100, 8), nullptr); // needs a second page
    os::PrivateHeapInjectFailures(1);
    EXPECT_EQ(heap.New<Tracked>(8, &log, 1), nullptr);
    os::PrivateHeapInjectFailures(0);
    EXPECT_EQ(heap.GetPageCount(), 1);
    EXPECT_EQ(heap.GetObjectCount(), 0);

    EXPECT_NE(heap.New<Tracked>(8, &log, 2), nullptr);
    heap.Reset();
    EXPECT_EQ(log, (std::vector<int>{2})); // the object that failed was never made
}

TEST(LinearHeap, PopPageAndFreeAllPages)
{
    LinearHeap heap(256, -1, eMiscAlloc);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(heap.Alloc(200, 8), nullptr);
    EXPECT_EQ(heap.GetPageCount(), 3);
    heap.PopPage();
    EXPECT_EQ(heap.GetPageCount(), 2);
    EXPECT_EQ(heap.GetTotalBytes(), 512);
    heap.PopPage();
    heap.PopPage();
    EXPECT_EQ(heap.GetPageCount(), 0);
    EXPECT_EQ(heap.GetTotalBytes(), 0);
    EXPECT_EQ(heap.GetBytesLeftInPage(), 256);
    heap.PopPage(); // nothing left: harmless

    ASSERT_NE(heap.Alloc(200, 8), nullptr);
    ASSERT_NE(heap.Alloc(200, 8), nullptr);
    heap.FreeAllPages();
    EXPECT_EQ(heap.GetPageCount(), 0);
    EXPECT_EQ(heap.GetTotalBytes(), 0);
    EXPECT_NE(heap.Alloc(10, 8), nullptr);
}

TEST(LinearHeap, PageHeaderRecordsCapacityAndIndex)
{
    LinearHeap heap(128, -1, eMiscAlloc);
    LinearHeap::Page* page = heap.AllocatePage(64);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->capacity, 128);
    EXPECT_EQ(page->index, 0);
    EXPECT_EQ(page->next, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(page->Data()) % 32, 0u);
    EXPECT_EQ(heap.GetPageCount(), 1);
    MainHeapFree(page); // not linked: the caller owns it
}

} // namespace
