#include "containers/DArray.h"

#include "core/memory/MainHeap.h"

namespace
{
// Heap blocks are measured in 32 bits; keep room for the block header and alignment padding.
constexpr uint64_t kMaxStorageBytes = 0xFFFFFFFFull - 4096;
} // namespace

void* AllocateArrayStorage(int64_t count, size_t elementSize, size_t alignment)
{
    if (count < 1 || elementSize == 0)
        return nullptr;
    if (static_cast<uint64_t>(count) > kMaxStorageBytes / elementSize)
        return nullptr;
    return MainHeapAlloc(static_cast<uint64_t>(count) * elementSize, AllocParams{-1, alignment});
}

bool ResizePlainArrayStorage(void*& pStorage, int64_t count, size_t elementSize, size_t alignment)
{
    if (count < 1)
    {
        FreeArrayStorage(pStorage);
        pStorage = nullptr;
        return true;
    }
    if (!pStorage)
    {
        void* block = AllocateArrayStorage(count, elementSize, alignment);
        if (!block)
            return false;
        pStorage = block;
        return true;
    }
    if (elementSize == 0 || static_cast<uint64_t>(count) > kMaxStorageBytes / elementSize)
        return false;
    void* block = MainHeap::Realloc(pStorage, static_cast<uint64_t>(count) * elementSize);
    if (!block)
        return false;
    pStorage = block;
    return true;
}

void FreeArrayStorage(void* pStorage)
{
    // Most arrays that go never had a block.
    if (pStorage != nullptr)
        MainHeapFree(pStorage);
}
