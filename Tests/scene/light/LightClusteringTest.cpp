// The light grid of one view: its size and depth slices, and which cells a point or spot light marks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightClustering.h"
#include "scene/light/LightGrid.h"

namespace
{

// A 1280 x 720 view at the origin looking along -z (identity view), 60 degrees high, light range 100.
LightClusterView MakeView()
{
    LightClusterView view;
    view.mWidth = 1280;
    view.mHeight = 720;
    view.mNearDistance = 0.1f;
    view.mFarDistance = 100.0f;
    view.mProjection.Perspective(1.0471976f, 1280.0f / 720.0f, 0.1f, 100.0f);
    return view;
}

struct Grid
{
    LightGridSize mSize;
    std::vector<uint32_t> mWords;
    LightGridTarget mTarget;

    explicit Grid(const LightClusterView& view) : mSize(ComputeLightGridSize(view.mWidth, view.mHeight))
    {
        // Rows one word pair wider than the tiles, so that a write past a row would show.
        const uint32_t rowWords = (mSize.mTilesX + 1) * 2;
        mWords.assign(size_t(rowWords) * mSize.mTilesY * mSize.mSlices, 0xDEADBEEFu);
        mTarget.mpData = reinterpret_cast<uint8_t*>(mWords.data());
        mTarget.mRowPitch = rowWords * 4;
        mTarget.mSlicePitch = mTarget.mRowPitch * mSize.mTilesY;
        mTarget.mSliceCount = mSize.mSlices;
    }
    uint64_t Cell(uint32_t x, uint32_t y, uint32_t slice) const
    {
        const size_t at = (size_t(slice) * mTarget.mSlicePitch + size_t(y) * mTarget.mRowPitch) / 4 + x * 2;
        return uint64_t(mWords[at]) | (uint64_t(mWords[at + 1]) << 32);
    }
    uint32_t CountCells(uint64_t bits) const
    {
        uint32_t count = 0;
        for (uint32_t s = 0; s < mSize.mSlices; ++s)
            for (uint32_t y = 0; y < mSize.mTilesY; ++y)
                for (uint32_t x = 0; x < mSize.mTilesX; ++x)
                    count += (Cell(x, y, s) & bits) != 0 ? 1 : 0;
        return count;
    }
};

FrameLightRecord MakePointLight(const Vector3& position, float radius, uint32_t slot)
{
    FrameLightRecord record;
    record.mLight.mType = eLightEnvType_Point;
    record.mLight.mPosition = position;
    record.mLight.mRadius = radius;
    record.mViewMask = 1u;
    record.mClusterSlot = slot;
    return record;
}

} // namespace

TEST(LightClusteringTest, GridSizeAndDepthSlices)
{
    const LightGridSize size = ComputeLightGridSize(1280, 720);
    EXPECT_EQ(size.mTilesX, 40u);
    EXPECT_EQ(size.mTilesY, 23u);
    EXPECT_EQ(size.mSlices, 16u);

    const LightGridDepthMapping mapping = ComputeLightGridDepthMapping(100.0f);
    EXPECT_NEAR(mapping.mZScale, 3.702051f, 1e-5f);
    EXPECT_NEAR(mapping.mZBias, 16.0f, 1e-4f);

    float boundaries[17];
    ComputeLightGridSliceBoundaries(mapping, boundaries);
    EXPECT_EQ(boundaries[0], 0.0f);
    EXPECT_EQ(boundaries[16], 1.0f);
    // Each boundary's depth starts its slice; nearer than 5 is slice 0, the far end is slice 15.
    for (uint32_t i = 1; i < 16; ++i)
    {
        EXPECT_GT(boundaries[i], boundaries[i - 1]);
        EXPECT_EQ(LightGridSliceOfDepth(boundaries[i] * 100.0f * 1.001f, 100.0f, mapping), i) << i;
        EXPECT_EQ(LightGridSliceOfDepth(boundaries[i] * 100.0f * 0.999f, 100.0f, mapping), i - 1) << i;
    }
    EXPECT_EQ(LightGridSliceOfDepth(5.01f, 100.0f, mapping), 0u);
    EXPECT_EQ(LightGridSliceOfDepth(1.0f, 100.0f, mapping), 0u);
    EXPECT_EQ(LightGridSliceOfDepth(0.0f, 100.0f, mapping), 0u);
    EXPECT_EQ(LightGridSliceOfDepth(-3.0f, 100.0f, mapping), 0u);
    EXPECT_EQ(LightGridSliceOfDepth(std::numeric_limits<float>::quiet_NaN(), 100.0f, mapping), 0u);
    EXPECT_EQ(LightGridSliceOfDepth(1000.0f, 100.0f, mapping), 15u);
}

TEST(LightClusteringTest, LightAroundTheCameraMarksTheNearSlicesOnly)
{
    const LightClusterView view = MakeView();
    Grid grid(view);
    const FrameLightRecord light = MakePointLight(Vector3(0.0f, 0.0f, 0.0f), 4.0f, 37);
    FillLightGrid(grid.mTarget, view, 0, &light, 1);

    const uint64_t bit = uint64_t(1) << 37;
    // Its depth range starts below zero: every tile of slice 0 is within its reach.
    for (uint32_t y = 0; y < grid.mSize.mTilesY; ++y)
        for (uint32_t x = 0; x < grid.mSize.mTilesX; ++x)
            ASSERT_EQ(grid.Cell(x, y, 0), bit) << x << " " << y;
    // Slice 1 starts beyond depth 4.
    EXPECT_EQ(grid.CountCells(~uint64_t(0)), grid.mSize.mTilesX * grid.mSize.mTilesY);
}

TEST(LightClusteringTest, PointLightMarksTheCellsOfItsSphere)
{
    const LightClusterView view = MakeView();
    Grid grid(view);
    // Straight ahead at depth 30, radius 2: the centre tiles of the slices around depth 30.
    const FrameLightRecord light = MakePointLight(Vector3(0.0f, 0.0f, -30.0f), 2.0f, 3);
    FillLightGrid(grid.mTarget, view, 0, &light, 1);
    const LightGridDepthMapping mapping = ComputeLightGridDepthMapping(100.0f);
    const uint32_t slice = LightGridSliceOfDepth(30.0f, 100.0f, mapping);
    EXPECT_EQ(grid.Cell(20, 11, slice), uint64_t(1) << 3);
    EXPECT_EQ(grid.Cell(19, 11, slice), uint64_t(1) << 3);
    EXPECT_EQ(grid.Cell(0, 0, slice), 0u);
    EXPECT_EQ(grid.Cell(20, 11, 0), 0u);
    EXPECT_EQ(grid.Cell(20, 11, 15), 0u);
    // Nothing outside the grid's own words, and every marked cell is near the light.
    const uint32_t marked = grid.CountCells(~uint64_t(0));
    EXPECT_GT(marked, 4u);
    EXPECT_LT(marked, 60u);
    const uint32_t rowWords = grid.mTarget.mRowPitch / 4;
    for (size_t i = 0; i < grid.mWords.size(); ++i)
    {
        if (i % rowWords >= grid.mSize.mTilesX * 2)
        {
            ASSERT_EQ(grid.mWords[i], 0u) << "padding of the rows is cleared, never marked";
        }
    }
}

TEST(LightClusteringTest, LightOutsideTheViewMaskMarksNothing)
{
    const LightClusterView view = MakeView();
    Grid grid(view);
    FrameLightRecord lights[2] = {MakePointLight(Vector3(0.0f, 0.0f, -30.0f), 5.0f, 0),
                                  MakePointLight(Vector3(2.0f, 0.0f, -20.0f), 5.0f, 63)};
    lights[0].mViewMask = 1u << 1;
    lights[1].mViewMask = 1u << 2;
    FillLightGrid(grid.mTarget, view, 0, lights, 2);
    EXPECT_EQ(grid.CountCells(~uint64_t(0)), 0u);
    // The same lights in view 2: only the second one, at its slot 63 (the second word's top bit).
    FillLightGrid(grid.mTarget, view, 2, lights, 2);
    EXPECT_GT(grid.CountCells(uint64_t(1) << 63), 0u);
    EXPECT_EQ(grid.CountCells(~(uint64_t(1) << 63)), 0u);
}

TEST(LightClusteringTest, SpotLightMarksTheCellsInFrontOfItOnly)
{
    const LightClusterView view = MakeView();
    const LightGridDepthMapping mapping = ComputeLightGridDepthMapping(100.0f);
    const uint32_t behind = LightGridSliceOfDepth(10.0f, 100.0f, mapping);
    const uint32_t inFront = LightGridSliceOfDepth(30.0f, 100.0f, mapping);

    // At depth 20, radius 15: the point light reaches both depth 10 and depth 30.
    FrameLightRecord light = MakePointLight(Vector3(0.0f, 0.0f, -20.0f), 15.0f, 5);
    Grid pointGrid(view);
    FillLightGrid(pointGrid.mTarget, view, 0, &light, 1);
    EXPECT_NE(pointGrid.Cell(20, 11, behind), 0u);
    EXPECT_NE(pointGrid.Cell(20, 11, inFront), 0u);

    // As a spot light shining away from the camera (forward +Z turned half a turn about Y), the cell
    // behind it is inside its sphere but outside its cone.
    light.mLight.mType = eLightEnvType_Spot;
    light.mLight.mRotation = Quaternion(0.0f, 1.0f, 0.0f, 0.0f);
    light.mLight.mSpotAngleInner = 0.5f;
    light.mLight.mSpotAngleOuter = 0.7f;
    Grid spotGrid(view);
    FillLightGrid(spotGrid.mTarget, view, 0, &light, 1);
    EXPECT_EQ(spotGrid.Cell(20, 11, behind), 0u);
    EXPECT_EQ(spotGrid.Cell(20, 11, inFront), uint64_t(1) << 5);
    // A cell far off the cone's axis at the same depth stays empty too.
    EXPECT_EQ(spotGrid.Cell(2, 11, inFront), 0u);
    EXPECT_LT(spotGrid.CountCells(~uint64_t(0)), pointGrid.CountCells(~uint64_t(0)));

    // Turned back towards the camera, the cell in front of the camera and behind the light is lit.
    light.mLight.mRotation = Quaternion();
    Grid backGrid(view);
    FillLightGrid(backGrid.mTarget, view, 0, &light, 1);
    EXPECT_EQ(backGrid.Cell(20, 11, behind), uint64_t(1) << 5);
    EXPECT_EQ(backGrid.Cell(20, 11, inFront), 0u);
}

TEST(LightClusteringTest, SpotLightLeavesCellsInItsSphereButBesideItsCone)
{
    // At depth 20 shining along +x (forward +Z turned a quarter turn about Y), 90 degrees wide, range
    // 15. Its screen bounds reach far up and down beside the apex; the cone does not.
    const LightClusterView view = MakeView();
    FrameLightRecord light = MakePointLight(Vector3(0.0f, 0.0f, -20.0f), 15.0f, 6);
    light.mLight.mType = eLightEnvType_Spot;
    light.mLight.mRotation = Quaternion(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    light.mLight.mSpotAngleInner = 1.5707964f;
    light.mLight.mSpotAngleOuter = 1.5707964f;
    Grid grid(view);
    FillLightGrid(grid.mTarget, view, 0, &light, 1);
    const uint32_t slice = LightGridSliceOfDepth(20.0f, 100.0f, ComputeLightGridDepthMapping(100.0f));
    // About (8, 0) beside the apex: on the cone's axis. About (0.5, 8): in reach, 85 degrees off it.
    EXPECT_EQ(grid.Cell(27, 11, slice), uint64_t(1) << 6);
    EXPECT_EQ(grid.Cell(20, 3, slice), 0u);
    EXPECT_EQ(grid.Cell(20, 19, slice), 0u);
    // Behind the light (negative x) nothing.
    EXPECT_EQ(grid.Cell(12, 11, slice), 0u);
}

TEST(LightClusteringTest, EqualSpotAnglesKeepTheScaleFinite)
{
    EnvLightData light;
    light.mSpotAngleInner = 0.5f;
    light.mSpotAngleOuter = 0.5f;
    const SpotLightValues values = ComputeSpotLightValues(light);
    EXPECT_EQ(values.mCosOuter, values.mCosInner - 1e-6f);
    EXPECT_TRUE(std::isfinite(values.mScale));
    EXPECT_NEAR(values.mScale, 1e6f, 1e5f);
    // An outer angle narrower than the inner one is widened to it.
    light.mSpotAngleOuter = 0.2f;
    EXPECT_EQ(ComputeSpotLightValues(light).mCosOuter, ComputeSpotLightValues(light).mCosInner - 1e-6f);
}

// Hostile lights (not-a-number or negative ranges, spots of 0 and 180 degrees, slots past 63, lights
// that are not clustered) mark only what they reach and write nothing outside the grid.
TEST(LightClusteringTest, HostileLightsStayInsideTheGrid)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const LightClusterView view = MakeView();
    Grid grid(view);
    std::vector<FrameLightRecord> lights;
    lights.push_back(MakePointLight(Vector3(0.0f, 0.0f, -10.0f), nan, 0));
    lights.push_back(MakePointLight(Vector3(0.0f, 0.0f, -10.0f), -5.0f, 1));
    lights.push_back(MakePointLight(Vector3(nan, 0.0f, -10.0f), 5.0f, 2));
    lights.push_back(MakePointLight(Vector3(0.0f, 0.0f, -10.0f), 5.0f, 64));
    lights.push_back(MakePointLight(Vector3(1e30f, -1e30f, 1e30f), 1e30f, 3));
    for (const float angle : {0.0f, 3.1415927f, 6.2831855f})
    {
        FrameLightRecord spot = MakePointLight(Vector3(0.0f, 0.0f, -10.0f), 5.0f, 4);
        spot.mLight.mType = eLightEnvType_Spot;
        spot.mLight.mSpotAngleInner = angle;
        spot.mLight.mSpotAngleOuter = angle;
        lights.push_back(spot);
    }
    FrameLightRecord directional = MakePointLight(Vector3(0.0f, 0.0f, -10.0f), 5.0f, 5);
    directional.mLight.mType = eLightEnvType_DirectionalKey;
    lights.push_back(directional);
    FillLightGrid(grid.mTarget, view, 0, lights.data(), uint32_t(lights.size()));

    EXPECT_EQ(grid.CountCells(0x1u | 0x4u | (uint64_t(1) << 5)), 0u);
    // A negative range reaches nothing; the wide and the zero-angle spots reach cells ahead.
    EXPECT_EQ(grid.CountCells(0x2u), 0u);
    EXPECT_GT(grid.CountCells(0x10u), 0u);
    const uint32_t rowWords = grid.mTarget.mRowPitch / 4;
    for (size_t i = 0; i < grid.mWords.size(); ++i)
    {
        if (i % rowWords >= grid.mSize.mTilesX * 2)
        {
            ASSERT_EQ(grid.mWords[i], 0u);
        }
    }
}

TEST(LightClusteringTest, JobFillsItsGridAndSucceeds)
{
    const LightClusterView view = MakeView();
    Grid grid(view);
    Grid reference(view);
    const FrameLightRecord light = MakePointLight(Vector3(1.0f, 1.0f, -25.0f), 3.0f, 9);
    FillLightGrid(reference.mTarget, view, 0, &light, 1);
    LightClusteringJob job(view, 0, &light, 1, grid.mTarget);
    EXPECT_EQ(job.Execute(nullptr), nullptr);
    EXPECT_EQ(job.state.load(), eJobState_Success);
    EXPECT_EQ(grid.mWords, reference.mWords);
    EXPECT_GT(grid.CountCells(uint64_t(1) << 9), 0u);
}
