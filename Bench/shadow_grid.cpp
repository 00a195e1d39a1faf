// bench: threaded (scripts/bench.sh runs this file on every processor it is given).
// The shadow grid of one view (20 x 10 tiles, 40 receivers) fitted with 500 shadow casters under a
// directional light, as the frame runs it: one job per caster on a scheduler of two workers, each
// merging into the shared result under its lock, the frame waiting on a JobCounter. Beside it, a
// hand loop on the calling thread over the same casters: each caster moved into grid space by
// hand, its extrusion, covering box and tile rectangle written out, its volume built and every
// covered tile with receivers clipped (the engine's clipping kernels, the same work) and marked,
// without jobs or lock. The two results are compared once when the fixture is made.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchRandom.h"
#include "core/CoreStartUp.h"
#include "core/geometry/BoundingBox.h"
#include "core/geometry/Sphere.h"
#include "core/jobs/JobCounter.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/LinearHeap.h"
#include "core/memory/MainHeap.h"
#include "scene/camera/Camera.h"
#include "scene/light/ShadowClipping.h"
#include "scene/light/ShadowGrid.h"

namespace
{

constexpr uint32_t kCasterCount = 500;

struct ShadowGridFixture
{
    LinearHeap mHeap{0x100000, -1, eMiscAlloc};
    Camera mCamera;
    ShadowGridView mView;
    ShadowGrid mGrid;
    Vector3 mLightDirection; // world
    std::vector<ShadowCasterBounds> mCasters;
    std::vector<ShadowGridResultCell> mHandCells;
    ShadowGridResult mResult;

    ShadowGridFixture()
    {
        StartUpToCore();
        JobScheduler::Create(2); // two groups: two caster jobs run at once
        mCamera.SetFOV(80.0f);
        mCamera.SetAspectRatio(16.0f / 9.0f);
        mCamera.SetNearClip(0.5f);
        mCamera.SetFarClip(60.0f);
        mCamera.SetPositionAndTarget(Vector3(0, 3, -10), Vector3(0, 0, 10));
        if (!mView.Init(mHeap, 20, 10, mCamera) || !mGrid.Init(mView))
            std::abort();
        BenchRandom random(20113);
        const auto grid = [&](float x, float y, float depth) {
            return Vector3(x * depth, y * depth, depth) * mView.mInverseView;
        };
        for (int i = 0; i < 40; ++i)
        {
            const float depth = random.Next(3.0f, 55.0f);
            mGrid.AddReceiver(
                Sphere(grid(random.Next(-0.8f, 0.8f), random.Next(-0.45f, 0.45f), depth), random.Next(1.0f, 6.0f)));
        }
        mGrid.Finish();
        mLightDirection = SafeNormalize(Vector3(0.4f, -1.0f, 0.6f));
        for (uint32_t i = 0; i < kCasterCount; ++i)
        {
            const float depth = random.Next(2.0f, 50.0f);
            const Vector3 centre = grid(random.Next(-0.8f, 0.8f), random.Next(-0.45f, 0.45f), depth);
            const Vector3 half(random.Next(0.2f, 1.5f), random.Next(0.2f, 1.5f), random.Next(0.2f, 1.5f));
            ShadowCasterBounds caster;
            BoundingBox(centre - half, centre + half).GetCorners(caster.mCorners);
            caster.mCenter = centre;
            mCasters.push_back(caster);
        }
        mHandCells.resize(200);
        if (!mResult.Init(mGrid, mLightDirection))
            std::abort();
    }
};

// The caster jobs of one frame: an emptied result, one job per caster, the wait.
uint32_t RunCasterJobs(ShadowGridFixture& f, ShadowGridResult& result)
{
    std::fill(result.mpCells, result.mpCells + 200, ShadowGridResultCell());
    JobCounter counter;
    JobScheduler* scheduler = JobScheduler::Get();
    for (ShadowCasterBounds& caster : f.mCasters)
    {
        caster.mpResult = &result;
        caster.mpCounter = &counter;
        counter.Begin();
        scheduler->EnqueueFunction(&FitShadowViewDirectional, &caster, 1, JobKey{}, 0);
    }
    counter.Wait();
    return result.CountShadowedTiles(0.0f, 1e30f);
}

Vector3 TurnShadowByRows(const Vector3& v, const Matrix4& m)
{
    return Vector3(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                   v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                   v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

// The same fit written out on one thread.
uint32_t RunShadowHandLoop(ShadowGridFixture& f, std::vector<ShadowGridResultCell>& cells)
{
    std::fill(cells.begin(), cells.end(), ShadowGridResultCell());
    const ShadowGridView& view = f.mView;
    const ShadowGrid& grid = f.mGrid;
    const Vector3 d = SafeNormalize(TurnShadowByRows(f.mLightDirection, view.mView));
    const float tanHalf = view.mTanHalfFov, aspect = view.mAspect;
    for (const ShadowCasterBounds& caster : f.mCasters)
    {
        const Vector3 c = caster.mCenter * view.mView;
        float length = 1e30f;
        for (const Vector4& q : view.mFrustumPlanes)
        {
            const float along = q.x * d.x + q.y * d.y + q.z * d.z;
            const float distance = q.x * c.x + q.y * c.y + q.z * c.z + q.w;
            if (along < 0.0f && distance >= 0.0f)
                length = std::min(length, distance / -along);
        }
        if (length == 1e30f)
            continue;
        length += 2.0f * (caster.mCenter - caster.mCorners[0]).Length();
        Vector3 box[8], low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
        for (int i = 0; i < 8; ++i)
        {
            box[i] = caster.mCorners[i] * view.mView;
            for (const Vector3& p : {box[i], box[i] + d * length})
            {
                low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
                high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
            }
        }
        if (high.z < view.mNear || low.z > view.mFar)
            continue;
        const float z0 = std::max(low.z, view.mNear), z1 = std::min(high.z, view.mFar);
        float c0 = 1e30f, c1 = -1e30f, r0 = 1e30f, r1 = -1e30f;
        for (const float z : {z0, z1})
        {
            const float hh = z * tanHalf, hw = hh * aspect;
            const float sx = 2.0f * hw / 20.0f, sy = 2.0f * hh / 10.0f;
            c0 = std::min(c0, std::floor(std::max((low.x + hw) / sx, -1.0f)));
            c1 = std::max(c1, std::ceil(std::min((high.x + hw) / sx, 21.0f)));
            r0 = std::min(r0, std::floor(std::max((low.y + hh) / sy, -1.0f)));
            r1 = std::max(r1, std::ceil(std::min((high.y + hh) / sy, 11.0f)));
        }
        c0 = std::max(c0, 0.0f), r0 = std::max(r0, 0.0f), c1 = std::min(c1, 19.0f), r1 = std::min(r1, 9.0f);
        if (c0 > c1 || r0 > r1)
            continue;
        ShadowClipVolume volume;
        BuildShadowVolumePlanes(volume, box, d);
        for (uint32_t row = static_cast<uint32_t>(r0); row <= static_cast<uint32_t>(r1); ++row)
            for (uint32_t column = static_cast<uint32_t>(c0); column <= static_cast<uint32_t>(c1); ++column)
            {
                const ShadowGridCell& tile = grid.GetCell(column, row);
                if (tile.mMaxDepth < 0.0f)
                    continue;
                Vector3 a, b;
                if (!ClipTileByVolume(volume, a, b, tile.mCorners))
                    continue;
                float minX = 1.0f, minY = 1.0f, maxX = 0.0f, maxY = 0.0f;
                for (const float z : {a.z, b.z})
                {
                    const float hh = z * tanHalf, hw = hh * aspect;
                    const float sx = 2.0f * hw / 20.0f, sy = 2.0f * hh / 10.0f;
                    const float left = static_cast<float>(column) * sx - hw, bottom = static_cast<float>(row) * sy - hh;
                    minX = std::min(minX, (a.x - left) / sx);
                    maxX = std::max(maxX, (b.x - left) / sx);
                    minY = std::min(minY, (a.y - bottom) / sy);
                    maxY = std::max(maxY, (b.y - bottom) / sy);
                }
                ShadowGridResultCell& cell = cells[row * 20 + column];
                cell.mMinX = std::min(cell.mMinX, std::clamp(minX, 0.0f, 1.0f));
                cell.mMinY = std::min(cell.mMinY, std::clamp(minY, 0.0f, 1.0f));
                cell.mMaxX = std::max(cell.mMaxX, std::clamp(maxX, 0.0f, 1.0f));
                cell.mMaxY = std::max(cell.mMaxY, std::clamp(maxY, 0.0f, 1.0f));
                cell.mMinDepth = std::min(cell.mMinDepth, a.z);
                cell.mMaxDepth = std::max(cell.mMaxDepth, b.z);
            }
    }
    uint32_t count = 0;
    for (const ShadowGridResultCell& cell : cells)
        count += cell.mMaxDepth >= 0.0f ? 1u : 0u;
    return count;
}

ShadowGridFixture& GridFixture()
{
    static ShadowGridFixture* sFixture = [] {
        auto* f = new ShadowGridFixture;
        ShadowGridResult& result = f->mResult;
        const uint32_t engine = RunCasterJobs(*f, result);
        const uint32_t hand = RunShadowHandLoop(*f, f->mHandCells);
        size_t differ = 0;
        for (uint32_t i = 0; i < 200; ++i)
        {
            const ShadowGridResultCell &a = result.mpCells[i], &b = f->mHandCells[i];
            differ += a.mMinX != b.mMinX || a.mMaxX != b.mMaxX || a.mMinY != b.mMinY || a.mMaxY != b.mMaxY ||
                              a.mMinDepth != b.mMinDepth || a.mMaxDepth != b.mMaxDepth
                          ? 1
                          : 0;
        }
        if (differ != 0 || engine == 0 || engine != hand)
        {
            std::fprintf(stderr, "shadow grid: the hand loop differs in %zu cells (%u and %u shadowed)\n", differ,
                         engine, hand);
            std::abort();
        }
        return f;
    }();
    return *sFixture;
}

void BM_ShadowGrid_Engine(benchmark::State& state)
{
    ShadowGridFixture& f = GridFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(RunCasterJobs(f, f.mResult));
    state.SetItemsProcessed(state.iterations() * kCasterCount);
}

// bench goal: ShadowGrid HandLoop <= 2
void BM_ShadowGrid_HandLoop(benchmark::State& state)
{
    ShadowGridFixture& f = GridFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(RunShadowHandLoop(f, f.mHandCells));
    state.SetItemsProcessed(state.iterations() * kCasterCount);
}

} // namespace

BENCHMARK(BM_ShadowGrid_Engine)->UseRealTime();
BENCHMARK(BM_ShadowGrid_HandLoop)->UseRealTime();
