#pragma once

#include <cstddef>
#include <cstdint>

#include "core/geometry/MeshLoadResult.h"

struct Vector3;

// Tetrahedralisation of scattered 3D sample points (light probes), used to find which cell holds
// a point and with which weights of the cell's corners. Points outside the convex hull fall into
// hull cells whose outer corners are pushed outward along per-vertex hull vectors.
// The three arrays live back to back in one 32-byte-aligned heap block, which is also the stored
// form: the cells, then the vertices, then the hull vectors, little-endian, without gaps.
class TetrahedralMeshData
{
public:
    // Corner index c3 of a hull cell: the extrusion parameter solves a quadratic or a cubic.
    static constexpr uint16_t kHullQuadratic = 0xFFFE;
    static constexpr uint16_t kHullCubic = 0xFFFF;

    struct Tetrahedron
    {
        float mRows[3][4];      // weight matrix rows (interior) or polynomial rows (hull)
        int32_t mNeighbours[4]; // cell across the face opposite corner 0..3
        uint16_t mCorners[4];   // vertex indices c0..c3; c3 >= kHullQuadratic marks a hull cell
    };
    static_assert(sizeof(Tetrahedron) == 72, "stored cell record is 72 bytes");

    int32_t mTetrahedraCount = 0;
    int32_t mVertexCount = 0;
    Tetrahedron* mpTetrahedra = nullptr;
    Vector3* mpVertices = nullptr;
    Vector3* mpHullVectors = nullptr;
    int32_t mReserved = 0;
    void* mpBlock = nullptr;
    int32_t mBlockSize = 0;

    TetrahedralMeshData() = default;
    ~TetrahedralMeshData();
    TetrahedralMeshData(const TetrahedralMeshData&) = delete;
    TetrahedralMeshData& operator=(const TetrahedralMeshData&) = delete;

    // Bytes of the block for the given counts; -1 when negative or beyond int32.
    static int64_t BlockSizeFor(int64_t tetrahedraCount, int64_t vertexCount);

    // One block for the current counts; false (and no block) when the counts are invalid or
    // the heap is exhausted. A block held before is released first.
    bool Allocate();
    void Free();

    // Every neighbour index names a cell, every corner index a vertex (c3 may be a hull mark).
    bool Validate() const;

    // Reads the stored form: int32 cell count, int32 vertex count, then the block. The data is
    // validated before the mesh takes it; on any failure the mesh is left empty.
    // On success *pConsumed (when given) receives the bytes read.
    MeshLoadResult LoadFromBytes(const void* pData, size_t size, size_t* pConsumed = nullptr);

    // Cell containing point (walk from startCell) and the four corner weights of point in it.
    // Neighbours outside the mesh end the walk in the current cell; a cell naming a vertex outside
    // the mesh ends it there with zero weights.
    int32_t Locate(const Vector3& point, float outWeights[4], int32_t startCell) const;

private:
    void ComputeWeights(const Tetrahedron& cell, const Vector3& point, float outWeights[4]) const;
};

// Barycentric weights (of a, b, c) of p projected onto the plane of the triangle a, b, c.
void BarycentricInTriangle(float outWeights[3], const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);
