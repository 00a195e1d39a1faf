#include "core/memory/SubHeap.h"

#include <cstring>

#include "core/memory/TLSF.h"

namespace
{
// Accounting charge per block beyond its TLSF size.
constexpr uint64_t kBlockCharge = 16;
// Charge of an empty sub-heap.
constexpr uint64_t kBaseCharge = 8;

constexpr size_t kQuickSmallest = 24;
constexpr size_t kQuickLargest = 1024;
constexpr size_t kQuickStep = 8;
// Each list keeps at most 256 blocks and at most 32 KiB: enough for the blocks one collector sweep
// of script churn frees to come back through the lists instead of the TLSF search. A failed
// allocation empties the lists first, so they never starve a request.
constexpr size_t kQuickListBytes = 32768;
constexpr int32_t kQuickListBlocks = 256;

constexpr int kQuickListCount = static_cast<int>((kQuickLargest - kQuickSmallest) / kQuickStep) + 1;

struct QuickLimits
{
    constexpr QuickLimits()
    {
        for (int i = 0; i < kQuickListCount; ++i)
        {
            const size_t byBytes = kQuickListBytes / (kQuickSmallest + static_cast<size_t>(i) * kQuickStep);
            limit[i] =
                byBytes < static_cast<size_t>(kQuickListBlocks) ? static_cast<int32_t>(byBytes) : kQuickListBlocks;
        }
    }
    int32_t limit[kQuickListCount] = {};
};
constexpr QuickLimits kQuickLimits;

// The block size TLSF gives a request (8-byte steps, at least 24 bytes); 0 when it cannot.
size_t RequestBlockSize(size_t size)
{
    if (size == 0 || size >= (size_t(1) << 32))
        return 0;
    const size_t aligned = (size + 7) & ~size_t(7);
    return aligned < kQuickSmallest ? kQuickSmallest : aligned;
}

int QuickIndex(size_t blockSize)
{
    if (blockSize < kQuickSmallest || blockSize > kQuickLargest)
        return -1;
    return static_cast<int>((blockSize - kQuickSmallest) / kQuickStep);
}

void* NextOf(void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}
} // namespace

bool SubHeap::Initialize(HeapID heap, void* start, void* end, bool populateAhead)
{
    Reset();
    mHeap = heap;
    char* begin = static_cast<char*>(start);
    char* finish = static_cast<char*>(end);
    if (begin == nullptr || finish <= begin)
        return false;
    const size_t bytes = static_cast<size_t>(finish - begin);
    mControl = tlsf_create_with_pool(begin, bytes);
    if (mControl == nullptr)
        return false;
    mStart = begin;
    mEnd = finish;
    mPopulateAhead = populateAhead;
    mGrowthEdge.Reset(begin, populateAhead ? finish : begin);
    mCapacity = bytes;
    mUsedBytes = kBaseCharge;
    return true;
}

bool SubHeap::Extend(void* newEnd)
{
    char* finish = static_cast<char*>(newEnd);
    if (mControl == nullptr || finish <= mEnd)
        return false;
    const size_t added = static_cast<size_t>(finish - mEnd);
    // The new pool's first block record starts just before it, over bytes the old pool never uses.
    if (tlsf_add_pool(mControl, mEnd, added) == nullptr)
        return false;
    mEnd = finish;
    mCapacity += added;
    if (mPopulateAhead)
        mGrowthEdge.ExtendTo(finish);
    return true;
}

void SubHeap::Reset()
{
    static_assert(kQuickLists == kQuickListCount, "one list per block size up to 1024 bytes");
    for (int i = 0; i < kQuickLists; ++i)
    {
        mQuickHead[i] = nullptr;
        mQuickCount[i] = 0;
    }
    mQuickAny = false;
    mControl = nullptr;
    mStart = nullptr;
    mEnd = nullptr;
    mPopulateAhead = true;
    mGrowthEdge.Reset(nullptr, nullptr);
    mCapacity = 0;
    mUsedBytes = 0;
}

void SubHeap::Account(void* block, bool adding)
{
    const uint64_t charge = tlsf_block_size(block) + kBlockCharge;
    if (adding)
        mUsedBytes += charge;
    else
        mUsedBytes = mUsedBytes > charge ? mUsedBytes - charge : 0;
}

void SubHeap::ReleaseQuickBlocks()
{
    for (int i = 0; i < kQuickLists; ++i)
    {
        void* block = mQuickHead[i];
        while (block != nullptr)
        {
            void* next = NextOf(block);
            tlsf_free(mControl, block);
            block = next;
        }
        mQuickHead[i] = nullptr;
        mQuickCount[i] = 0;
    }
    mQuickAny = false;
}

void* SubHeap::Alloc(size_t size)
{
    if (mControl == nullptr)
        return nullptr;
    const int quick = QuickIndex(RequestBlockSize(size));
    if (quick >= 0 && mQuickHead[quick] != nullptr)
    {
        void* block = mQuickHead[quick];
        mQuickHead[quick] = NextOf(block);
        --mQuickCount[quick];
        mUsedBytes += kQuickSmallest + static_cast<size_t>(quick) * kQuickStep + kBlockCharge;
        return block;
    }
    void* block = tlsf_malloc(mControl, size);
    if (block == nullptr && mQuickAny)
    {
        ReleaseQuickBlocks();
        block = tlsf_malloc(mControl, size);
    }
    if (block != nullptr)
    {
        Account(block, true);
        mGrowthEdge.AfterCarve(block, size);
    }
    return block;
}

void* SubHeap::AllocAligned(size_t size, size_t alignment)
{
    if (mControl == nullptr)
        return nullptr;
    void* block = tlsf_memalign(mControl, alignment, size);
    if (block == nullptr && mQuickAny)
    {
        ReleaseQuickBlocks();
        block = tlsf_memalign(mControl, alignment, size);
    }
    if (block != nullptr)
    {
        Account(block, true);
        mGrowthEdge.AfterCarve(block, size);
    }
    return block;
}

void* SubHeap::Realloc(void* block, size_t size)
{
    if (block == nullptr)
        return Alloc(size);
    if (!Contains(block))
        return nullptr;
    if (size == 0)
    {
        Free(block);
        return nullptr;
    }
    const uint64_t oldCharge = tlsf_block_size(block) + kBlockCharge;
    void* moved = tlsf_realloc(mControl, block, size);
    if (moved == nullptr && mQuickAny)
    {
        ReleaseQuickBlocks();
        moved = tlsf_realloc(mControl, block, size);
    }
    if (moved == nullptr)
        return nullptr;
    mUsedBytes = mUsedBytes > oldCharge ? mUsedBytes - oldCharge : 0;
    Account(moved, true);
    mGrowthEdge.AfterCarve(moved, size);
    return moved;
}

void SubHeap::Free(void* block)
{
    if (!Contains(block))
        return;
    const size_t blockSize = tlsf_block_size(block);
    const uint64_t charge = blockSize + kBlockCharge;
    mUsedBytes = mUsedBytes > charge ? mUsedBytes - charge : 0;
    const int quick = QuickIndex(blockSize);
    if (quick >= 0 && mQuickCount[quick] < kQuickLimits.limit[quick])
    {
        std::memcpy(block, &mQuickHead[quick], sizeof(void*));
        mQuickHead[quick] = block;
        ++mQuickCount[quick];
        mQuickAny = true;
        return;
    }
    tlsf_free(mControl, block);
}

bool SubHeap::Contains(const void* block) const
{
    const char* p = static_cast<const char*>(block);
    return mEnd != nullptr && p != nullptr && p >= mStart && p <= mEnd - 1;
}

float SubHeap::GetUsedFraction() const
{
    if (mCapacity == 0)
        return 0.0f;
    return static_cast<float>(mUsedBytes) / static_cast<float>(mCapacity);
}
