// The shadow grid of a view: the grid view's frustum and tiles, receivers' depth ranges per cell,
// and shadows merged into a result from swept caster boxes and spot cones, alone and as jobs.
//
// The camera sits at the world origin looking along +z with a vertical field of view of 90 degrees,
// aspect 2, near 1 and far 11, over 20 x 10 tiles: at depth d the frustum is 4d wide and 2d high
// and one tile is 0.2d square. Geometry is written in grid space (x right, y up, z the depth).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/geometry/BoundingBox.h"
#include "core/geometry/Sphere.h"
#include "core/jobs/JobCounter.h"
#include "core/jobs/JobScheduler.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/memory/LinearHeap.h"
#include "core/memory/MainHeap.h"
#include "core/thread/EventPool.h"
#include "core/thread/ThreadContext.h"
#include "scene/camera/Camera.h"
#include "scene/light/ShadowGrid.h"

namespace
{

constexpr uint32_t kColumns = 20;
constexpr uint32_t kRows = 10;

class ShadowGridTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterMainThread();
        ASSERT_TRUE(EventPool::Create());
        mCamera.SetFOV(120.0f); // vertical: three quarters of it
        mCamera.SetAspectRatio(2.0f);
        mCamera.SetNearClip(1.0f);
        mCamera.SetFarClip(11.0f);
        mCamera.SetPositionAndTarget(Vector3(0, 0, 0), Vector3(0, 0, 1));
    }
    void TearDown() override
    {
        if (JobScheduler::Get() != nullptr)
            JobScheduler::Destroy();
    }

    // Grid space to world.
    Vector3 World(const Vector3& grid) const { return grid * mView.mInverseView; }
    Vector3 WorldDirection(const Vector3& grid) const { return World(grid) - World(Vector3::Zero); }

    bool InitGrid() { return mView.Init(mHeap, kColumns, kRows, mCamera) && mGrid.Init(mView); }

    // A caster record of a grid-space box.
    ShadowCasterBounds Caster(const Vector3& low, const Vector3& high) const
    {
        ShadowCasterBounds record;
        Vector3 corners[8];
        BoundingBox(low, high).GetCorners(corners);
        Vector3 sum = Vector3::Zero;
        for (int i = 0; i < 8; ++i)
        {
            record.mCorners[i] = World(corners[i]);
            sum += record.mCorners[i];
        }
        record.mCenter = sum * 0.125f;
        return record;
    }

    uint32_t CountNonEmpty(const ShadowGridResult& result) const
    {
        uint32_t count = 0;
        for (uint32_t row = 0; row < kRows; ++row)
            for (uint32_t column = 0; column < kColumns; ++column)
                count += result.GetCell(column, row).mMaxDepth >= 0.0f ? 1u : 0u;
        return count;
    }

    LinearHeap mHeap{0x40000, -1, eMiscAlloc};
    Camera mCamera;
    ShadowGridView mView;
    ShadowGrid mGrid;
};

void ExpectEmpty(const ShadowGridResultCell& cell)
{
    EXPECT_EQ(cell.mMinX, 1.0f);
    EXPECT_EQ(cell.mMinY, 1.0f);
    EXPECT_EQ(cell.mMaxX, -1.0f);
    EXPECT_EQ(cell.mMaxY, -1.0f);
    EXPECT_EQ(cell.mMinDepth, ShadowGridCell::kEmptyMinDepth);
    EXPECT_EQ(cell.mMaxDepth, -1.0f);
}

} // namespace

TEST_F(ShadowGridTest, GridViewRefusesACameraWithoutAPerspectiveOrBadTileCounts)
{
    struct Case
    {
        const char* what;
        float nearClip, farClip, fov;
        uint32_t columns, rows;
    };
    const Case cases[] = {
        {"near 0", 0.0f, 11.0f, 120.0f, 20, 10},         {"far at near", 2.0f, 2.0f, 120.0f, 20, 10},
        {"far before near", 5.0f, 2.0f, 120.0f, 20, 10}, {"no field of view", 1.0f, 11.0f, 0.0f, 20, 10},
        {"no columns", 1.0f, 11.0f, 120.0f, 0, 10},      {"too many rows", 1.0f, 11.0f, 120.0f, 20, 2000},
    };
    for (const Case& c : cases)
    {
        Camera camera;
        camera.SetFOV(c.fov);
        camera.SetAspectRatio(2.0f);
        camera.SetNearClip(c.nearClip);
        camera.SetFarClip(c.farClip);
        ShadowGridView view;
        EXPECT_FALSE(view.Init(mHeap, c.columns, c.rows, camera)) << c.what;
        EXPECT_FALSE(view.IsReady()) << c.what;
        ShadowGrid grid;
        EXPECT_FALSE(grid.Init(view)) << c.what;
        grid.AddReceiver(Sphere(Vector3(0, 0, 5), 1.0f));
        grid.Finish();
        ShadowGridResult result;
        EXPECT_FALSE(result.Init(grid, Vector3(0, 0, 1))) << c.what;
        ShadowCasterBounds caster = Caster(Vector3(-1, -1, 3), Vector3(1, 1, 4));
        result.AddSweptBox(caster.mCenter, caster.mCorners);
        result.AddSpotCone(Transform(), 0.5f);
        EXPECT_EQ(result.CountShadowedTiles(0.0f, 100.0f), 0u) << c.what;
    }
}

TEST_F(ShadowGridTest, GridViewLaysOutTheFrustumAndItsTiles)
{
    ASSERT_TRUE(mView.Init(mHeap, kColumns, kRows, mCamera));
    float hw = 0.0f, hh = 0.0f;
    mView.HalfExtentsAt(3.0f, hw, hh);
    EXPECT_NEAR(hw, 6.0f, 1e-5f);
    EXPECT_NEAR(hh, 3.0f, 1e-5f);
    EXPECT_NEAR(mView.mNearMin[0], -2.0f, 1e-5f);
    EXPECT_NEAR(mView.mNearMax[1], 1.0f, 1e-5f);
    EXPECT_NEAR(mView.mNearStep[0], 0.2f, 1e-5f);
    EXPECT_NEAR(mView.mFarMin[1], -11.0f, 1e-4f);
    EXPECT_NEAR(mView.mFarStep[1], 2.2f, 1e-5f);
    // Depth grows away from the camera: the world point ahead is at grid depth 5.
    const Vector3 ahead = Vector3(0, 0, 5) * mView.mView;
    EXPECT_NEAR(ahead.z, 5.0f, 1e-5f);

    struct Case
    {
        Vector3 p;
        bool inside;
    };
    const Case cases[] = {{{0, 0, 6}, true},      {{0, 0, 12}, false},     {{23, 0, 11}, false},
                          {{21, 0, 10.9f}, true}, {{0, 10.5f, 10}, false}, {{0, -9.5f, 10}, true},
                          {{-2.1f, 0, 1}, false}, {{0, 0, -3}, false}};
    for (const Case& c : cases)
    {
        bool inside = true;
        for (const Vector4& q : mView.mFrustumPlanes)
            inside = inside && q.x * c.p.x + q.y * c.p.y + q.z * c.p.z + q.w >= 0.0f;
        EXPECT_EQ(inside, c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
    }

    // Tile (3, 7): x from -1.4 to -1.2 and y from 0.4 to 0.6 at depth 1.
    const ShadowGridViewTile& tile = mView.mpTiles[7 * kColumns + 3];
    EXPECT_NEAR(tile.mNearCentre.x, -1.3f, 1e-5f);
    EXPECT_NEAR(tile.mNearCentre.y, 0.5f, 1e-5f);
    EXPECT_NEAR(tile.mFarCentre.x, -14.3f, 1e-4f);
    EXPECT_NEAR(tile.mFarCentre.z, 11.0f, 1e-5f);
    const auto insideTile = [&](const Vector3& p) {
        for (const Vector4& q : tile.mPlanes)
            if (q.x * p.x + q.y * p.y + q.z * p.z + q.w < 0.0f)
                return false;
        return true;
    };
    EXPECT_TRUE(insideTile(tile.mFarCentre));
    EXPECT_TRUE(insideTile(Vector3(-1.3f * 5.0f, 0.5f * 5.0f, 5.0f)));
    EXPECT_FALSE(insideTile(Vector3(-1.1f * 5.0f, 0.5f * 5.0f, 5.0f))) << "the next column";
    EXPECT_FALSE(insideTile(Vector3(-1.3f * 5.0f, 0.3f * 5.0f, 5.0f))) << "the row below";
}

TEST_F(ShadowGridTest, TileRangeMapsTheBoxAtBothOfItsDepths)
{
    ASSERT_TRUE(InitGrid());
    struct Case
    {
        const char* what;
        Vector3 low, high;
        bool covered;
        uint32_t firstColumn, lastColumn, firstRow, lastRow;
        float nearDepth, farDepth;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        // x 0.1 .. 0.3 is 10.5 .. 11.5 tiles from the left at depth 1: floor and ceil give 10 and 12.
        {"flat at the near distance", {0.1f, -0.05f, 1}, {0.3f, 0.05f, 1}, true, 10, 12, 4, 6, 1, 1},
        // At depth 2 the box is 10.25 .. 10.75 tiles in, at depth 4 10.125 .. 10.375.
        {"deeper box", {0.1f, 0.1f, 2}, {0.3f, 0.3f, 4}, true, 10, 11, 5, 6, 2, 4},
        {"depths clamped, tiles clamped", {-100, -100, 0.5f}, {100, 100, 20}, true, 0, 19, 0, 9, 1, 11},
        {"nearer than near", {-1, -1, 0.2f}, {1, 1, 0.8f}, false, 0, 0, 0, 0, 0, 0},
        {"beyond far", {-1, -1, 12}, {1, 1, 13}, false, 0, 0, 0, 0, 0, 0},
        {"left of the frustum", {-50, -1, 1}, {-40, 1, 2}, false, 0, 0, 0, 0, 0, 0},
        {"not a number", {nan, -1, 1}, {1, 1, 2}, false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        ShadowTileRange range;
        ASSERT_EQ(mGrid.TileRange(c.low, c.high, range), c.covered) << c.what;
        if (!c.covered)
            continue;
        EXPECT_EQ(range.mFirstColumn, c.firstColumn) << c.what;
        EXPECT_EQ(range.mLastColumn, c.lastColumn) << c.what;
        EXPECT_EQ(range.mFirstRow, c.firstRow) << c.what;
        EXPECT_EQ(range.mLastRow, c.lastRow) << c.what;
        EXPECT_FLOAT_EQ(range.mNear, c.nearDepth) << c.what;
        EXPECT_FLOAT_EQ(range.mFar, c.farDepth) << c.what;
    }
}

TEST_F(ShadowGridTest, ReceiversMarkTheirCellsAndFinishGivesTheCellVolumes)
{
    ASSERT_TRUE(InitGrid());
    const Sphere first(World(Vector3(0.3f, 0.3f, 5.0f)), 0.5f);
    const Sphere second(World(Vector3(0.6f, 0.3f, 7.0f)), 0.5f);
    mGrid.AddReceiver(first);
    mGrid.AddReceiver(second);
    mGrid.AddReceiver(Sphere(World(Vector3(0, 0, -5)), 1.0f)); // behind the camera
    mGrid.AddReceiver(Sphere(World(Vector3(0, 0, 5)), std::numeric_limits<float>::quiet_NaN()));
    mGrid.Finish();

    ShadowTileRange a, b;
    ASSERT_TRUE(mGrid.TileRange(Vector3(-0.2f, -0.2f, 4.5f), Vector3(0.8f, 0.8f, 5.5f), a));
    ASSERT_TRUE(mGrid.TileRange(Vector3(0.1f, -0.2f, 6.5f), Vector3(1.1f, 0.8f, 7.5f), b));
    const auto inRange = [](const ShadowTileRange& r, uint32_t column, uint32_t row) {
        return column >= r.mFirstColumn && column <= r.mLastColumn && row >= r.mFirstRow && row <= r.mLastRow;
    };
    uint32_t marked = 0;
    for (uint32_t row = 0; row < kRows; ++row)
        for (uint32_t column = 0; column < kColumns; ++column)
        {
            const ShadowGridCell& cell = mGrid.GetCell(column, row);
            const bool inA = inRange(a, column, row), inB = inRange(b, column, row);
            // The NaN-radius receiver counts as a point at depth 5 and adds its own cell.
            if (!inA && !inB)
            {
                if (cell.HasReceivers())
                {
                    EXPECT_EQ(cell.mMinDepth, cell.mMaxDepth) << column << " " << row;
                    EXPECT_NEAR(cell.mMinDepth, 5.0f, 1e-4f);
                }
                continue;
            }
            ++marked;
            EXPECT_NEAR(cell.mMinDepth, inA ? 4.5f : 6.5f, 1e-4f) << column << " " << row;
            EXPECT_NEAR(cell.mMaxDepth, inB ? 7.5f : 5.5f, 1e-4f) << column << " " << row;
            // Corner 0: left, bottom, nearest; corner 6: right, top, deepest.
            const float w0 = 2.0f * cell.mMinDepth, h0 = cell.mMinDepth;
            const float w1 = 2.0f * cell.mMaxDepth, h1 = cell.mMaxDepth;
            EXPECT_NEAR(cell.mCorners[0].x, static_cast<float>(column) * 2.0f * w0 / 20.0f - w0, 1e-4f);
            EXPECT_NEAR(cell.mCorners[0].y, static_cast<float>(row) * 2.0f * h0 / 10.0f - h0, 1e-4f);
            EXPECT_EQ(cell.mCorners[0].z, cell.mMinDepth);
            EXPECT_NEAR(cell.mCorners[6].x, static_cast<float>(column + 1) * 2.0f * w1 / 20.0f - w1, 1e-4f);
            EXPECT_NEAR(cell.mCorners[6].y, static_cast<float>(row + 1) * 2.0f * h1 / 10.0f - h1, 1e-4f);
            EXPECT_EQ(cell.mCorners[6].z, cell.mMaxDepth);
        }
    EXPECT_GT(marked, 4u);
}

TEST_F(ShadowGridTest, ResultStartsEmptyWithTheLightInGridSpace)
{
    ASSERT_TRUE(InitGrid());
    ShadowGridResult result;
    ASSERT_TRUE(result.Init(mGrid, WorldDirection(Vector3(0.0f, -3.0f, 4.0f))));
    EXPECT_NEAR(result.mLightDirection.x, 0.0f, 1e-6f);
    EXPECT_NEAR(result.mLightDirection.y, -0.6f, 1e-6f);
    EXPECT_NEAR(result.mLightDirection.z, 0.8f, 1e-6f);
    EXPECT_EQ(result.CountShadowedTiles(-1e30f, 1e30f), 0u);
    for (uint32_t i = 0; i < kColumns * kRows; ++i)
        ExpectEmpty(result.mpCells[i]);
}

// A caster box 1 wide at depth 3 to 4 under a light pointing away from the camera shadows the tube
// behind it; one big receiver fills depths 5 to 11 there. The tube crosses columns 9 and 10 and
// rows 4 and 5 (at depth 5 a tile is 1 wide, at 11 2.2).
TEST_F(ShadowGridTest, CasterShadowsTheReceivingTilesBehindIt)
{
    ASSERT_TRUE(InitGrid());
    mGrid.AddReceiver(Sphere(World(Vector3(0, 0, 8)), 3.0f));
    mGrid.Finish();
    ShadowGridResult result;
    ASSERT_TRUE(result.Init(mGrid, WorldDirection(Vector3(0, 0, 1))));
    const ShadowCasterBounds caster = Caster(Vector3(-0.5f, -0.5f, 3.0f), Vector3(0.5f, 0.5f, 4.0f));
    result.AddSweptBox(caster.mCenter, caster.mCorners);

    EXPECT_EQ(result.CountShadowedTiles(0.0f, 100.0f), 4u);
    EXPECT_EQ(result.CountShadowedTiles(0.0f, 4.9f), 0u) << "nothing shadowed before the receivers";
    EXPECT_EQ(result.CountShadowedTiles(11.0f, 11.0f), 4u) << "a cell whose far end meets the range counts";
    EXPECT_EQ(CountNonEmpty(result), 4u);
    struct Case
    {
        uint32_t column, row;
        float minX, maxX, minY, maxY;
    };
    // Column 10 starts at x 0: the tube's half 0 .. 0.5 is half a tile at depth 5 and 0.227 of one
    // at depth 11; column 9 takes the other side. Rows likewise.
    const Case cases[] = {
        {10, 5, 0.0f, 0.5f, 0.0f, 0.5f},
        {9, 5, 0.5f, 1.0f, 0.0f, 0.5f},
        {10, 4, 0.0f, 0.5f, 0.5f, 1.0f},
        {9, 4, 0.5f, 1.0f, 0.5f, 1.0f},
    };
    for (const Case& c : cases)
    {
        const ShadowGridResultCell& cell = result.GetCell(c.column, c.row);
        EXPECT_NEAR(cell.mMinX, c.minX, 1e-4f) << c.column << " " << c.row;
        EXPECT_NEAR(cell.mMaxX, c.maxX, 1e-4f) << c.column << " " << c.row;
        EXPECT_NEAR(cell.mMinY, c.minY, 1e-4f) << c.column << " " << c.row;
        EXPECT_NEAR(cell.mMaxY, c.maxY, 1e-4f) << c.column << " " << c.row;
        EXPECT_NEAR(cell.mMinDepth, 5.0f, 1e-4f);
        EXPECT_NEAR(cell.mMaxDepth, 11.0f, 1e-4f);
    }
}

TEST_F(ShadowGridTest, TileCoverIsMeasuredAtTheBoxsDepthsAndWholeWhereTheViewHasNoWidth)
{
    ASSERT_TRUE(InitGrid());
    // The tube of CasterShadowsTheReceivingTilesBehindIt in column 10, row 5 (x and y from 0 to 0.5):
    // half a tile at depth 5, less at depth 11; at the eye (depth 0) the view is a point, so the tile
    // is taken whole rather than as an inverted range.
    const struct
    {
        Vector3 low, high;
        float cover[4];
    } cases[] = {
        {Vector3(0.0f, 0.0f, 5.0f), Vector3(0.5f, 0.5f, 5.0f), {0.0f, 0.5f, 0.0f, 0.5f}},
        {Vector3(0.0f, 0.0f, 5.0f), Vector3(0.5f, 0.5f, 11.0f), {0.0f, 0.5f, 0.0f, 0.5f}},
        {Vector3(-5.0f, -5.0f, 5.0f), Vector3(5.0f, 5.0f, 5.0f), {0.0f, 1.0f, 0.0f, 1.0f}},
        {Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), {0.0f, 1.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        float cover[4];
        MeasureShadowTileCover(mView, kColumns, kRows, 10, 5, c.low, c.high, cover);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(cover[i], c.cover[i], 1e-4f) << "depths " << c.low.z << " " << c.high.z << " value " << i;
        EXPECT_LE(cover[0], cover[1]);
        EXPECT_LE(cover[2], cover[3]);
    }
}

TEST_F(ShadowGridTest, NoReceiversOrBoxesOutsideTheDepthsLeaveTheResultEmpty)
{
    ASSERT_TRUE(InitGrid());
    // Receivers only on the left; the shadow runs down the right.
    mGrid.AddReceiver(Sphere(World(Vector3(-5, 0, 8)), 3.0f));
    mGrid.Finish();
    struct Case
    {
        const char* what;
        Vector3 low, high, direction;
    };
    const Case cases[] = {
        {"tiles without receivers", {6, -0.5f, 3}, {7, 0.5f, 4}, {0, 0, 1}},
        {"nearer than near", {-0.5f, -0.5f, 0.2f}, {0.5f, 0.5f, 0.6f}, {0, 0, -1}},
        {"beyond far", {-0.5f, -0.5f, 12}, {0.5f, 0.5f, 13}, {0, 0, 1}},
        {"beside the frustum", {-40, -0.5f, 5}, {-39, 0.5f, 6}, {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        ShadowGridResult result;
        ASSERT_TRUE(result.Init(mGrid, WorldDirection(c.direction)));
        const ShadowCasterBounds caster = Caster(c.low, c.high);
        result.AddSweptBox(caster.mCenter, caster.mCorners);
        EXPECT_EQ(CountNonEmpty(result), 0u) << c.what;
    }
    // The same light over the receivers does shadow them (the cases above are not empty by accident).
    ShadowGridResult result;
    ASSERT_TRUE(result.Init(mGrid, WorldDirection(Vector3(0, 0, 1))));
    const ShadowCasterBounds caster = Caster(Vector3(-5.5f, -0.5f, 3), Vector3(-4.5f, 0.5f, 4));
    result.AddSweptBox(caster.mCenter, caster.mCorners);
    EXPECT_GT(CountNonEmpty(result), 0u);
}

// A spot light at the camera shining ahead with a cone of 0.2 radians: 0.5 wide each side at depth
// 5 and 1.1 at depth 11, inside the same four tiles as a tube 1 wide.
TEST_F(ShadowGridTest, SpotConeReachesTheTilesInsideItsCone)
{
    ASSERT_TRUE(InitGrid());
    mGrid.AddReceiver(Sphere(World(Vector3(0, 0, 8)), 3.0f));
    mGrid.Finish();
    ShadowGridResult result;
    ASSERT_TRUE(result.Init(mGrid, WorldDirection(Vector3(0, 0, 1))));
    const Transform light(Quaternion(), World(Vector3(0, 0, 0)));
    result.AddSpotCone(light, 0.2f);
    EXPECT_EQ(CountNonEmpty(result), 4u);
    const ShadowGridResultCell& cell = result.GetCell(10, 5);
    EXPECT_NEAR(cell.mMinX, 0.0f, 1e-4f);
    // The part's widest x (1.1 at depth 11) read across the tile at its near depth 5 is past the
    // tile's right edge: the merge keeps the whole width there.
    EXPECT_EQ(cell.mMaxX, 1.0f);
    EXPECT_NEAR(cell.mMinY, 0.0f, 1e-4f);
    EXPECT_NEAR(cell.mMinDepth, 5.0f, 1e-4f);
    EXPECT_NEAR(cell.mMaxDepth, 11.0f, 1e-4f);

    // Angles without a finite cone still give finite cells, as wide as the grid allows.
    for (const float angle : {3.1415927f, 10.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        ShadowGridResult wide;
        ASSERT_TRUE(wide.Init(mGrid, WorldDirection(Vector3(0, 0, 1))));
        wide.AddSpotCone(light, angle);
        for (uint32_t i = 0; i < kColumns * kRows; ++i)
        {
            const ShadowGridResultCell& c = wide.mpCells[i];
            EXPECT_TRUE(std::isfinite(c.mMinX) && std::isfinite(c.mMaxX) && std::isfinite(c.mMinY) &&
                        std::isfinite(c.mMaxY) && std::isfinite(c.mMinDepth) && std::isfinite(c.mMaxDepth))
                << angle << " " << i;
        }
    }
}

TEST_F(ShadowGridTest, JobFunctionsEndTheirCounter)
{
    ASSERT_TRUE(InitGrid());
    mGrid.AddReceiver(Sphere(World(Vector3(0, 0, 8)), 3.0f));
    mGrid.Finish();
    ShadowGridResult result;
    ASSERT_TRUE(result.Init(mGrid, WorldDirection(Vector3(0, 0, 1))));
    JobCounter counter;
    ShadowCasterBounds caster = Caster(Vector3(-0.5f, -0.5f, 3.0f), Vector3(0.5f, 0.5f, 4.0f));
    caster.mpResult = &result;
    caster.mpCounter = &counter;
    GoboLightBounds gobo;
    gobo.mTransform = Transform(Quaternion(), World(Vector3(0, 0, 0)));
    gobo.mConeAngle = 0.2f;
    gobo.mpCounter = &counter; // no result: it only ends the counter
    counter.Begin();
    counter.Begin();
    FitShadowViewDirectional(&caster);
    FitShadowViewCascades(&gobo);
    EXPECT_EQ(counter.GetCount(), 0);
    EXPECT_TRUE(counter.Wait());
    EXPECT_EQ(CountNonEmpty(result), 4u);
}

// 500 casters as jobs on two workers merge into the result exactly what the same casters merged one
// after the other give (the merges only take minima and maxima).
TEST_F(ShadowGridTest, ThreadedCasterJobsMergeAsTheSameCastersInTurn)
{
    ASSERT_TRUE(JobScheduler::Create(2));
    ASSERT_TRUE(InitGrid());
    std::mt19937 engine(500);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 30; ++i)
    {
        const float depth = 2.0f + 9.0f * unit(engine);
        mGrid.AddReceiver(
            Sphere(World(Vector3((unit(engine) - 0.5f) * 3.6f * depth, (unit(engine) - 0.5f) * 1.8f * depth, depth)),
                   0.3f + 1.5f * unit(engine)));
    }
    mGrid.Finish();
    const Vector3 direction = WorldDirection(SafeNormalize(Vector3(0.3f, -0.4f, 1.0f)));
    ShadowGridResult jobs, inTurn;
    ASSERT_TRUE(jobs.Init(mGrid, direction));
    ASSERT_TRUE(inTurn.Init(mGrid, direction));

    std::vector<ShadowCasterBounds> casters;
    for (int i = 0; i < 500; ++i)
    {
        const float depth = 1.5f + 8.0f * unit(engine);
        const Vector3 centre((unit(engine) - 0.5f) * 3.6f * depth, (unit(engine) - 0.5f) * 1.8f * depth, depth);
        const Vector3 half(0.1f + 0.5f * unit(engine), 0.1f + 0.5f * unit(engine), 0.1f + 0.5f * unit(engine));
        casters.push_back(Caster(centre - half, centre + half));
    }
    JobCounter counter;
    for (ShadowCasterBounds& caster : casters)
    {
        inTurn.AddSweptBox(caster.mCenter, caster.mCorners);
        caster.mpResult = &jobs;
        caster.mpCounter = &counter;
        counter.Begin();
        JobScheduler::Get()->EnqueueFunction(&FitShadowViewDirectional, &caster, 1, JobKey{}, 0).Release();
    }
    EXPECT_TRUE(counter.Wait());
    EXPECT_GT(CountNonEmpty(inTurn), 10u);
    for (uint32_t i = 0; i < kColumns * kRows; ++i)
    {
        const ShadowGridResultCell &a = jobs.mpCells[i], &b = inTurn.mpCells[i];
        EXPECT_EQ(a.mMinX, b.mMinX) << i;
        EXPECT_EQ(a.mMinY, b.mMinY) << i;
        EXPECT_EQ(a.mMaxX, b.mMaxX) << i;
        EXPECT_EQ(a.mMaxY, b.mMaxY) << i;
        EXPECT_EQ(a.mMinDepth, b.mMinDepth) << i;
        EXPECT_EQ(a.mMaxDepth, b.mMaxDepth) << i;
    }
}
