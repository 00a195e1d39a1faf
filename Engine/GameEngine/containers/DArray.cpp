#include "containers/DArray.h"

#include "core/MainHeap.h"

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

void* ReallocateArrayStorage(void* pStorage, int64_t count, size_t elementSize)
{
    if (!pStorage || count < 1 || elementSize == 0)
        return nullptr;
    if (static_cast<uint64_t>(count) > kMaxStorageBytes / elementSize)
        return nullptr;
    return MainHeap::Realloc(pStorage, static_cast<uint64_t>(count) * elementSize);
}

void FreeArrayStorage(void* pStorage)
{
    MainHeapFree(pStorage);
}
