// Loading a walk box of 32 x 32 quads: the engine's read (the stored members, then each quad made
// two triangles on shared vertices and the derived data rebuilt once: unit-vector pool, corner
// bisectors and scales, radii, neighbours) beside a hand-written pass over the same quads that
// shares the same corners, makes the same triangles, computes the same derived data and finds the
// same neighbours with hash maps. Times are per load.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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

// The alternative: the same results by hand, from the quads already in memory (it reads no
// stream, which the engine's side does). Coincident corners shared through a hash map of exact
// positions (the engine merges within a distance, which costs at least this); triangles (a, b, c)
// and (d, c, b) per quad; per triangle the derived data a load rebuilds: unit normal, edge
// directions, corner bisectors and 1 / sin(half the corner angle), the inscribed radius, the
// degenerate flag and whether it has area, every unit vector kept once in a pool found through a
// hash map of its bits; then one hash map from each undirected edge to the triangle edges on it
// gives the neighbours and their opening radii.
struct EdgeHashVectorBits
{
    uint32_t word[3];
    bool operator==(const EdgeHashVectorBits& o) const
    {
        return word[0] == o.word[0] && word[1] == o.word[1] && word[2] == o.word[2];
    }
};

struct EdgeHashVectorBitsHash
{
    size_t operator()(const EdgeHashVectorBits& b) const
    {
        return std::hash<uint64_t>()((uint64_t(b.word[0]) << 32 | b.word[1]) ^
                                     (uint64_t(b.word[2]) * 0x9E3779B97F4A7C15ull));
    }
};

EdgeHashVectorBits EdgeHashBitsOf(const Vector3& v)
{
    EdgeHashVectorBits bits{};
    std::memcpy(bits.word, &v, sizeof(bits.word));
    return bits;
}

void BM_WalkBoxesLoad_EdgeHash(benchmark::State& state)
{
    const WalkBoxes& grid = GetWalkBoxBenchData().grid;
    struct HashTri
    {
        uint32_t flags;
        bool hasArea;
        int32_t normal;
        float maxRadius;
        int32_t v[3];
        int32_t dest[3];
        int32_t destEdge[3];
        int32_t dir[3];
        float edgeRadius[3];
        int32_t offset[3];
        float scale[3];
    };
    for (auto _ : state)
    {
        std::vector<Vector3> positions;
        positions.reserve(static_cast<size_t>(grid.mVerts.GetSize()));
        std::vector<int32_t> shared(static_cast<size_t>(grid.mVerts.GetSize()));
        std::unordered_map<EdgeHashVectorBits, int32_t, EdgeHashVectorBitsHash> byPosition;
        byPosition.reserve(static_cast<size_t>(grid.mVerts.GetSize()));
        for (int32_t i = 0; i < grid.mVerts.GetSize(); ++i)
        {
            const Vector3 p = grid.mVerts[i].mPos;
            const auto [it, added] = byPosition.try_emplace(EdgeHashBitsOf(p), static_cast<int32_t>(positions.size()));
            if (added)
                positions.push_back(p);
            shared[static_cast<size_t>(i)] = it->second;
        }

        std::vector<Vector3> pool;
        std::unordered_map<EdgeHashVectorBits, int32_t, EdgeHashVectorBitsHash> poolIndex;
        const auto pooled = [&](const Vector3& unit) {
            const auto [it, added] = poolIndex.try_emplace(EdgeHashBitsOf(unit), static_cast<int32_t>(pool.size()));
            if (added)
                pool.push_back(unit);
            return it->second;
        };
        const auto unit = [](Vector3 v) {
            v.Normalize();
            return v;
        };

        std::vector<HashTri> tris;
        tris.reserve(static_cast<size_t>(grid.mQuads.GetSize()) * 2);
        const auto addTri = [&](int32_t a, int32_t b, int32_t c) {
            HashTri t{};
            t.v[0] = a;
            t.v[1] = b;
            t.v[2] = c;
            Vector3 dirs[3];
            float lengths[3];
            for (int l = 0; l < 3; ++l)
            {
                const Vector3 edge =
                    positions[static_cast<size_t>(t.v[(l + 1) % 3])] - positions[static_cast<size_t>(t.v[l])];
                lengths[l] = edge.Length();
                dirs[l] = unit(edge);
                t.dir[l] = pooled(dirs[l]);
                t.dest[l] = -1;
                t.destEdge[l] = -1;
                t.edgeRadius[l] = lengths[l];
            }
            const Vector3 normal = Cross(positions[static_cast<size_t>(b)] - positions[static_cast<size_t>(a)],
                                         positions[static_cast<size_t>(c)] - positions[static_cast<size_t>(a)]);
            t.normal = pooled(unit(normal));
            t.flags = Dot(dirs[0], -dirs[2]) >= 0.99999f ? 0x40u : 0u;
            for (int corner = 0; corner < 3; ++corner)
            {
                const Vector3 out = dirs[corner];
                const Vector3 back = -dirs[(corner + 2) % 3];
                t.offset[corner] = pooled(unit(out + back));
                const float s = std::sin(0.5f * std::atan2(Cross(out, back).Length(), Dot(out, back)));
                const bool hasArea = lengths[corner] > 0.0f && lengths[(corner + 2) % 3] > 0.0f;
                t.scale[corner] = hasArea && s > 0.0f ? 1.0f / s : std::numeric_limits<float>::infinity();
            }
            const float perimeter = lengths[0] + lengths[1] + lengths[2];
            t.maxRadius = perimeter > 0.0f ? normal.Length() / perimeter : 0.0f;
            const float area2 = normal.LengthSquared();
            t.hasArea = area2 > 0.0f && std::isfinite(area2);
            tris.push_back(t);
        };
        for (int32_t q = 0; q < grid.mQuads.GetSize(); ++q)
        {
            const SArray<int, 4>& v = grid.mQuads[q].mVerts;
            const int32_t a = shared[static_cast<size_t>(v[0])], b = shared[static_cast<size_t>(v[1])];
            const int32_t c = shared[static_cast<size_t>(v[2])], d = shared[static_cast<size_t>(v[3])];
            addTri(a, b, c);
            addTri(d, c, b);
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
                    HashTri& mine = tris[static_cast<size_t>(t)];
                    HashTri& theirs = tris[static_cast<size_t>(other / 3)];
                    mine.dest[l] = other / 3;
                    mine.destEdge[l] = other % 3;
                    theirs.dest[other % 3] = t;
                    theirs.destEdge[other % 3] = l;
                    mine.edgeRadius[l] *= 0.5f;
                    theirs.edgeRadius[other % 3] *= 0.5f;
                }
            }
        for (HashTri& t : tris)
            for (int l = 0; l < 3; ++l)
                if (t.dest[l] < 0)
                    t.edgeRadius[l] = 0.0f;
        benchmark::DoNotOptimize(tris.data());
        benchmark::DoNotOptimize(pool.data());
    }
}
BENCHMARK(BM_WalkBoxesLoad_EdgeHash);
} // namespace
