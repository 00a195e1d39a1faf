#include "core/geometry/CellMeshBlock.h"

#include "core/memory/MainHeap.h"

namespace
{
// Cells and vertices are read with vector loads straight from the block.
constexpr uint64_t kBlockAlignment = 32;
} // namespace

int64_t CellMeshDetail::BlockSize(int64_t cellCount, int64_t vertexCount, int64_t cellBytes, int64_t vertexBytes)
{
    if (cellCount < 0 || vertexCount < 0)
        return -1;
    const int64_t size = cellBytes * cellCount + vertexBytes * vertexCount;
    return size > INT32_MAX ? -1 : size;
}

void* CellMeshDetail::AcquireBlock(size_t size)
{
    return MainHeapAlloc(size, AllocParams{-1, kBlockAlignment});
}

void CellMeshDetail::ReleaseBlock(void* block)
{
    MainHeapFree(block);
}
