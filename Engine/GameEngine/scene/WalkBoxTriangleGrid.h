#pragma once

// A grid over the x-z plane that finds the triangle of a walk box nearest a point without measuring
// every triangle. Each cell lists the triangles whose bounds (widened by a margin that covers the
// rounding of a nearest-point computation) meet it; a search measures the cells ring by ring
// outward from the point and stops once no unmeasured triangle can come nearer than the best so
// far. Triangles whose nearest points float arithmetic cannot place that closely (a corner under
// about two degrees, a coordinate that is not finite, or bounds spanning very many cells) are
// measured by every search. The result is exactly what measuring every triangle in order gives:
// the least measure, the lowest index among equal ones.
//
// The grid holds only positions; flags are the measure's to judge. It is built for the triangles
// and vertices of the moment and must be invalidated when they change.

#include <cstdint>
#include <vector>

#include "core/math/Vector3.h"

class WalkBoxes;

class WalkBoxTriangleGrid
{
public:
    // The squared distance from the search's point to a point of triangle `tri` as the caller
    // measures it, or infinity (or NaN) to leave the triangle out.
    using Measure = float (*)(const void* context, int32_t tri);

    // Forgets the cells; the next search builds them again.
    void Invalidate() { mBuilt = false; }

    // The triangle of `boxes` with the least measure from `position` (the lowest index among
    // equal measures), -1 when every measure is infinite or NaN. Builds the cells first when they
    // are not built for these triangles. `position` must be finite.
    int32_t FindNearest(const WalkBoxes& boxes, const Vector3& position, Measure measure, const void* context);

private:
    struct Bounds
    {
        Vector3 mMin;
        Vector3 mMax;
        float mSlack = 0.0f;  // share of the distance to the bounds that rounding may take off
        float mMargin = 0.0f; // and the distance it may take off besides
    };

    void Build(const WalkBoxes& boxes);
    bool IsBuiltFor(const WalkBoxes& boxes) const;
    int32_t CellX(double x) const;
    int32_t CellZ(double z) const;
    // Least distance in the x-z plane from the point to grid cells outside columns [i0, i1] x rows
    // [j0, j1]; negative when there are none.
    double DistanceBeyond(double x, double z, int32_t i0, int32_t i1, int32_t j0, int32_t j1) const;

    bool mBuilt = false;
    int32_t mTriCount = 0;
    int32_t mVertCount = 0;
    double mOriginX = 0.0;
    double mOriginZ = 0.0;
    double mCellSize = 1.0;
    int32_t mColumns = 0;
    int32_t mRows = 0;
    double mMaxSlack = 0.0;
    float mMaxMargin = 0.0f;
    std::vector<Bounds> mBounds;       // per triangle
    std::vector<int32_t> mCellStart;   // per cell, into mCellTris; one more entry at the end
    std::vector<int32_t> mCellTris;    // triangles by cell
    std::vector<int32_t> mEverySearch; // triangles every search measures
};
