#pragma once

// Storage shared by the interpolation meshes (TetrahedralMeshData, DelaunayTriangleSet): one
// 32-byte-aligned heap block holding the cells, then the vertices, then one hull vector per
// vertex, back to back. The block is also the stored form, behind two int32 counts (cells, then
// vertices). A mesh keeps its own member names; CellMeshBlock sees them by reference and does the
// sizing, allocation, index checks and loading once for both kinds.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/geometry/MeshLoadResult.h"

namespace CellMeshDetail
{
// Bytes of the block; -1 when a count is negative or the size is beyond int32.
int64_t BlockSize(int64_t cellCount, int64_t vertexCount, int64_t cellBytes, int64_t vertexBytes);
// A 32-byte-aligned heap block of size bytes; null when the heap is exhausted.
void* AcquireBlock(size_t size);
void ReleaseBlock(void* block);
} // namespace CellMeshDetail

template <class Cell, class Vertex>
struct CellMeshBlock
{
    int32_t& cellCount;
    int32_t& vertexCount;
    Cell*& cells;
    Vertex*& vertices;
    Vertex*& hullVectors;
    void*& block;
    int32_t& blockSize;

    // Every vertex comes with its hull vector.
    static int64_t SizeFor(int64_t cells, int64_t vertices)
    {
        return CellMeshDetail::BlockSize(cells, vertices, sizeof(Cell), 2 * sizeof(Vertex));
    }

    // Releases the block and clears the views of it; the counts stay.
    void ReleaseBlock() const
    {
        if (block)
            CellMeshDetail::ReleaseBlock(block);
        block = nullptr;
        blockSize = 0;
        cells = nullptr;
        vertices = nullptr;
        hullVectors = nullptr;
    }

    // A block held before goes; the counts stay, they size the new one.
    bool Allocate() const
    {
        ReleaseBlock();
        const int64_t size = SizeFor(cellCount, vertexCount);
        if (size < 0)
            return false;
        if (size == 0)
            return true;
        void* fresh = CellMeshDetail::AcquireBlock(static_cast<size_t>(size));
        if (!fresh)
            return false;
        auto* bytes = static_cast<uint8_t*>(fresh);
        block = fresh;
        blockSize = static_cast<int32_t>(size);
        cells = reinterpret_cast<Cell*>(bytes);
        vertices = reinterpret_cast<Vertex*>(bytes + sizeof(Cell) * static_cast<size_t>(cellCount));
        hullVectors = vertices + vertexCount;
        return true;
    }

    void Free() const
    {
        ReleaseBlock();
        cellCount = 0;
        vertexCount = 0;
    }

    // Every neighbour index names a cell and the first usedCorners(cell) corner indices name
    // vertices (the others may hold a hull mark).
    template <class UsedCorners>
    static bool Validate(const Cell* cells, int32_t cellCount, const Vertex* vertices, int32_t vertexCount,
                         UsedCorners usedCorners)
    {
        if (cellCount < 0 || vertexCount < 0)
            return false;
        if (cellCount == 0)
            return true;
        if (!cells || !vertices || vertexCount == 0)
            return false;
        for (int32_t i = 0; i < cellCount; ++i)
        {
            const Cell& cell = cells[i];
            for (int32_t n : cell.mNeighbours)
                if (n < 0 || n >= cellCount)
                    return false;
            const int corners = usedCorners(cell);
            for (int k = 0; k < corners; ++k)
                if (cell.mCorners[k] >= vertexCount)
                    return false;
        }
        return true;
    }

    // Reads the stored form; validate() checks the mesh once it holds the data. On any failure
    // the mesh is left empty; on success *pConsumed (when given) receives the bytes read.
    template <class ValidateMesh>
    MeshLoadResult Load(const void* pData, size_t size, size_t* pConsumed, ValidateMesh validate) const
    {
        Free();
        if (pConsumed)
            *pConsumed = 0;
        const auto* bytes = static_cast<const uint8_t*>(pData);
        int32_t counts[2];
        if (!bytes || size < sizeof(counts))
            return eMeshLoad_Truncated;
        std::memcpy(counts, bytes, sizeof(counts));
        const int64_t size64 = SizeFor(counts[0], counts[1]);
        if (size64 < 0)
            return eMeshLoad_BadCounts;
        if (static_cast<uint64_t>(size64) > size - sizeof(counts))
            return eMeshLoad_Truncated;
        cellCount = counts[0];
        vertexCount = counts[1];
        if (!Allocate())
        {
            // A mesh without its block must not keep counts that Locate would trust.
            Free();
            return eMeshLoad_OutOfMemory;
        }
        if (size64 > 0)
            std::memcpy(block, bytes + sizeof(counts), static_cast<size_t>(size64));
        if (!validate())
        {
            Free();
            return eMeshLoad_BadIndex;
        }
        if (pConsumed)
            *pConsumed = sizeof(counts) + static_cast<size_t>(size64);
        return eMeshLoad_OK;
    }
};
