#include "core/memory/RegionGrowthEdge.h"
#include "core/memory/SubHeap.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace
{

const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
const size_t kWindowPages = RegionGrowthEdge::kWindowBytes / kPage;

// Whether this kernel makes pages resident on request (Linux 5.14 on); without it the edge never
// moves and every page faults in as before.
bool KernelPopulates()
{
    return madvise(reinterpret_cast<void*>(kPage), 0, 23 /* MADV_POPULATE_WRITE */) == 0;
}

// Fresh anonymous memory, as an allocator's region is when first carved.
class FreshRegion
{
public:
    explicit FreshRegion(size_t pages) : mBytes(pages * kPage)
    {
        void* data = mmap(nullptr, mBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        mData = data == MAP_FAILED ? nullptr : static_cast<char*>(data);
    }
    ~FreshRegion()
    {
        if (mData != nullptr)
            munmap(mData, mBytes);
    }
    FreshRegion(const FreshRegion&) = delete;
    FreshRegion& operator=(const FreshRegion&) = delete;

    char* Data() const { return mData; }
    char* End() const { return mData + mBytes; }

    // The resident pages, counted from the start.
    std::vector<bool> Resident() const
    {
        std::vector<unsigned char> flags(mBytes / kPage);
        std::vector<bool> resident;
        if (mincore(mData, mBytes, flags.data()) == 0)
            for (unsigned char flag : flags)
                resident.push_back((flag & 1) != 0);
        return resident;
    }
    size_t ResidentCount() const
    {
        size_t count = 0;
        for (bool page : Resident())
            count += page ? 1 : 0;
        return count;
    }

private:
    char* mData = nullptr;
    size_t mBytes;
};

TEST(RegionGrowthEdge, MakesAWindowPastTheHighestBlockResidentAndNoMore)
{
    if (!KernelPopulates())
        GTEST_SKIP() << "this kernel cannot make pages resident on request";
    FreshRegion region(4 * kWindowPages);
    ASSERT_NE(region.Data(), nullptr);
    RegionGrowthEdge edge;
    edge.Reset(region.Data(), region.End());

    // A block ending inside page 1: every page from there to a window past its end (inside page
    // 1 + the window's pages) becomes resident; page 0 (the block's own start, which its writer
    // touches anyway) stays as it was.
    edge.AfterCarve(region.Data() + 100, kPage);
    std::vector<bool> expected(4 * kWindowPages, false);
    for (size_t page = 1; page <= 1 + kWindowPages; ++page)
        expected[page] = true;
    EXPECT_EQ(region.Resident(), expected);
    EXPECT_EQ(edge.ResidentTop(), region.Data() + 100 + kPage + RegionGrowthEdge::kWindowBytes);
}

TEST(RegionGrowthEdge, MovesOnlyWhenABlockComesNearTheEdge)
{
    if (!KernelPopulates())
        GTEST_SKIP() << "this kernel cannot make pages resident on request";
    FreshRegion region(4 * kWindowPages);
    ASSERT_NE(region.Data(), nullptr);
    RegionGrowthEdge edge;
    edge.Reset(region.Data(), region.End());
    edge.AfterCarve(region.Data(), 64);
    const char* top = edge.ResidentTop();
    const size_t resident = region.ResidentCount();

    struct Case
    {
        const char* name;
        size_t offset; // of the block's end from the region's start
        bool moves;
    };
    const Case cases[] = {
        {"a reused block well inside", 128, false},
        {"a block ending less than half a window short of the edge", 64 + RegionGrowthEdge::kWindowBytes / 2 + 8, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        edge.AfterCarve(region.Data() + c.offset - 8, 8);
        EXPECT_EQ(edge.ResidentTop() != top, c.moves);
        EXPECT_EQ(region.ResidentCount() > resident, c.moves);
    }
}

TEST(RegionGrowthEdge, StaysInsideTheRegionAndIgnoresBlocksOutsideIt)
{
    if (!KernelPopulates())
        GTEST_SKIP() << "this kernel cannot make pages resident on request";
    // The region is the middle of a larger mapping: nothing outside it may become resident.
    FreshRegion mapping(3 * kWindowPages);
    ASSERT_NE(mapping.Data(), nullptr);
    char* begin = mapping.Data() + kWindowPages * kPage;
    char* end = begin + kWindowPages * kPage;
    RegionGrowthEdge edge;
    edge.Reset(begin, end);

    edge.AfterCarve(mapping.Data(), 64); // below the region
    edge.AfterCarve(end + kPage, 64);    // above it
    EXPECT_EQ(mapping.ResidentCount(), 0u);

    // A block near the region's end: the window is cut at the end.
    edge.AfterCarve(end - 2 * kPage, kPage);
    EXPECT_EQ(edge.ResidentTop(), end);
    const std::vector<bool> resident = mapping.Resident();
    for (size_t page = 0; page < resident.size(); ++page)
        EXPECT_EQ(resident[page], page == 2 * kWindowPages - 1) << "page " << page;
}

TEST(RegionGrowthEdge, ASubHeapCarvingAFreshRegionFindsItsNextPagesResident)
{
    if (!KernelPopulates())
        GTEST_SKIP() << "this kernel cannot make pages resident on request";
    FreshRegion region(8 * kWindowPages);
    ASSERT_NE(region.Data(), nullptr);
    SubHeap heap;
    ASSERT_TRUE(heap.Initialize(1, region.Data(), region.End()));

    // Blocks carved one after another from the young region: every page up to the last block's
    // end, and a window past it, is resident before anything writes there.
    char* last = nullptr;
    for (int i = 0; i < 40; ++i)
    {
        last = static_cast<char*>(heap.Alloc(1000));
        ASSERT_NE(last, nullptr);
    }
    const size_t reached = static_cast<size_t>(last + 1000 - region.Data()) / kPage;
    const std::vector<bool> resident = region.Resident();
    for (size_t page = 0; page <= reached + kWindowPages / 2 && page < resident.size(); ++page)
        EXPECT_TRUE(resident[page]) << "page " << page;
    // Nothing was written by the edge: the blocks still take and keep their bytes.
    std::memset(last, 0x3C, 1000);
    EXPECT_EQ(static_cast<unsigned char>(last[999]), 0x3C);
    heap.Free(last);
}

TEST(RegionGrowthEdge, ASubHeapAskedNotToLeavesThePagesToFaultInAsBlocksReachThem)
{
    if (!KernelPopulates())
        GTEST_SKIP() << "this kernel cannot make pages resident on request";
    FreshRegion region(8 * kWindowPages);
    ASSERT_NE(region.Data(), nullptr);
    SubHeap heap;
    ASSERT_TRUE(heap.Initialize(1, region.Data(), region.End(), false));
    char* block = static_cast<char*>(heap.Alloc(1000));
    ASSERT_NE(block, nullptr);
    // Pages past the block's first one stay untouched: nothing made them resident ahead.
    const std::vector<bool> resident = region.Resident();
    const size_t firstUntouched = static_cast<size_t>(block + 1000 - region.Data()) / kPage + 2;
    ASSERT_LT(firstUntouched + 4, resident.size());
    for (size_t page = firstUntouched; page < firstUntouched + 4; ++page)
        EXPECT_FALSE(resident[page]) << "page " << page;
    heap.Free(block);
}

} // namespace
