// The grid behind the nearest-triangle search of walk boxes (scene/WalkBoxTriangleGrid.h).
//
// Why skipping a triangle is safe: a nearest point computed in float lies within
// k * D + m of the triangle's bounds, D being the point's distance to those bounds, with
// k = c * eps / s and m = k * 2 * (extent + largest coordinate), where s is the least squared sine
// of the triangle's corners (the barycentric solve divides by it) and c covers the few roundings
// of each step. So no computed distance can fall below (1 - k) * D - m, and a triangle whose bound
// exceeds the best measure so far cannot beat it. Thin triangles (s below a floor) would make k
// large; every search measures them instead.

#include "scene/WalkBoxTriangleGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scene/WalkBoxes.h"

namespace
{
constexpr double kGridRoundingSteps = 64.0;
constexpr double kGridFloatEpsilon = 1.1920928955078125e-7;
constexpr double kGridThinCornerSine2 = 1e-3;
constexpr int64_t kGridMaxCellsPerTriangle = 1024;

// Squared sine of the angle between u and v, in double; NaN when either is zero.
double GridCornerSine2(const Vector3& u, const Vector3& v)
{
    const double ux = u.x, uy = u.y, uz = u.z, vx = v.x, vy = v.y, vz = v.z;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return (cx * cx + cy * cy + cz * cz) / ((ux * ux + uy * uy + uz * uz) * (vx * vx + vy * vy + vz * vz));
}

double GridGap(double value, double low, double high)
{
    return std::max({low - value, 0.0, value - high});
}
} // namespace

bool WalkBoxTriangleGrid::IsBuiltFor(const WalkBoxes& boxes) const
{
    return mBuilt && mTriCount == boxes.mTris.GetSize() && mVertCount == boxes.mVerts.GetSize();
}

int32_t WalkBoxTriangleGrid::CellX(double x) const
{
    const double cell = std::floor((x - mOriginX) / mCellSize);
    return static_cast<int32_t>(std::clamp(cell, 0.0, static_cast<double>(mColumns - 1)));
}

int32_t WalkBoxTriangleGrid::CellZ(double z) const
{
    const double cell = std::floor((z - mOriginZ) / mCellSize);
    return static_cast<int32_t>(std::clamp(cell, 0.0, static_cast<double>(mRows - 1)));
}

void WalkBoxTriangleGrid::Build(const WalkBoxes& boxes)
{
    const int32_t count = boxes.mTris.GetSize();
    mBuilt = true;
    mTriCount = count;
    mVertCount = boxes.mVerts.GetSize();
    mColumns = 0;
    mRows = 0;
    mMaxMargin = 0.0f;
    mMaxSlack = 0.0;
    mBounds.assign(static_cast<size_t>(count), Bounds{});
    mCellStart.clear();
    mCellTris.clear();
    mEverySearch.clear();

    std::vector<int32_t> gridded;
    gridded.reserve(static_cast<size_t>(count));
    double minX = std::numeric_limits<double>::infinity(), minZ = minX;
    double maxX = -minX, maxZ = -minX;
    for (int32_t t = 0; t < count; ++t)
    {
        const WalkBoxes::Tri& tri = boxes.mTris[t];
        const bool indexed =
            std::all_of(tri.mVerts.begin(), tri.mVerts.end(), [this](int v) { return v >= 0 && v < mVertCount; });
        if (!indexed)
        {
            mEverySearch.push_back(t);
            continue;
        }
        const Vector3 a = boxes.mVerts[tri.mVerts[0]].mPos;
        const Vector3 b = boxes.mVerts[tri.mVerts[1]].mPos;
        const Vector3 c = boxes.mVerts[tri.mVerts[2]].mPos;
        const double sine2 =
            std::min({GridCornerSine2(b - a, c - a), GridCornerSine2(c - b, a - b), GridCornerSine2(a - c, b - c)});
        if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c) || !(sine2 >= kGridThinCornerSine2))
        {
            mEverySearch.push_back(t);
            continue;
        }
        Bounds& bounds = mBounds[static_cast<size_t>(t)];
        bounds.mMin = Vector3(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z}));
        bounds.mMax = Vector3(std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z}));
        const double extent = std::max({static_cast<double>(bounds.mMax.x) - bounds.mMin.x,
                                        static_cast<double>(bounds.mMax.y) - bounds.mMin.y,
                                        static_cast<double>(bounds.mMax.z) - bounds.mMin.z});
        const double largest = std::max({std::fabs(bounds.mMin.x), std::fabs(bounds.mMin.y), std::fabs(bounds.mMin.z),
                                         std::fabs(bounds.mMax.x), std::fabs(bounds.mMax.y), std::fabs(bounds.mMax.z)});
        const double slack = kGridRoundingSteps * kGridFloatEpsilon / sine2;
        bounds.mSlack = static_cast<float>(slack);
        bounds.mMargin = static_cast<float>(slack * 2.0 * (extent + largest));
        mMaxSlack = std::max(mMaxSlack, slack);
        mMaxMargin = std::max(mMaxMargin, bounds.mMargin);
        minX = std::min(minX, static_cast<double>(bounds.mMin.x) - bounds.mMargin);
        maxX = std::max(maxX, static_cast<double>(bounds.mMax.x) + bounds.mMargin);
        minZ = std::min(minZ, static_cast<double>(bounds.mMin.z) - bounds.mMargin);
        maxZ = std::max(maxZ, static_cast<double>(bounds.mMax.z) + bounds.mMargin);
        gridded.push_back(t);
    }
    if (gridded.empty())
        return;

    // About one cell per triangle over the area they cover.
    const double width = maxX - minX, depth = maxZ - minZ;
    const double n = static_cast<double>(gridded.size());
    double cell = std::sqrt(width * depth / n);
    if (!(cell > 0.0) || !std::isfinite(cell))
        cell = std::max(width, depth) / n;
    if (!(cell > 0.0) || !std::isfinite(cell))
        cell = 1.0;
    const double maxCells = 4.0 * n + 16.0;
    while (std::max(1.0, std::ceil(width / cell)) * std::max(1.0, std::ceil(depth / cell)) > maxCells)
        cell *= 1.5;
    mOriginX = minX;
    mOriginZ = minZ;
    mCellSize = cell;
    mColumns = static_cast<int32_t>(std::max(1.0, std::ceil(width / cell)));
    mRows = static_cast<int32_t>(std::max(1.0, std::ceil(depth / cell)));

    struct Span
    {
        int32_t tri, i0, i1, j0, j1;
    };
    std::vector<Span> spans;
    spans.reserve(gridded.size());
    mCellStart.assign(static_cast<size_t>(mColumns) * static_cast<size_t>(mRows) + 1, 0);
    for (const int32_t t : gridded)
    {
        const Bounds& bounds = mBounds[static_cast<size_t>(t)];
        const Span span{t, CellX(static_cast<double>(bounds.mMin.x) - bounds.mMargin),
                        CellX(static_cast<double>(bounds.mMax.x) + bounds.mMargin),
                        CellZ(static_cast<double>(bounds.mMin.z) - bounds.mMargin),
                        CellZ(static_cast<double>(bounds.mMax.z) + bounds.mMargin)};
        const int64_t cells = int64_t{span.i1 - span.i0 + 1} * int64_t{span.j1 - span.j0 + 1};
        if (cells > kGridMaxCellsPerTriangle)
        {
            mEverySearch.push_back(t);
            continue;
        }
        spans.push_back(span);
        for (int32_t j = span.j0; j <= span.j1; ++j)
            for (int32_t i = span.i0; i <= span.i1; ++i)
                ++mCellStart[static_cast<size_t>(j) * mColumns + i + 1];
    }
    for (size_t k = 1; k < mCellStart.size(); ++k)
        mCellStart[k] += mCellStart[k - 1];
    mCellTris.resize(static_cast<size_t>(mCellStart.back()));
    std::vector<int32_t> fill(mCellStart.begin(), mCellStart.end() - 1);
    for (const Span& span : spans)
        for (int32_t j = span.j0; j <= span.j1; ++j)
            for (int32_t i = span.i0; i <= span.i1; ++i)
                mCellTris[static_cast<size_t>(fill[static_cast<size_t>(j) * mColumns + i]++)] = span.tri;
    std::sort(mEverySearch.begin(), mEverySearch.end());
}

double WalkBoxTriangleGrid::DistanceBeyond(double x, double z, int32_t i0, int32_t i1, int32_t j0, int32_t j1) const
{
    const double left = mOriginX, right = mOriginX + mColumns * mCellSize;
    const double bottom = mOriginZ, top = mOriginZ + mRows * mCellSize;
    const auto toRect = [&](double x0, double x1, double z0, double z1) {
        return std::hypot(GridGap(x, x0, x1), GridGap(z, z0, z1));
    };
    double nearest = std::numeric_limits<double>::infinity();
    if (i0 > 0)
        nearest = std::min(nearest, toRect(left, mOriginX + i0 * mCellSize, bottom, top));
    if (i1 < mColumns - 1)
        nearest = std::min(nearest, toRect(mOriginX + (i1 + 1) * mCellSize, right, bottom, top));
    if (j0 > 0)
        nearest = std::min(nearest, toRect(left, right, bottom, mOriginZ + j0 * mCellSize));
    if (j1 < mRows - 1)
        nearest = std::min(nearest, toRect(left, right, mOriginZ + (j1 + 1) * mCellSize, top));
    return std::isinf(nearest) ? -1.0 : nearest;
}

int32_t WalkBoxTriangleGrid::FindNearest(const WalkBoxes& boxes, const Vector3& position, Measure measure,
                                         const void* context)
{
    if (!IsBuiltFor(boxes))
        Build(boxes);
    float best = std::numeric_limits<float>::infinity();
    int32_t bestTri = -1;
    const auto consider = [&](int32_t t) {
        const float distance = measure(context, t);
        if (distance < best || (distance == best && t < bestTri))
        {
            best = distance;
            bestTri = t;
        }
    };
    // Whether every point at `distance` or more from the bounds of a triangle with this slack and
    // margin measures more than the best so far.
    const auto outOfReach = [&](double distance, double slack, double margin) {
        const double reach = (1.0 - slack) * distance - margin;
        return reach > 0.0 && reach * reach > static_cast<double>(best);
    };

    for (const int32_t t : mEverySearch)
        consider(t);
    if (mColumns == 0)
        return bestTri;

    const double px = position.x, py = position.y, pz = position.z;
    const auto visitCell = [&](int32_t i, int32_t j) {
        const size_t cell = static_cast<size_t>(j) * mColumns + i;
        for (int32_t k = mCellStart[cell]; k < mCellStart[cell + 1]; ++k)
        {
            const int32_t t = mCellTris[static_cast<size_t>(k)];
            const Bounds& b = mBounds[static_cast<size_t>(t)];
            const double gap = std::sqrt(GridGap(px, b.mMin.x, b.mMax.x) * GridGap(px, b.mMin.x, b.mMax.x) +
                                         GridGap(py, b.mMin.y, b.mMax.y) * GridGap(py, b.mMin.y, b.mMax.y) +
                                         GridGap(pz, b.mMin.z, b.mMax.z) * GridGap(pz, b.mMin.z, b.mMax.z));
            if (!outOfReach(gap, b.mSlack, b.mMargin))
                consider(t);
        }
    };
    const int32_t ci = CellX(px), cj = CellZ(pz);
    for (int32_t r = 0;; ++r)
    {
        const int32_t i0 = std::max(ci - r, 0), i1 = std::min(ci + r, mColumns - 1);
        const int32_t j0 = std::max(cj - r, 0), j1 = std::min(cj + r, mRows - 1);
        for (int32_t j = j0; j <= j1; ++j)
        {
            if (j == cj - r || j == cj + r)
            {
                for (int32_t i = i0; i <= i1; ++i)
                    visitCell(i, j);
                continue;
            }
            if (ci - r >= 0)
                visitCell(ci - r, j);
            if (ci + r < mColumns)
                visitCell(ci + r, j);
        }
        const double beyond = DistanceBeyond(px, pz, i0, i1, j0, j1);
        if (beyond < 0.0 || outOfReach(beyond, mMaxSlack, mMaxMargin))
            break;
    }
    return bestTri;
}
