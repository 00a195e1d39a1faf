#pragma once

// The lookup structure of a blend graph's parameter space, chosen by its geometry dimension: keys
// from a parameter value to an entry index (1), a triangulation of the entries' points (2) or a
// tetrahedralisation (3). A graph and its copies share one immutable structure.

#include <cstdint>

#include "animation/KeyframedValue.h"
#include "core/geometry/DelaunayTriangleSet.h"
#include "core/geometry/TetrahedralMeshData.h"

class BlendGraphGeometry
{
public:
    explicit BlendGraphGeometry(int32_t dimensions) : mDimensions(dimensions) {}
    BlendGraphGeometry(const BlendGraphGeometry&) = delete;
    BlendGraphGeometry& operator=(const BlendGraphGeometry&) = delete;

    // True when a lookup can name an entry: at least one key, triangle or tetrahedron of the
    // structure the dimension selects.
    bool HasSimplices() const;

    int32_t mDimensions = 0;
    KeyframedValue<int32_t> mKeys;
    DelaunayTriangleSet mTriangles;
    TetrahedralMeshData mTetrahedra;
};
