#include "core/memory/MainHeap.h"
#include "os/PrivateHeap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;

BlockHeader HeaderOf(const void* block)
{
    BlockHeader header;
    // Through an integer, so the compiler does not treat the header as outside the object.
    const uintptr_t address = reinterpret_cast<uintptr_t>(block) - sizeof(BlockHeader);
    std::memcpy(&header, reinterpret_cast<const void*>(address), sizeof(header));
    return header;
}

bool IsAligned(const void* p, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}

// Makes the private heap fail for the next request and clears the injection when the scope ends.
struct FailNextHeapRequest
{
    FailNextHeapRequest() { os::PrivateHeapInjectFailures(1); }
    ~FailNextHeapRequest() { os::PrivateHeapInjectFailures(0); }
};

TEST(MainHeapBudget, FollowsTheMachineMemory)
{
    struct Case
    {
        bool queryOk;
        uint64_t physical;
        uint64_t addressSpace;
        uint64_t expected;
    };
    const Case cases[] = {
        {true, 16 * kGiB, uint64_t{1} << 47, 12 * kGiB},              // 15.5 GiB lowered to 12
        {true, 1229 * kMiB, uint64_t{1} << 47, kGiB},                 // 0.7 GiB raised to 1
        {true, 400 * kMiB, uint64_t{1} << 47, kGiB},                  // below 512 MiB
        {false, 64 * kGiB, uint64_t{1} << 47, kGiB},                  // query failed
        {true, 4 * kGiB, uint64_t{1} << 47, 4 * kGiB - 512 * kMiB},   // within the bounds
        {true, 64 * kGiB, 2 * kGiB, 2 * kGiB - 512 * kMiB},           // address space is the smaller
        {true, 512 * kMiB, uint64_t{1} << 47, kGiB},                  // exactly 512 MiB: 0 raised
        {true, 12 * kGiB + 512 * kMiB, uint64_t{1} << 47, 12 * kGiB}, // exactly at the ceiling
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeMainHeapBudget(c.queryOk, c.physical, c.addressSpace), c.expected)
            << "physical " << c.physical << " address space " << c.addressSpace;
}

TEST(MainHeapBudget, LiveBudgetIsWithinBounds)
{
    EXPECT_GE(MainHeap::GetHeapSize(), kGiB);
    EXPECT_LE(MainHeap::GetHeapSize(), 12 * kGiB);
}

TEST(MainHeap, AlignedAllocationRecordsSizeAndRestoresTotal)
{
    const uint64_t before = MainHeap::GetAllocatedBytes();
    void* block = MainHeap::Alloc(100, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(IsAligned(block, 64));
    EXPECT_EQ(MainHeap::GetBlockSize(block), 100u);
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before + 100);

    const BlockHeader header = HeaderOf(block);
    EXPECT_LE(header.offset, 0);
    EXPECT_GT(header.offset, -64);
    EXPECT_EQ(header.alignment, 64u);
    EXPECT_EQ(header.size, 100u);
    EXPECT_EQ(header.magic, 0x8912FEDCu);

    MainHeap::Free(block);
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before);
}

TEST(MainHeap, EveryAlignmentAndSizeGivesAWritableAlignedBlock)
{
    const size_t alignments[] = {1, 2, 4, 8, 16, 32, 64, 128, 4096};
    const size_t sizes[] = {0, 1, 15, 100, 5000};
    for (size_t alignment : alignments)
    {
        for (size_t size : sizes)
        {
            unsigned char* block = static_cast<unsigned char*>(MainHeap::Alloc(size, alignment));
            ASSERT_NE(block, nullptr) << alignment << " " << size;
            EXPECT_TRUE(IsAligned(block, alignment)) << alignment;
            EXPECT_EQ(MainHeap::GetBlockSize(block), size);
            std::memset(block, 0xAB, size);
            MainHeap::Free(block);
        }
    }
}

TEST(MainHeap, RejectsImpossibleRequests)
{
    const uint64_t before = MainHeap::GetAllocatedBytes();
    EXPECT_EQ(MainHeap::Alloc(16, 3), nullptr);               // not a power of two
    EXPECT_EQ(MainHeap::Alloc(size_t{1} << 32, 16), nullptr); // sizes are 32-bit
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before);
}

TEST(MainHeap, NullIsHarmless)
{
    const uint64_t before = MainHeap::GetAllocatedBytes();
    MainHeap::Free(nullptr);
    MainHeapFree(nullptr);
    EXPECT_EQ(MainHeap::GetBlockSize(nullptr), 0u);
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before);
}

TEST(MainHeap, ExhaustionGivesNullAndLeavesTheTotal)
{
    const uint64_t before = MainHeap::GetAllocatedBytes();
    {
        FailNextHeapRequest fail;
        EXPECT_EQ(MainHeap::Alloc(64, 16), nullptr);
    }
    {
        FailNextHeapRequest fail;
        EXPECT_EQ(MainHeapAllocTagged(64, 1), nullptr);
    }
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before);
}

TEST(MainHeapRealloc, NullBlockAllocatesWithAlignment8)
{
    const uint64_t before = MainHeap::GetAllocatedBytes();
    void* block = MainHeap::Realloc(nullptr, 40);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(HeaderOf(block).alignment, 8u);
    EXPECT_EQ(MainHeap::GetBlockSize(block), 40u);
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before + 40);
    MainHeap::Free(block);
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before);
}

// Growing and shrinking moves the underlying block many times; with alignments above 16 the block's
// distance from the start of the underlying block changes between moves, and the contents must
// still be found at the new pointer.
TEST(MainHeapRealloc, KeepsContentsAndAlignmentAcrossMoves)
{
    const size_t alignments[] = {8, 16, 32, 64, 128, 256};
    std::vector<void*> spacers;
    spacers.reserve(32);
    for (size_t alignment : alignments)
    {
        spacers.clear();
        const uint64_t before = MainHeap::GetAllocatedBytes();
        size_t size = 24;
        unsigned char* block = static_cast<unsigned char*>(MainHeap::Alloc(size, alignment));
        ASSERT_NE(block, nullptr);
        for (size_t i = 0; i < size; ++i)
            block[i] = static_cast<unsigned char>(i * 7 + 1);

        for (int step = 0; step < 24; ++step)
        {
            // Spacers of odd sizes push the next underlying block to a new place.
            spacers.push_back(MainHeap::Alloc(static_cast<size_t>(step) * 24 + 8, 16));
            const size_t newSize = step % 5 == 4 ? size / 2 + 1 : size * 3 / 2 + 40;
            unsigned char* moved = static_cast<unsigned char*>(MainHeap::Realloc(block, newSize));
            ASSERT_NE(moved, nullptr);
            EXPECT_TRUE(IsAligned(moved, alignment)) << alignment << " step " << step;
            EXPECT_EQ(HeaderOf(moved).alignment, alignment);
            EXPECT_EQ(MainHeap::GetBlockSize(moved), newSize);
            const size_t kept = size < newSize ? size : newSize;
            for (size_t i = 0; i < kept; ++i)
                ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 7 + 1))
                    << alignment << " step " << step << " byte " << i;
            for (size_t i = kept; i < newSize; ++i)
                moved[i] = static_cast<unsigned char>(i * 7 + 1);
            block = moved;
            size = newSize;
        }
        for (void* spacer : spacers)
            MainHeap::Free(spacer);
        EXPECT_EQ(MainHeap::GetAllocatedBytes(), before + size);
        MainHeap::Free(block);
        EXPECT_EQ(MainHeap::GetAllocatedBytes(), before);
    }
}

TEST(MainHeapRealloc, FailureKeepsTheBlockAndTheTotal)
{
    unsigned char* block = static_cast<unsigned char*>(MainHeap::Alloc(32, 16));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, 32);
    const uint64_t before = MainHeap::GetAllocatedBytes();
    {
        FailNextHeapRequest fail;
        EXPECT_EQ(MainHeap::Realloc(block, 4096), nullptr);
    }
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before);
    EXPECT_EQ(MainHeap::GetBlockSize(block), 32u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(block[i], 0x5A);
    MainHeap::Free(block);
}

// Small blocks and large ones come from different places (huge-page chunks where the kernel offers
// them, the private heap otherwise): a block resized across the line keeps its bytes either way.
TEST(MainHeapRealloc, BlocksResizedAcrossTheSmallBlockLineKeepTheirBytes)
{
    const size_t sizes[] = {64, 200 * 1024, 96, 300 * 1024, 131071, 131072, 40};
    size_t size = 24;
    unsigned char* block = static_cast<unsigned char*>(MainHeap::Alloc(size, 16));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < size; ++i)
        block[i] = static_cast<unsigned char>(i * 5 + 2);
    const uint64_t before = MainHeap::GetAllocatedBytes() - size;
    for (size_t next : sizes)
    {
        unsigned char* moved = static_cast<unsigned char*>(MainHeap::Realloc(block, next));
        ASSERT_NE(moved, nullptr) << next;
        EXPECT_TRUE(IsAligned(moved, 16)) << next;
        const size_t kept = size < next ? size : next;
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 5 + 2)) << next << " byte " << i;
        for (size_t i = kept; i < next; ++i)
            moved[i] = static_cast<unsigned char>(i * 5 + 2);
        block = moved;
        size = next;
        EXPECT_EQ(MainHeap::GetAllocatedBytes(), before + size);
    }
    MainHeap::Free(block);
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before);
}

TEST(MainHeap, AnInjectedFailureFailsSmallAndLargeRequestsAlike)
{
    const size_t sizes[] = {8, 4096, 128 * 1024, 1024 * 1024};
    for (size_t size : sizes)
    {
        FailNextHeapRequest fail;
        EXPECT_EQ(MainHeap::Alloc(size, 16), nullptr) << size;
        void* next = MainHeap::Alloc(size, 16); // the failure is used up
        EXPECT_NE(next, nullptr) << size;
        MainHeap::Free(next);
    }
}

TEST(MainHeap, TaggedAndParameterisedAllocations)
{
    void* tagged = MainHeapAllocTagged(10, 5);
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(HeaderOf(tagged).alignment, 16u);
    EXPECT_TRUE(IsAligned(tagged, 16));
    MainHeapFree(tagged);

    void* page = MainHeapAlloc(100, AllocParams{-1, 32});
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(IsAligned(page, 32));
    EXPECT_EQ(MainHeap::GetBlockSize(page), 100u);
    MainHeapFree(page);

    void* any = MainHeap::AllocTagged(6, 8, 8);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(HeaderOf(any).alignment, 8u);
    MainHeap::Free(any);
}

TEST(HeapNames, HeapIdentifiers)
{
    const std::pair<HeapID, const char*> cases[] = {
        {-3, "Heap GP1Preferred"}, {-2, "Heap GP2Preferred"}, {-1, "Heap All"},        {0, "Heap GP1"},
        {1, "Heap GP2"},           {2, "Heap Texture"},       {3, "Heap Framebuffer"}, {4, "Heap RenderBuffers"},
        {5, "Heap Geometry"},      {6, "Heap Shader"},        {7, "Heap Unknown"},     {-4, "Heap Unknown"},
    };
    for (const auto& [heap, name] : cases)
        EXPECT_STREQ(GetHeapName(heap), name) << heap;
}

TEST(HeapNames, AllocationCategories)
{
    const std::pair<int32_t, const char*> cases[] = {
        {-1, "eErrorAlloc"},        {0, "eLuaAlloc"},          {5, "eContainerAlloc"}, {8, "eUnknownCachedResource"},
        {12, "eSceneAlloc"},        {18, "eInputMapperAlloc"}, {22, "eOverhead"},      {23, "Unknown alloc type"},
        {-2, "Unknown alloc type"},
    };
    for (const auto& [value, name] : cases)
        EXPECT_STREQ(GetAllocationCategoryName(static_cast<AllocationCategory>(value)), name) << value;
}

// --- The global allocation operators --------------------------------------------------------------

struct Probe
{
    static inline int constructed = 0;
    Probe() { ++constructed; }
    int value = 7;
};

struct alignas(128) OverAligned
{
    unsigned char bytes[40];
};

TEST(GlobalNew, GoesThroughTheMainHeapWithAlignment16)
{
    const uint64_t before = MainHeap::GetAllocatedBytes();
    int* single = new int(5);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(MainHeap::GetBlockSize(single), sizeof(int));
    EXPECT_EQ(HeaderOf(single).alignment, 16u);
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before + sizeof(int));
    delete single;
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before);

    char* array = new char[33];
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(MainHeap::GetBlockSize(array), 33u);
    delete[] array;

    char* quiet = new (std::nothrow) char[17];
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(MainHeap::GetBlockSize(quiet), 17u);
    delete[] quiet;
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before);
}

TEST(GlobalNew, AlignedFormsPassTheAlignmentOn)
{
    const uint64_t before = MainHeap::GetAllocatedBytes();
    OverAligned* one = new OverAligned;
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(IsAligned(one, 128));
    EXPECT_EQ(HeaderOf(one).alignment, 128u);
    delete one;

    OverAligned* many = new OverAligned[3];
    ASSERT_NE(many, nullptr);
    EXPECT_TRUE(IsAligned(many, 128));
    delete[] many;

    void* raw = ::operator new (24, std::align_val_t{64}, std::nothrow);
    ASSERT_NE(raw, nullptr);
    EXPECT_TRUE(IsAligned(raw, 64));
    ::operator delete (raw, 24, std::align_val_t{64});
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before);
}

TEST(GlobalNew, ReturnsNullOnExhaustionWithoutConstructing)
{
#if defined(__clang__) && __clang_major__ < 17
    // Without -fcheck-new, clang takes a plain new-expression to never give null and would run
    // the constructor on it; the engine's builds use g++, which checks.
    GTEST_SKIP() << "this clang cannot check new-expressions for null";
#endif
    Probe::constructed = 0;
    {
        FailNextHeapRequest fail;
        Probe* probe = new Probe;
        EXPECT_EQ(probe, nullptr);
    }
    EXPECT_EQ(Probe::constructed, 0);
    {
        FailNextHeapRequest fail;
        Probe* probes = new (std::nothrow) Probe[4];
        EXPECT_EQ(probes, nullptr);
    }
    {
        FailNextHeapRequest fail;
        OverAligned* aligned = new OverAligned;
        EXPECT_EQ(aligned, nullptr);
    }
    EXPECT_EQ(Probe::constructed, 0);

    Probe* probe = new Probe;
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->value, 7);
    EXPECT_EQ(Probe::constructed, 1);
    delete probe;
}

TEST(GlobalNew, StandardContainersUseIt)
{
    const uint64_t before = MainHeap::GetAllocatedBytes();
    {
        std::vector<int> values(1000, 3);
        EXPECT_GE(MainHeap::GetAllocatedBytes(), before + 1000 * sizeof(int));
    }
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before);
}

} // namespace
