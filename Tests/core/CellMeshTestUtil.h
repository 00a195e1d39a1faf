#pragma once

// What the tests of the interpolation meshes (TetrahedralMeshData, DelaunayTriangleSet) share.

#include <cstdint>
#include <cstring>
#include <vector>

namespace CellMeshTest
{
// The stored form of a mesh: the cell count, the vertex count, then the block as it is.
inline std::vector<uint8_t> Pack(int32_t cellCount, int32_t vertexCount, const void* block, int32_t blockSize)
{
    std::vector<uint8_t> bytes(8 + blockSize);
    std::memcpy(bytes.data(), &cellCount, 4);
    std::memcpy(bytes.data() + 4, &vertexCount, 4);
    std::memcpy(bytes.data() + 8, block, blockSize);
    return bytes;
}

// Vertex v at corners[v], its hull vector pointing away from the centre.
template <class Point, int N>
void PlaceCorners(Point* vertices, Point* hullVectors, const Point (&corners)[N], const Point& centre)
{
    for (int v = 0; v < N; ++v)
    {
        vertices[v] = corners[v];
        hullVectors[v] = corners[v] - centre;
    }
}
} // namespace CellMeshTest
