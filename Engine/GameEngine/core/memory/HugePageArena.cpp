#include "core/memory/HugePageArena.h"

#include "core/memory/TLSF.h"
#include "os/HugePages.h"

namespace
{

// The heap identifier its sub-heap records (the general heap's "Heap All").
constexpr HeapID kArenaHeap = -1;

} // namespace

bool HugePageArena::Create(size_t reserveBytes)
{
    if (mBase != nullptr)
        return false;
    const size_t bytes =
        (reserveBytes < os::kHugePageBytes ? os::kHugePageBytes : reserveBytes + os::kHugePageBytes - 1) &
        ~(os::kHugePageBytes - 1);
    char* range = static_cast<char*>(os::ReserveHugePageRange(bytes));
    if (range == nullptr)
        return false;
    // A huge page is resident whole at its first write: making the pages ahead of the carving
    // resident would only repeat that.
    if (!mHeap.Initialize(kArenaHeap, range, range + os::kHugePageBytes, false))
    {
        os::ReleaseHugePageRange(range, bytes);
        return false;
    }
    mBase = range;
    mEnd = range + bytes;
    return true;
}

void HugePageArena::Destroy()
{
    if (mBase == nullptr)
        return;
    mHeap.Reset();
    os::ReleaseHugePageRange(mBase, static_cast<size_t>(mEnd - mBase));
    mBase = nullptr;
    mEnd = nullptr;
}

size_t HugePageArena::ChunksInUse() const
{
    return mBase == nullptr ? 0 : static_cast<size_t>(mHeap.GetCapacity()) / os::kHugePageBytes;
}

bool HugePageArena::AddChunk()
{
    char* next = mBase + ChunksInUse() * os::kHugePageBytes;
    return static_cast<size_t>(mEnd - next) >= os::kHugePageBytes && mHeap.Extend(next + os::kHugePageBytes);
}

void* HugePageArena::Alloc(size_t size)
{
    if (mBase == nullptr || size == 0 || size >= kBlockLimit)
        return nullptr;
    void* block = mHeap.Alloc(size);
    while (block == nullptr && AddChunk())
        block = mHeap.Alloc(size);
    return block;
}

void* HugePageArena::Realloc(void* block, size_t size)
{
    if (mBase == nullptr || size == 0 || size >= kBlockLimit)
        return nullptr;
    void* moved = mHeap.Realloc(block, size);
    while (moved == nullptr && AddChunk())
        moved = mHeap.Realloc(block, size);
    return moved;
}

size_t HugePageArena::BlockSize(const void* block)
{
    return tlsf_block_size(const_cast<void*>(block));
}
