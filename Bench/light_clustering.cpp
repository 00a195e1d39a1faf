// Light clustering of one 1280 x 720 view (40 x 23 x 16 cells) with 64 mixed lights (40 point, 24
// spot) spread in front of the camera, beside a hand tile and slice loop that visits the same cells
// and tests each one on its eight corners written out, producing the same masks (checked once when
// the fixture is made).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchRandom.h"
#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightClustering.h"
#include "scene/light/LightGrid.h"
#include "scene/render/LightVolumeTests.h"

namespace
{

struct ClusteringFixture
{
    LightClusterView mView;
    std::vector<FrameLightRecord> mLights;
    std::vector<uint32_t> mGrid;
    std::vector<uint32_t> mHandGrid;
    LightGridTarget mTarget;
    LightGridTarget mHandTarget;

    ClusteringFixture()
    {
        mView.mWidth = 1280;
        mView.mHeight = 720;
        mView.mNearDistance = 0.1f;
        mView.mFarDistance = 100.0f;
        mView.mProjection.Perspective(1.0471976f, 1280.0f / 720.0f, 0.1f, 100.0f);
        BenchRandom random(113);
        for (uint32_t i = 0; i < 64; ++i)
        {
            FrameLightRecord record;
            const float depth = random.Next(3.0f, 90.0f);
            record.mLight.mType = i < 40 ? eLightEnvType_Point : eLightEnvType_Spot;
            record.mLight.mPosition =
                Vector3(random.Next(-0.9f, 0.9f) * depth, random.Next(-0.5f, 0.5f) * depth, -depth);
            record.mLight.mRadius = random.Next(2.0f, 15.0f);
            Quaternion q(random.Next(-1.0f, 1.0f), random.Next(-1.0f, 1.0f), random.Next(-1.0f, 1.0f),
                         random.Next(-1.0f, 1.0f));
            q.Normalize();
            record.mLight.mRotation = q;
            record.mLight.mSpotAngleInner = random.Next(0.2f, 0.8f);
            record.mLight.mSpotAngleOuter = record.mLight.mSpotAngleInner + random.Next(0.0f, 0.8f);
            record.mViewMask = 1u;
            record.mClusterSlot = i;
            mLights.push_back(record);
        }
        const LightGridSize size = ComputeLightGridSize(mView.mWidth, mView.mHeight);
        mGrid.assign(size_t(size.mTilesX) * size.mTilesY * size.mSlices * 2, 0u);
        mHandGrid = mGrid;
        mTarget.mpData = reinterpret_cast<uint8_t*>(mGrid.data());
        mTarget.mRowPitch = size.mTilesX * 8;
        mTarget.mSlicePitch = mTarget.mRowPitch * size.mTilesY;
        mHandTarget = mTarget;
        mHandTarget.mpData = reinterpret_cast<uint8_t*>(mHandGrid.data());
    }
};

Vector3 Normalised(const Vector3& v)
{
    const float squared = v.LengthSquared();
    return squared < 1e-20f ? v : v * (1.0f / std::sqrt(squared));
}

uint32_t Tile(float pixels, uint32_t last)
{
    const float tile = pixels / 32.0f;
    return !(tile > 0.0f) ? 0u : (tile >= float(last) ? last : uint32_t(tile));
}

// The same grid, written as a plain loop: bounds, tile and slice ranges, and per cell its eight
// corners built and tested one by one.
void HandClustering(const ClusteringFixture& f, const LightGridTarget& grid)
{
    const LightClusterView& view = f.mView;
    std::fill(reinterpret_cast<uint32_t*>(grid.mpData),
              reinterpret_cast<uint32_t*>(grid.mpData + size_t(grid.mSliceCount) * grid.mSlicePitch), 0u);
    const LightGridSize size = ComputeLightGridSize(view.mWidth, view.mHeight);
    const LightGridDepthMapping mapping = ComputeLightGridDepthMapping(view.mFarDistance);
    float b[17];
    ComputeLightGridSliceBoundaries(mapping, b);
    const float F = view.mFarDistance;
    const float hh = F / view.mProjection.m[1][1];
    const float hw = F / view.mProjection.m[0][0];
    const float w = float(view.mWidth), h = float(view.mHeight);
    for (const FrameLightRecord& record : f.mLights)
    {
        const EnvLightData& light = record.mLight;
        const bool spot = light.mType == eLightEnvType_Spot;
        Vector3 lo, hi;
        if (spot)
            SpotLightScreenBounds(lo, hi, light, view.mView, view.mProjection, view.mNearDistance);
        else
            PointLightScreenBounds(lo, hi, light, view.mView, view.mProjection, view.mNearDistance);
        const uint32_t x0 = Tile(std::floor((lo.x + 1.0f) * 0.5f * w), size.mTilesX - 1);
        const uint32_t x1 = Tile(std::ceil((hi.x + 1.0f) * 0.5f * w) + 31.0f, size.mTilesX - 1);
        const uint32_t y0 = Tile(std::floor((0.5f - hi.y * 0.5f) * h), size.mTilesY - 1);
        const uint32_t y1 = Tile(std::ceil((0.5f - lo.y * 0.5f) * h) + 31.0f, size.mTilesY - 1);
        const uint32_t s0 = LightGridSliceOfDepth(lo.z, F, mapping);
        const uint32_t s1 = LightGridSliceOfDepth(hi.z, F, mapping);
        const Vector3 L = light.mPosition * view.mView;
        const float r = light.mRadius;
        const SpotLightValues sv = ComputeSpotLightValues(light);
        const Vector3 A = Normalised(sv.mDirection); // the view is the identity
        const float sinO = std::sqrt(std::max(0.0f, 1.0f - sv.mCosOuter * sv.mCosOuter));
        for (uint32_t s = s0; s <= s1; ++s)
            for (uint32_t row = y0; row <= y1; ++row)
                for (uint32_t col = x0; col <= x1; ++col)
                {
                    const float xl = (float(col) * (64.0f / w) - 1.0f) * hw;
                    const float xr = (float(col + 1) * (64.0f / w) - 1.0f) * hw;
                    const float yt = (1.0f - float(row) * (64.0f / h)) * hh;
                    const float yb = (1.0f - float(row + 1) * (64.0f / h)) * hh;
                    const float t[2] = {b[s], b[s + 1]};
                    const Vector3 c((xl * t[0] + xr * t[1]) * 0.5f, (yt * t[0] + yb * t[1]) * 0.5f,
                                    -(t[0] + t[1]) * F * 0.5f);
                    Vector3 corners[8];
                    for (int32_t i = 0; i < 8; ++i)
                    {
                        const float ti = t[(i >> 2) & 1];
                        corners[i] = Vector3(((i & 1) ? xr : xl) * ti, ((i & 2) ? yb : yt) * ti, -F * ti);
                    }
                    const Vector3 n = Normalised(c - L);
                    float d = INFINITY;
                    for (const Vector3& corner : corners)
                        d = std::min(d, Dot(n, corner - L));
                    if (!(d < r))
                        continue;
                    if (spot)
                    {
                        const Vector3 across = Cross(A, c - L);
                        if (across.LengthSquared() >= 1e-20f)
                        {
                            const Vector3 T = Normalised(across);
                            const Vector3 E = (A * sv.mCosOuter + Cross(T, A) * sinO) * r;
                            const Vector3 N = Normalised(Cross(T, E));
                            float e = INFINITY;
                            for (const Vector3& corner : corners)
                                e = std::min(e, Dot(N, corner - L));
                            if (!(e < 0.0f))
                                continue;
                        }
                    }
                    uint32_t* cell = reinterpret_cast<uint32_t*>(grid.mpData + size_t(s) * grid.mSlicePitch +
                                                                 size_t(row) * grid.mRowPitch + col * 8);
                    cell[record.mClusterSlot / 32] |= 1u << (record.mClusterSlot % 32);
                }
    }
}

ClusteringFixture& Fixture()
{
    static ClusteringFixture sFixture = [] {
        ClusteringFixture f;
        FillLightGrid(f.mTarget, f.mView, 0, f.mLights.data(), uint32_t(f.mLights.size()));
        HandClustering(f, f.mHandTarget);
        size_t differ = 0, marked = 0;
        for (size_t i = 0; i < f.mGrid.size(); ++i)
        {
            differ += f.mGrid[i] != f.mHandGrid[i] ? 1 : 0;
            marked += __builtin_popcount(f.mGrid[i]);
        }
        if (differ != 0 || marked == 0)
        {
            std::fprintf(stderr, "light clustering: the hand loop's masks differ in %zu words (%zu bits set)\n", differ,
                         marked);
            std::abort();
        }
        return f;
    }();
    return sFixture;
}

void BM_LightClustering_Engine(benchmark::State& state)
{
    ClusteringFixture& f = Fixture();
    for (auto _ : state)
    {
        FillLightGrid(f.mTarget, f.mView, 0, f.mLights.data(), uint32_t(f.mLights.size()));
        benchmark::DoNotOptimize(f.mGrid.data());
    }
}

// bench goal: LightClustering HandLoop <= 1.5
void BM_LightClustering_HandLoop(benchmark::State& state)
{
    ClusteringFixture& f = Fixture();
    for (auto _ : state)
    {
        HandClustering(f, f.mHandTarget);
        benchmark::DoNotOptimize(f.mHandGrid.data());
    }
}

} // namespace

BENCHMARK(BM_LightClustering_Engine);
BENCHMARK(BM_LightClustering_HandLoop);
