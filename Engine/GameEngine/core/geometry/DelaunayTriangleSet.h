#pragma once

#include <cstddef>
#include <cstdint>

#include "core/geometry/MeshLoadResult.h"

struct Vector2;

// Triangulation of scattered 2D sample points (blend-graph parameter spaces), used to find which
// triangle holds a point and with which weights of its corners. Points outside the convex hull
// fall into hull cells built on a hull edge whose ends are pushed outward along hull vectors.
// Same single-block layout as TetrahedralMeshData: cells, vertices, hull vectors.
class DelaunayTriangleSet
{
public:
    // Corner index c2 at or above this marks a hull cell (its edge c0-c1 lies on the hull).
    static constexpr uint16_t kHullMark = 0xFFFE;

    struct Triangle
    {
        int32_t mNeighbours[3]; // cell across the edge opposite corner 0..2
        uint16_t mCorners[3];   // vertex indices c0..c2
        uint16_t mUnused;
    };
    static_assert(sizeof(Triangle) == 20, "stored cell record is 20 bytes");

    int32_t mTriCount = 0;
    int32_t mVertexCount = 0;
    Triangle* mpTriangles = nullptr;
    Vector2* mpVertices = nullptr;
    Vector2* mpHullVectors = nullptr;
    int32_t mReserved = 0;
    void* mpBlock = nullptr;
    int32_t mBlockSize = 0;

    DelaunayTriangleSet() = default;
    ~DelaunayTriangleSet();
    DelaunayTriangleSet(const DelaunayTriangleSet&) = delete;
    DelaunayTriangleSet& operator=(const DelaunayTriangleSet&) = delete;

    static int64_t BlockSizeFor(int64_t triCount, int64_t vertexCount);

    bool Allocate();
    void Free();
    bool Validate() const;
    MeshLoadResult LoadFromBytes(const void* pData, size_t size, size_t* pConsumed = nullptr);

    // Cell containing point (walk from startCell), the three corner weights, and whether the
    // walk stayed inside the hull (false once any hull cell was evaluated).
    int32_t Locate(const Vector2& point, float outWeights[3], int32_t startCell, bool& outInside) const;

private:
    void ComputeWeights(const Triangle& cell, const Vector2& point, float outWeights[3]) const;
};

void BarycentricInTriangle2D(float outWeights[3], const Vector2& p, const Vector2& a, const Vector2& b,
                             const Vector2& c);

// Intersection of the ray from p along d with the ray from q along e; false when they are
// (nearly) parallel or meet behind either start.
bool RaysIntersect2D(const Vector2& p, const Vector2& d, const Vector2& q, const Vector2& e, Vector2& outHit);
