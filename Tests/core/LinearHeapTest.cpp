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

TEST(LinearHeap, RequestThatFillsThePageExactlyStaysInIt)
{
    LinearHeap heap(256, -1, eMiscAlloc);
    auto* first = static_cast<unsigned char*>(heap.Alloc(100, 4));
    ASSERT_NE(first, nullptr);
    // 100 rounds up to 104 for an 8-byte block: 152 bytes are left, exactly.
    auto* rest = static_cast<unsigned char*>(heap.Alloc(152, 8));
    EXPECT_EQ(rest, first + 104);
    EXPECT_EQ(heap.GetBytesLeftInPage(), 0);
    EXPECT_EQ(heap.GetPageCount(), 1);
    heap.Reset();
    ASSERT_EQ(heap.Alloc(100, 4), first);
    // One byte more than is left moves to a fresh page.
    auto* moved = static_cast<unsigned char*>(heap.Alloc(153, 8));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(heap.GetPageCount(), 2);
    EXPECT_EQ(heap.GetBytesLeftInPage(), 256 - 153);
}

TEST(LinearHeap, OddRequestsAgreeThroughTheAllocatorInterface)
{
    struct Case
    {
        int32_t size;
        uint32_t alignment;
    };
    // Zero alignment counts as one; a negative size and one too large for any page are refused; a
    // block that does not fit goes to the next page. (Alignments above the pages' 32 bytes pad by
    // the pages' addresses, which the two heaps do not share.)
    const Case cases[] = {{3, 1}, {24, 0},  {-1, 8},  {40, 32},         {0, 16}, {8, 8},
                          {5, 2}, {16, 32}, {72, 24}, {0x7FFFFFF0, 16}, {1, 1},  {400, 8}};
    LinearHeap direct(512, -1, eMiscAlloc);
    LinearHeap throughBase(512, -1, eMiscAlloc);
    VHAllocator& allocator = throughBase;
    for (const Case& c : cases)
    {
        void* a = direct.Alloc(c.size, c.alignment);
        void* b = allocator.Alloc(c.size, c.alignment);
        ASSERT_EQ(a == nullptr, b == nullptr) << c.size << " " << c.alignment;
        if (c.size < 0 || c.size == 0x7FFFFFF0)
        {
            EXPECT_EQ(a, nullptr) << c.size;
        }
        else
        {
            ASSERT_NE(a, nullptr) << c.size;
        }
        if (a == nullptr)
            continue;
        const uint32_t alignment = c.alignment == 0 ? 1 : c.alignment;
        if ((alignment & (alignment - 1)) == 0)
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignment, 0u) << c.size << " " << c.alignment;
        }
        // Both heaps cut the same sequence, so they stand at the same place in the same page.
        EXPECT_EQ(direct.GetBytesLeftInPage(), throughBase.GetBytesLeftInPage()) << c.size << " " << c.alignment;
        EXPECT_EQ(direct.GetPageCount(), throughBase.GetPageCount());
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
