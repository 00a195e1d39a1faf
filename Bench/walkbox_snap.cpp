// Snapping points onto a walk box of 32 x 32 sloped quads (every fifth triangle switched off): the
// engine's search (the nearest point of the usable triangles, the first of equal ones, found
// through its grid of triangles, which a first snap builds before the timing) beside the plain
// search that measures every triangle in order with the same tests and nearest-point routine, for
// the same 64 points over, beside and away from the floor. Times are per 64 snaps.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "BenchScale.h"
#include "scene/WalkBoxes.h"
#include "support/WalkBoxGrid.h"

namespace
{
constexpr int kWalkSnapBenchSide = 32;
constexpr int kWalkSnapBenchPoints = 64;

struct WalkSnapBenchData
{
    WalkBoxes boxes;
    std::vector<Vector3> points;
};

WalkSnapBenchData& GetWalkSnapBenchData()
{
    static WalkSnapBenchData sData = [] {
        WalkSnapBenchData data;
        const int side = std::max(2, static_cast<int>(BenchSize(kWalkSnapBenchSide * 100) / 100));
        data.boxes = MakeWalkBoxGrid(side);
        for (int32_t v = 0; v < data.boxes.mVerts.GetSize(); ++v)
            data.boxes.mVerts[v].mPos.y = 0.05f * data.boxes.mVerts[v].mPos.x;
        data.boxes.ConvertQuads();
        for (int32_t t = 0; t < data.boxes.mTris.GetSize(); t += 5)
            data.boxes.mTris[t].mFlags.Set(WalkBoxes::eTriFlag_Disabled);
        // Points on a spiral from the middle out past the edge, at heights above and below.
        const float middle = 0.5f * static_cast<float>(side);
        for (int k = 0; k < kWalkSnapBenchPoints; ++k)
        {
            const float turn = 0.37f * static_cast<float>(k);
            const float reach = 0.7f * middle * static_cast<float>(k) / kWalkSnapBenchPoints * 2.0f;
            data.points.push_back(
                Vector3(middle + reach * std::cos(turn), (k % 3) - 1.0f, middle + reach * std::sin(turn)));
        }
        return data;
    }();
    return sData;
}

void BM_WalkBoxSnap_Engine(benchmark::State& state)
{
    WalkSnapBenchData& data = GetWalkSnapBenchData();
    Vector3 first;
    data.boxes.PosOnWalkBoxes(data.points[0], 0.0f, &first, false, -1.0f);
    for (auto _ : state)
        for (const Vector3& p : data.points)
        {
            Vector3 snapped;
            int32_t tri = -1;
            if (!data.boxes.PosOnWalkBoxes(p, 0.0f, &snapped, false, -1.0f, &tri))
                state.SkipWithError("no point");
            benchmark::DoNotOptimize(snapped);
            benchmark::DoNotOptimize(tri);
        }
}
BENCHMARK(BM_WalkBoxSnap_Engine);

// The alternative: every triangle in order, the first least squared distance.
void BM_WalkBoxSnap_EveryTriangle(benchmark::State& state)
{
    WalkSnapBenchData& data = GetWalkSnapBenchData();
    const WalkBoxes& boxes = data.boxes;
    for (auto _ : state)
        for (const Vector3& p : data.points)
        {
            float best = std::numeric_limits<float>::infinity();
            Vector3 snapped;
            int32_t tri = -1;
            for (int32_t t = 0; t < boxes.mTris.GetSize(); ++t)
            {
                if (!boxes.IsUsableTriangle(t, false))
                    continue;
                const Vector3 q = boxes.ClosestPointOnTriangle(t, p);
                if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
                    continue;
                const float d = (q - p).LengthSquared();
                if (d < best)
                {
                    best = d;
                    snapped = q;
                    tri = t;
                }
            }
            if (tri < 0)
                state.SkipWithError("no point");
            benchmark::DoNotOptimize(snapped);
            benchmark::DoNotOptimize(tri);
        }
}
BENCHMARK(BM_WalkBoxSnap_EveryTriangle);
} // namespace
