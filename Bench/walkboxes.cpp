// Loading a walk box of 32 x 32 quads: the engine's read (the stored members, then each quad made
// two triangles on shared vertices and the derived data rebuilt once: unit-vector pool, corner
// bisectors and scales, neighbours) beside a hand-written pass over the same quads that makes the
// same triangles and finds the same neighbours with a hash map of edges. Times are per load.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "BenchScale.h"
#include "BenchSupport.h"
#include "scene/SceneStartUp.h"
#include "scene/WalkBoxes.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "support/WalkBoxGrid.h"

namespace
{
constexpr int kWalkBoxBenchSide = 32;

struct WalkBoxBenchData
{
    WalkBoxes grid;
    std::vector<uint8_t> bytes;
};

WalkBoxBenchData& GetWalkBoxBenchData()
{
    static WalkBoxBenchData sData = [] {
        static const bool sStarted = StartUpToScene();
        (void)sStarted;
        WalkBoxBenchData data;
        const int side = static_cast<int>(BenchSize(kWalkBoxBenchSide * 100) / 100);
        data.grid = MakeWalkBoxGrid(side > 0 ? side : 1);
        WalkBoxes toWrite = data.grid;
        data.bytes = WriteObjectStreamBytes<std::vector<uint8_t>>("bench.wbox", toWrite);
        return data;
    }();
    return sData;
}

void BM_WalkBoxesLoad_Engine(benchmark::State& state)
{
    WalkBoxBenchData& data = GetWalkBoxBenchData();
    for (auto _ : state)
    {
        WalkBoxes boxes;
        Ptr<DataStream> source =
            CreateBufferStream(ResourceAddress(Symbol("bench.wbox"), ResourceAddress::eScheme_Memory),
                               data.bytes.data(), data.bytes.size());
        MetaStream stream;
        stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams());
        if (MetaSerializeObject(&stream, &boxes, GetMetaClassDescription<WalkBoxes>()) != eMetaOp_Succeed)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(boxes.mTris.GetSize());
    }
}
BENCHMARK(BM_WalkBoxesLoad_Engine);

// The alternative: triangles (a, b, c) and (d, c, b) per quad on the stored vertex indices, and
// one hash map from each undirected edge to the triangle edges on it.
void BM_WalkBoxesLoad_EdgeHash(benchmark::State& state)
{
    const WalkBoxes& grid = GetWalkBoxBenchData().grid;
    struct HashTri
    {
        int32_t v[3];
        int32_t dest[3];
        int32_t destEdge[3];
    };
    for (auto _ : state)
    {
        std::vector<HashTri> tris;
        tris.reserve(static_cast<size_t>(grid.mQuads.GetSize()) * 2);
        for (int32_t q = 0; q < grid.mQuads.GetSize(); ++q)
        {
            const SArray<int, 4>& v = grid.mQuads[q].mVerts;
            tris.push_back({{v[0], v[1], v[2]}, {-1, -1, -1}, {-1, -1, -1}});
            tris.push_back({{v[3], v[2], v[1]}, {-1, -1, -1}, {-1, -1, -1}});
        }
        std::unordered_map<uint64_t, int32_t> firstOnEdge;
        firstOnEdge.reserve(tris.size() * 3);
        for (int32_t t = 0; t < static_cast<int32_t>(tris.size()); ++t)
            for (int32_t l = 0; l < 3; ++l)
            {
                const uint32_t a = static_cast<uint32_t>(tris[t].v[l]);
                const uint32_t b = static_cast<uint32_t>(tris[t].v[(l + 1) % 3]);
                const uint64_t key = a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a);
                const auto [it, added] = firstOnEdge.try_emplace(key, t * 3 + l);
                if (!added)
                {
                    const int32_t other = it->second;
                    tris[t].dest[l] = other / 3;
                    tris[t].destEdge[l] = other % 3;
                    tris[other / 3].dest[other % 3] = t;
                    tris[other / 3].destEdge[other % 3] = l;
                }
            }
        benchmark::DoNotOptimize(tris.data());
    }
}
BENCHMARK(BM_WalkBoxesLoad_EdgeHash);
} // namespace
