// Spherical-harmonic lighting: AddDirectionalLightToSH folding 4,096 coloured lights into one set,
// and ExtractSHDominantLight pulling the dominant light out of 4,096 sets, each beside the same
// maths written inline in the loop (the same constants, the same order of operations). Every
// output is summed, so that neither side can drop channels it was not asked for. Times are per
// light and per set.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "BenchRandom.h"
#include "BenchScale.h"
#include "scene/light/SHLighting.h"

namespace
{
struct BenchLight
{
    Vector3 direction;
    float color[4];
};

const std::vector<BenchLight>& Lights()
{
    static const std::vector<BenchLight> sLights = [] {
        std::vector<BenchLight> lights(BenchSize(4096));
        BenchRandom random;
        for (BenchLight& light : lights)
        {
            Vector3 d(random.Next(-1.0f, 1.0f), random.Next(-1.0f, 1.0f), random.Next(-1.0f, 1.0f));
            d.Normalize();
            light.direction = d;
            for (float& c : light.color)
                c = random.Next(0.0f, 2.0f);
        }
        return lights;
    }();
    return sLights;
}

// One set per light: each light added with a wrap of its own to a set that already holds two.
const std::vector<float>& Sets()
{
    static const std::vector<float> sSets = [] {
        const std::vector<BenchLight>& lights = Lights();
        std::vector<float> sets(lights.size() * kSHFloatCount, 0.0f);
        for (size_t i = 0; i < lights.size(); ++i)
        {
            float* set = sets.data() + i * kSHFloatCount;
            AddDirectionalLightToSH(set, lights[i].direction, lights[i].color, 0.25f);
            AddDirectionalLightToSH(set, lights[(i + 7) % lights.size()].direction, lights[i].color, 0.0f);
        }
        return sets;
    }();
    return sSets;
}

constexpr float kK0 = 0.235294104f, kK1 = 0.705882311f, kK2 = 3.52941179f, kK6 = 0.294117659f, kK8 = 0.882352948f;
constexpr float kTwoThirds = 0.666666687f, kOneSixth = 0.166666687f, kScale = 0.873337567f;

void BM_SHAddLight_Engine(benchmark::State& state)
{
    const std::vector<BenchLight>& lights = Lights();
    float sh[kSHFloatCount] = {};
    for (auto _ : state)
    {
        for (const BenchLight& light : lights)
            AddDirectionalLightToSH(sh, light.direction, light.color, 0.25f);
        benchmark::DoNotOptimize(sh);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lights.size()));
}
BENCHMARK(BM_SHAddLight_Engine);

void BM_SHAddLight_Inline(benchmark::State& state)
{
    const std::vector<BenchLight>& lights = Lights();
    float sh[kSHFloatCount] = {};
    for (auto _ : state)
    {
        for (const BenchLight& light : lights)
        {
            const float w = 0.25f;
            const Vector3& d = light.direction;
            const float b0 = 1.0f + w * 0.5f, b1 = kTwoThirds - w * kOneSixth, b2 = (1.0f - w) * 0.25f;
            const float k1 = b1 * kK1;
            const float t[9] = {b0 * kK0,
                                k1 * d.y,
                                k1 * d.z,
                                k1 * d.x,
                                d.x * d.y * (kK2 * b2),
                                d.z * d.y * (kK2 * b2),
                                (3.0f * d.z * d.z - 1.0f) * (kK6 * b2),
                                d.x * d.z * (kK2 * b2),
                                (d.x * d.x - d.y * d.y) * (kK8 * b2)};
            const float color[4] = {light.color[0], light.color[1], light.color[2], light.color[3]};
            for (int i = 0; i < 9; ++i)
                for (int c = 0; c < 4; ++c)
                    sh[i * 4 + c] += color[c] * t[i];
        }
        benchmark::DoNotOptimize(sh);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lights.size()));
}
BENCHMARK(BM_SHAddLight_Inline);
// bench goal: SHAddLight Inline <= 1.2

void BM_SHExtractLight_Engine(benchmark::State& state)
{
    const std::vector<float>& sets = Sets();
    const size_t count = sets.size() / kSHFloatCount;
    for (auto _ : state)
    {
        float total = 0.0f;
        for (size_t i = 0; i < count; ++i)
        {
            Vector3 direction;
            float color[4];
            ExtractSHDominantLight(sets.data() + i * kSHFloatCount, direction, color);
            total += direction.x + direction.y + direction.z + color[0] + color[1] + color[2] + color[3];
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_SHExtractLight_Engine);

void BM_SHExtractLight_Inline(benchmark::State& state)
{
    const std::vector<float>& sets = Sets();
    const size_t count = sets.size() / kSHFloatCount;
    for (auto _ : state)
    {
        float total = 0.0f;
        for (size_t i = 0; i < count; ++i)
        {
            const float* sh = sets.data() + i * kSHFloatCount;
            Vector3 d(0.3f * sh[12] + 0.59f * sh[13] + 0.11f * sh[14], 0.3f * sh[4] + 0.59f * sh[5] + 0.11f * sh[6],
                      0.3f * sh[8] + 0.59f * sh[9] + 0.11f * sh[10]);
            float color[4] = {};
            if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f)
            {
                const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
                const float k = 1.0f / (squared >= 1e-20f ? std::sqrt(squared) : 1.0f);
                d = Vector3(d.x * k, d.y * k, d.z * k);
                const float b1 = kTwoThirds * kK1, b2 = 0.25f;
                const float t[9] = {kK0,
                                    b1 * d.y,
                                    b1 * d.z,
                                    b1 * d.x,
                                    d.x * d.y * (kK2 * b2),
                                    d.z * d.y * (kK2 * b2),
                                    (3.0f * d.z * d.z - 1.0f) * (kK6 * b2),
                                    d.x * d.z * (kK2 * b2),
                                    (d.x * d.x - d.y * d.y) * (kK8 * b2)};
                for (int j = 0; j < 9; ++j)
                    for (int c = 0; c < 4; ++c)
                        color[c] += t[j] * sh[j * 4 + c];
                for (float& c : color)
                    c *= kScale;
            }
            else
                d = Vector3(0.0f, 0.0f, 1.0f);
            total += d.x + d.y + d.z + color[0] + color[1] + color[2] + color[3];
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_SHExtractLight_Inline);
// bench goal: SHExtractLight Inline <= 1.2
} // namespace
