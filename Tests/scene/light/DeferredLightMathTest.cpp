// The arithmetic of a view's deferred lights: cascade splits, the scaled bias, the light cameras
// of a caster and of a cascade slice, the cell quads of an apply draw, the apply, stencil-clear and
// light-group mark states, and what a projected-colour light takes from its alpha mode.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "core/thread/EventPool.h"
#include "core/thread/ThreadContext.h"
#include "scene/camera/Camera.h"
#include "scene/light/DeferredLightMath.h"
#include "scene/light/ShadowGrid.h"

namespace
{
using RS = QXRenderStateBlock;

TEST(DeferredLightMathTest, FourCascadesBetweenATenthAndAHundred)
{
    float starts[kDeferredMaxCascades + 1] = {};
    float ends[kDeferredMaxCascades] = {};
    ASSERT_TRUE(ComputeCascadeSplits(0.1f, 100.0f, 4, starts, ends));
    EXPECT_FLOAT_EQ(starts[0], 0.1f);
    const float expectedEnds[4] = {15.34629f, 31.45139f, 52.38876f, 100.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(ends[i], expectedEnds[i], 2e-4f) << i;
    for (int i = 1; i < 4; ++i)
    {
        const float even = 0.1f + 99.9f * static_cast<float>(i) / 4.0f;
        const float logarithmic = 0.1f * std::pow(1000.0f, static_cast<float>(i) / 4.0f);
        EXPECT_NEAR(starts[i], 0.6f * even + 0.4f * logarithmic, 1e-4f) << i;
        EXPECT_FLOAT_EQ(ends[i - 1], starts[i] * 1.005f) << i;
    }
    EXPECT_FLOAT_EQ(starts[4], 100.0f);
}

TEST(DeferredLightMathTest, OneCascadeCoversTheWholeRange)
{
    float starts[kDeferredMaxCascades + 1] = {};
    float ends[kDeferredMaxCascades] = {};
    ASSERT_TRUE(ComputeCascadeSplits(0.5f, 40.0f, 1, starts, ends));
    EXPECT_FLOAT_EQ(starts[0], 0.5f);
    EXPECT_FLOAT_EQ(ends[0], 40.0f);
    EXPECT_FLOAT_EQ(starts[1], 40.0f);
}

// Ranges that would divide by zero (near 0: the logarithmic split; far = near: the bias) make no
// splits at all, and leave the arrays as they were.
TEST(DeferredLightMathTest, RangesThatCannotSplitAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float mNear, mFar;
        int mCount;
    };
    const Row rows[] = {{0.0f, 100.0f, 4}, {-1.0f, 100.0f, 4}, {10.0f, 10.0f, 4}, {10.0f, 5.0f, 4},
                        {nan, 100.0f, 4},  {0.1f, nan, 4},     {0.1f, 100.0f, 0}, {0.1f, 100.0f, 11}};
    for (const Row& row : rows)
    {
        float starts[kDeferredMaxCascades + 1];
        float ends[kDeferredMaxCascades];
        for (float& s : starts)
            s = -7.0f;
        for (float& e : ends)
            e = -7.0f;
        EXPECT_FALSE(ComputeCascadeSplits(row.mNear, row.mFar, row.mCount, starts, ends))
            << row.mNear << " " << row.mFar;
        for (float s : starts)
            EXPECT_EQ(s, -7.0f);
        for (float e : ends)
            EXPECT_EQ(e, -7.0f);
        EXPECT_FALSE(IsUsableDepthRange(row.mNear, row.mFar) && row.mCount >= 1 && row.mCount <= 10);
    }
}

TEST(DeferredLightMathTest, ScaledBiasIsNeverNegativeNorInfinite)
{
    EXPECT_FLOAT_EQ(ScaledShadowBias(0.2f, 1.0f, 11.0f), 0.02f);
    EXPECT_FLOAT_EQ(ScaledShadowBias(-0.2f, 1.0f, 11.0f), 0.0f);
    EXPECT_FLOAT_EQ(ScaledShadowBias(0.2f, 5.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(ScaledShadowBias(0.2f, 6.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(ScaledShadowBias(std::numeric_limits<float>::quiet_NaN(), 1.0f, 2.0f), 0.0f);
}

void BoxCorners(const Vector3& lo, const Vector3& hi, Vector3 (&corners)[8])
{
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3((i & 4) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 1) ? hi.z : lo.z);
}

// A caster lit straight down: the camera stands above the centre by 0.7 of the box diagonal, sees
// every corner inside its box, and a flat caster still gets a range of 5 unless asked for its own.
TEST(DeferredLightMathTest, CasterCameraFramesTheCaster)
{
    Vector3 corners[8];
    BoxCorners(Vector3(-1, 0, -1), Vector3(1, 2, 1), corners);
    const Vector3 center(0, 1, 0);
    DeferredLightCamera camera;
    ASSERT_TRUE(FitCasterLightCamera(center, corners, Vector3(0, -1, 0), 512, false, camera));
    const float d = 0.7f * std::sqrt(12.0f);
    EXPECT_NEAR(camera.mPosition.y, 1.0f + d, 1e-4f);
    EXPECT_NEAR(camera.mForward.y, -1.0f, 1e-5f);
    EXPECT_NEAR(camera.mNearClip, d - 1.0f, 1e-4f);
    EXPECT_NEAR(camera.mFarClip, d - 1.0f + 5.0f, 1e-4f); // 2 deep, raised to 5
    const Matrix4 viewProjection = camera.mView * camera.mProjection;
    for (const Vector3& corner : corners)
    {
        const Vector3 clip = corner * viewProjection;
        EXPECT_LE(std::fabs(clip.x), 1.0001f);
        EXPECT_LE(std::fabs(clip.y), 1.0001f);
    }

    BoxCorners(Vector3(-1, 0, -1), Vector3(1, 0, 1), corners); // flat
    ASSERT_TRUE(FitCasterLightCamera(Vector3(0, 0, 0), corners, Vector3(0, -1, 0), 512, false, camera));
    EXPECT_NEAR(camera.mFarClip - camera.mNearClip, 5.0f, 1e-4f);
    // Asked for its own range, a flat caster has none to project: no camera.
    EXPECT_FALSE(FitCasterLightCamera(Vector3(0, 0, 0), corners, Vector3(0, -1, 0), 512, true, camera));
    BoxCorners(Vector3(-1, 0, -1), Vector3(1, 2, 1), corners);
    ASSERT_TRUE(FitCasterLightCamera(center, corners, Vector3(0, -1, 0), 512, true, camera));
    EXPECT_NEAR(camera.mFarClip - camera.mNearClip, 2.0f, 1e-4f);

    Vector3 point[8];
    BoxCorners(Vector3(1, 1, 1), Vector3(1, 1, 1), point);
    EXPECT_FALSE(FitCasterLightCamera(Vector3(1, 1, 1), point, Vector3(0, -1, 0), 512, false, camera));
    BoxCorners(Vector3(-1, 0, -1), Vector3(1, 2, 1), corners);
    EXPECT_FALSE(FitCasterLightCamera(center, corners, Vector3(0, 0, 0), 512, false, camera));
}

TEST(DeferredLightMathTest, CascadeCameraTakesTheBoxDepthInsideTheSlice)
{
    Vector3 slice[8];
    BoxCorners(Vector3(-4, 0, -4), Vector3(4, 1, 4), slice);
    DeferredLightCamera camera;
    // Casters in the slice: the depth range is the box's, seen from 20 above.
    ASSERT_TRUE(FitCascadeLightCamera(slice, Vector3(0, 20, 0), Vector3(-1, 0, -1), Vector3(1, 2, 1), 512, camera));
    EXPECT_NEAR(camera.mNearClip, 18.0f, 1e-3f);
    EXPECT_NEAR(camera.mFarClip, 20.0f, 1e-3f);
    // Casters wholly outside the slice's x and y bounds: rejected.
    EXPECT_FALSE(FitCascadeLightCamera(slice, Vector3(50, 20, 0), Vector3(49, 0, -1), Vector3(51, 2, 1), 512, camera));
}

TEST(DeferredLightMathTest, PointShadowDirection)
{
    const Vector3 unit = PointShadowDirection(Vector3(1, 1, 1), Vector3(1, 4, 5));
    EXPECT_FLOAT_EQ(unit.x, 0.0f);
    EXPECT_FLOAT_EQ(unit.y, 0.6f);
    EXPECT_FLOAT_EQ(unit.z, 0.8f);
    // Centred on the light: the divisor stays 1 and the (unnormalised) difference comes back.
    const Vector3 same = PointShadowDirection(Vector3(2, 2, 2), Vector3(2, 2, 2));
    EXPECT_EQ(same.x, 0.0f);
    EXPECT_EQ(same.y, 0.0f);
    EXPECT_EQ(same.z, 0.0f);
    const Vector3 tiny = PointShadowDirection(Vector3(0, 0, 0), Vector3(1e-11f, 0, 0));
    EXPECT_FLOAT_EQ(tiny.x, 1e-11f);
}

class DeferredCellQuadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterMainThread();
        ASSERT_TRUE(EventPool::Create());
        mCamera.SetFOV(120.0f);
        mCamera.SetAspectRatio(2.0f);
        mCamera.SetNearClip(1.0f);
        mCamera.SetFarClip(11.0f);
        mCamera.SetPositionAndTarget(Vector3(0, 0, 0), Vector3(0, 0, 1));
        ASSERT_TRUE(mView.Init(mHeap, kDeferredGridColumns, kDeferredGridRows, mCamera));
        ASSERT_TRUE(mGrid.Init(mView));
        ASSERT_TRUE(mResult.Init(mGrid, Vector3(0, -1, 0)));
    }
    ShadowGridResultCell& Cell(uint32_t column, uint32_t row) { return mResult.mpCells[row * mResult.mWidth + column]; }

    LinearHeap mHeap{0x40000, -1, eMiscAlloc};
    Camera mCamera;
    ShadowGridView mView;
    ShadowGrid mGrid;
    ShadowGridResult mResult;
};

TEST_F(DeferredCellQuadTest, TheFirstCellCoversTheLowerLeftTwentiethAndTenth)
{
    ShadowGridResultCell& cell = Cell(0, 0);
    cell = ShadowGridResultCell{0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 3.0f};
    ASSERT_EQ(mResult.CountShadowedTiles(1.0f, 11.0f), 1u);
    std::vector<DeferredCellVertex> vertices(8);
    const Matrix4& projection = mCamera.GetProjectionMatrix();
    ASSERT_EQ(WriteCellQuads(mResult, 1.0f, 11.0f, projection, vertices.data(), 8), 1u);
    const float expected[4][4] = {{-1.0f, -1.0f, 0.0f, 1.0f},
                                  {-1.0f, -0.8f, 0.0f, 0.9f},
                                  {-0.9f, -0.8f, 0.05f, 0.9f},
                                  {-0.9f, -1.0f, 0.05f, 1.0f}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(vertices[k].mX, expected[k][0], 1e-6f) << k;
        EXPECT_NEAR(vertices[k].mY, expected[k][1], 1e-6f) << k;
        EXPECT_NEAR(vertices[k].mU, expected[k][2], 1e-6f) << k;
        EXPECT_NEAR(vertices[k].mV, expected[k][3], 1e-6f) << k;
        EXPECT_FLOAT_EQ(vertices[k].mDepth, mCamera.GetProjectedDepth(2.0f)) << k;
    }
}

// A cell whose minimum equals the range's far end is counted and drawn; one whose maximum lies
// before the near end is not; a part cell keeps its sub-rectangle, and a cell beginning before the
// near end is drawn at the near depth. Rows run from the bottom, cells in row-major order.
TEST_F(DeferredCellQuadTest, CellsMeetingTheRangeGetQuadsInRowMajorOrder)
{
    Cell(3, 2) = ShadowGridResultCell{0.25f, 0.5f, 0.75f, 1.0f, 6.0f, 9.0f}; // min at far: in
    Cell(5, 1) = ShadowGridResultCell{0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 1.9f};   // max before near: out
    Cell(7, 1) = ShadowGridResultCell{0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 4.0f};   // starts before near
    const float nearDistance = 2.0f;
    const float farDistance = 6.0f;
    EXPECT_EQ(mResult.CountShadowedTiles(nearDistance, farDistance), 2u);
    std::vector<DeferredCellVertex> vertices(16);
    const Matrix4& projection = mCamera.GetProjectionMatrix();
    ASSERT_EQ(WriteCellQuads(mResult, nearDistance, farDistance, projection, vertices.data(), 16), 2u);
    // Row 1 first: cell (7, 1) at the near depth.
    EXPECT_NEAR(vertices[0].mX, -1.0f + 2.0f * 7.0f / 20.0f, 1e-6f);
    EXPECT_NEAR(vertices[0].mY, -1.0f + 2.0f * 1.0f / 10.0f, 1e-6f);
    EXPECT_FLOAT_EQ(vertices[0].mDepth, mCamera.GetProjectedDepth(nearDistance));
    // Then cell (3, 2) with its sub-rectangle, at its own minimum.
    EXPECT_NEAR(vertices[4].mX, -1.0f + 2.0f * 3.25f / 20.0f, 1e-6f);
    EXPECT_NEAR(vertices[4].mY, -1.0f + 2.0f * 2.5f / 10.0f, 1e-6f);
    EXPECT_NEAR(vertices[6].mX, -1.0f + 2.0f * 3.75f / 20.0f, 1e-6f);
    EXPECT_NEAR(vertices[6].mY, -1.0f + 2.0f * 3.0f / 10.0f, 1e-6f);
    EXPECT_NEAR(vertices[6].mV, 1.0f - 3.0f / 10.0f, 1e-6f);
    EXPECT_FLOAT_EQ(vertices[4].mDepth, mCamera.GetProjectedDepth(6.0f));
    // Too little room: only the quads that fit.
    EXPECT_EQ(WriteCellQuads(mResult, nearDistance, farDistance, projection, vertices.data(), 7), 1u);
}

TEST(DeferredLightMathTest, ApplyAndStencilClearStates)
{
    const RS apply = MakeDeferredApplyState();
    EXPECT_EQ(RS::GetField(apply, eRSField_Stencil), 1u);
    EXPECT_EQ(RS::GetField(apply, eRSField_StencilFunc), 5u);
    EXPECT_EQ(RS::GetField(apply, eRSField_StencilReadMask), 0x80u);
    EXPECT_EQ(RS::GetField(apply, eRSField_StencilRef), 0u);
    EXPECT_EQ(RS::GetField(apply, eRSField_StencilWriteMask), 0u);
    EXPECT_EQ(RS::GetField(apply, eRSField_StencilPassOp), 0u);
    EXPECT_EQ(RS::GetField(apply, eRSField_DepthTest), 1u);
    EXPECT_EQ(RS::GetField(apply, eRSField_DepthFunc), 3u);
    EXPECT_EQ(RS::GetField(apply, eRSField_CullMode), 0u);
    const RS clear = MakeDeferredStencilClearState();
    EXPECT_EQ(RS::GetField(clear, eRSField_StencilWriteMask), 0x80u);
    EXPECT_EQ(RS::GetField(clear, eRSField_StencilPassOp), 1u);
    EXPECT_EQ(RS::GetField(clear, eRSField_ColorWriteMask), 0u);
    EXPECT_EQ(RS::GetField(clear, eRSField_DepthFunc), 3u);
    EXPECT_EQ(RS::GetField(MakeLightGroupMarkBase(true), eRSField_DepthFunc), 6u);
    EXPECT_EQ(RS::GetField(MakeLightGroupMarkBase(true), eRSField_DepthTest), 1u);
    EXPECT_EQ(RS::GetField(MakeLightGroupMarkBase(false), eRSField_DepthFunc),
              RS::GetField(kDefaultRenderStateBlock, eRSField_DepthFunc));
}

// A light in two one-bit groups marks both with one draw; a light also in further groups adds one
// equal-test draw per group, numbered above the one-bit groups; a light in no one-bit group makes
// its first further-group draw clear the rest.
TEST(DeferredLightMathTest, LightGroupMarkDraws)
{
    const RS base = MakeLightGroupMarkBase(false);
    RS states[8];
    {
        const bool groups[3] = {true, false, true};
        ASSERT_EQ(BuildLightGroupMarkStates(base, groups, 3, 3, states, 8), 1);
        EXPECT_EQ(RS::GetField(states[0], eRSField_StencilFunc), 5u);
        EXPECT_EQ(RS::GetField(states[0], eRSField_StencilRef), 0x80u);
        EXPECT_EQ(RS::GetField(states[0], eRSField_StencilReadMask), 0x5u);
        EXPECT_EQ(RS::GetField(states[0], eRSField_StencilPassOp), 2u);
        EXPECT_EQ(RS::GetField(states[0], eRSField_StencilFailOp), 1u);
        EXPECT_EQ(RS::GetField(states[0], eRSField_StencilDepthFailOp), 1u);
        EXPECT_EQ(RS::GetField(states[0], eRSField_StencilWriteMask), 0x80u);
        EXPECT_EQ(RS::GetField(states[0], eRSField_ColorWriteMask), 0u);
    }
    {
        // Two one-bit groups, then groups numbered 1, 2, 3 in bits 2..5.
        const bool groups[5] = {false, true, false, true, true};
        ASSERT_EQ(BuildLightGroupMarkStates(base, groups, 5, 2, states, 8), 3);
        EXPECT_EQ(RS::GetField(states[0], eRSField_StencilReadMask), 0x2u);
        for (int k = 1; k < 3; ++k)
        {
            EXPECT_EQ(RS::GetField(states[k], eRSField_StencilFunc), 2u);
            EXPECT_EQ(RS::GetField(states[k], eRSField_StencilReadMask), 0x3Cu);
            EXPECT_EQ(RS::GetField(states[k], eRSField_StencilFailOp), 0u);
        }
        EXPECT_EQ(RS::GetField(states[1], eRSField_StencilRef), (2u << 2) | 0x80u);
        EXPECT_EQ(RS::GetField(states[2], eRSField_StencilRef), (3u << 2) | 0x80u);
    }
    {
        const bool groups[3] = {false, true, true};
        ASSERT_EQ(BuildLightGroupMarkStates(base, groups, 3, 1, states, 8), 2);
        EXPECT_EQ(RS::GetField(states[0], eRSField_StencilFunc), 2u);
        EXPECT_EQ(RS::GetField(states[0], eRSField_StencilRef), (1u << 1) | 0x80u);
        EXPECT_EQ(RS::GetField(states[0], eRSField_StencilFailOp), 1u);
        EXPECT_EQ(RS::GetField(states[0], eRSField_StencilDepthFailOp), 1u);
        EXPECT_EQ(RS::GetField(states[1], eRSField_StencilFailOp), 0u);
    }
    {
        // Five one-bit groups leave one bit: group number 2 does not fit and marks nothing.
        const bool groups[7] = {false, false, false, false, false, true, true};
        ASSERT_EQ(BuildLightGroupMarkStates(base, groups, 7, 5, states, 8), 1);
        EXPECT_EQ(RS::GetField(states[0], eRSField_StencilRef), (1u << 5) | 0x80u);
        const bool none[2] = {false, false};
        EXPECT_EQ(BuildLightGroupMarkStates(base, none, 2, 2, states, 8), 0);
    }
}

TEST(DeferredLightMathTest, GoboColorByAlphaMode)
{
    struct Row
    {
        int32_t mMode;
        uint32_t mMask;
        float mAlphaFactor;
        int32_t mLayer;
    };
    const Row rows[] = {{0, 15, 0.0f, 0}, {1, 7, 0.0f, 2},  {2, 7, 0.0f, 1},  {3, 15, 0.0f, 1},
                        {4, 7, 0.0f, 1},  {5, 7, 0.0f, 2},  {6, 7, 1.0f, 2},  {9, 7, 0.0f, 2},
                        {10, 7, 0.0f, 1}, {13, 7, 1.0f, 1}, {14, 7, 1.0f, 1}, {15, 7, 0.0f, 0}};
    for (const Row& row : rows)
    {
        EXPECT_EQ(GoboColorWriteMask(row.mMode), row.mMask) << row.mMode;
        EXPECT_EQ(GoboAlphaFactor(row.mMode), row.mAlphaFactor) << row.mMode;
        EXPECT_EQ(GoboSortLayer(row.mMode), row.mLayer) << row.mMode;
    }
}

TEST(DeferredLightMathTest, GoboMapSizeIsAtLeastOneTexel)
{
    EXPECT_EQ(GoboMapSize(256), 256);
    EXPECT_EQ(GoboMapSize(0), 1);
    EXPECT_EQ(GoboMapSize(-3), 1);
}
} // namespace
