// Light probe sampling against a hand-written walk over the same data: 10,368 tetrahedra (a grid
// of 12 x 12 x 12 cubes, six cells each) over 2,197 probes, sampled along a smooth path so that each
// search starts from the previous answer's cell, as a moving render object's does. The hand walk
// does the same barycentric steps and the same weighted sum of the packed coefficients inline.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "scene/light/LightProbeData.h"
#include "scene/light/LightProbeTestMesh.h"

namespace
{
constexpr int kProbeGridCubes = 12;
constexpr size_t kProbePathPoints = 4096;

struct ProbeSampleFixture
{
    LightProbeData mData;
    std::vector<Vector3> mPath;
    bool mbBuilt = false;

    ProbeSampleFixture()
    {
        mbBuilt = LightProbeTest::BuildGrid(mData, kProbeGridCubes);
        // A closed path through the grid's inside: a few cells per step at most.
        for (size_t i = 0; i < kProbePathPoints; ++i)
        {
            const float t = static_cast<float>(i) / static_cast<float>(kProbePathPoints) * 6.2831853f;
            const float r = 0.45f * kProbeGridCubes;
            mPath.push_back(Vector3(0.5f * kProbeGridCubes + r * std::sin(3.0f * t),
                                    0.5f * kProbeGridCubes + r * std::cos(2.0f * t),
                                    0.5f * kProbeGridCubes + r * std::sin(t + 0.3f)));
        }
    }
};

ProbeSampleFixture& ProbeFixtureOf()
{
    static ProbeSampleFixture sFixture;
    return sFixture;
}

void BM_LightProbeSample_Engine(benchmark::State& state)
{
    ProbeSampleFixture& fixture = ProbeFixtureOf();
    if (!fixture.mbBuilt)
    {
        state.SkipWithError("the probe grid was not built");
        return;
    }
    LightProbeSample sample;
    for (auto _ : state)
    {
        for (const Vector3& p : fixture.mPath)
        {
            fixture.mData.Sample(p, sample);
            benchmark::DoNotOptimize(sample.mCoefficients);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kProbePathPoints));
}

// The walk by hand: interior cells only (the path never leaves the grid), the most negative weight's
// neighbour next, then the clamped weights times the packed coefficients.
// bench goal: LightProbeSample HandWalk <= 2
void BM_LightProbeSample_HandWalk(benchmark::State& state)
{
    ProbeSampleFixture& fixture = ProbeFixtureOf();
    if (!fixture.mbBuilt)
    {
        state.SkipWithError("the probe grid was not built");
        return;
    }
    const TetrahedralMeshData& mesh = fixture.mData.mTetrahedralMeshData;
    const LightProbeData::PackedProbe* probes = fixture.mData.mpProbes;
    float coefficients[9][4] = {};
    int32_t cell = 0;
    for (auto _ : state)
    {
        for (const Vector3& p : fixture.mPath)
        {
            float w[4];
            for (int32_t steps = 0; steps < mesh.mTetrahedraCount; ++steps)
            {
                const TetrahedralMeshData::Tetrahedron& t = mesh.mpTetrahedra[cell];
                const Vector3 d = p - mesh.mpVertices[t.mCorners[3]];
                for (int k = 0; k < 3; ++k)
                    w[k] = t.mRows[k][0] * d.x + t.mRows[k][1] * d.y + t.mRows[k][2] * d.z;
                w[3] = 1.0f - w[0] - w[1] - w[2];
                int face = 0;
                for (int k = 1; k < 4; ++k)
                    if (w[k] < w[face])
                        face = k;
                if (w[face] >= 0.0f || t.mNeighbours[face] == cell)
                    break;
                cell = t.mNeighbours[face];
            }
            const TetrahedralMeshData::Tetrahedron& t = mesh.mpTetrahedra[cell];
            for (auto& c : coefficients)
                c[0] = c[1] = c[2] = c[3] = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                const float weight = (w[k] > 0.0f ? w[k] : 0.0f) * LightProbeData::kCoefficientScale;
                const LightProbeData::PackedProbe& probe = probes[t.mCorners[k]];
                for (int i = 0; i < 9; ++i)
                {
                    coefficients[i][0] += weight * static_cast<float>(probe.mRed[i]);
                    coefficients[i][1] += weight * static_cast<float>(probe.mGreen[i]);
                    coefficients[i][2] += weight * static_cast<float>(probe.mBlue[i]);
                }
            }
            benchmark::DoNotOptimize(coefficients);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kProbePathPoints));
}
} // namespace

BENCHMARK(BM_LightProbeSample_Engine);
BENCHMARK(BM_LightProbeSample_HandWalk);
