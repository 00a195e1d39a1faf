// CPU skinning of 100,000 vertices in batches of 1,000 (each batch with its own bones of a 64-bone
// palette): the engine's kernels as the skinning job runs them, beside an SSE loop written by hand
// for that one case, with the same encodings (weights / 65535, bytes x 1/255 x 2 - 1, normals x
// 32767 truncated and saturated). Two cases: four bones and two normal vectors, one bone and no
// normal. Times are per vertex.

#include <benchmark/benchmark.h>

#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchRandom.h"
#include "BenchScale.h"
#include "core/math/Matrix4.h"
#include "mesh/CPUSkinning.h"
#include "mesh/MeshStartUp.h"

namespace
{
constexpr uint32_t kBatchVertices = 1000;
constexpr uint32_t kPaletteBones = 64;

struct SkinningCase
{
    QXMeshCPUSkinningData data;
    std::vector<Matrix4> palette;
    std::vector<uint8_t> output;
    uint32_t outputStride = 0;
    uint32_t vertexCount = 0;
};

void FillCase(SkinningCase& c, uint32_t bones, uint32_t normals)
{
    static const bool sStarted = StartUpToMesh();
    (void)sStarted;
    BenchRandom random;
    c.vertexCount = static_cast<uint32_t>(BenchSize(100000) / kBatchVertices * kBatchVertices);
    if (c.vertexCount == 0)
        c.vertexCount = kBatchVertices;
    c.data.mRefCount.store(1);
    c.data.mPositionFormat = 3;
    c.data.mWeightFormat = 26;
    c.data.mNormalFormat = 38;
    c.data.mNormalCount = normals;
    c.data.mVertexSize = GetCPUSkinningSourceStride(normals);
    c.data.mData.Assign(c.vertexCount * c.data.mVertexSize, nullptr, 8);
    auto* source = static_cast<uint8_t*>(c.data.mData.mpData);
    for (uint32_t v = 0; v < c.vertexCount; ++v)
    {
        uint8_t* vertex = source + v * c.data.mVertexSize;
        const float position[3] = {random.Next(-1.0f, 1.0f), random.Next(-1.0f, 1.0f), random.Next(0.0f, 2.0f)};
        std::memcpy(vertex, position, sizeof(position));
        const uint16_t weights[4] = {
            static_cast<uint16_t>(random.Next(0.0f, 30000.0f)), static_cast<uint16_t>(random.Next(0.0f, 20000.0f)),
            static_cast<uint16_t>(random.Next(0.0f, 10000.0f)), static_cast<uint16_t>(random.Next(0.0f, 5000.0f))};
        std::memcpy(vertex + 12, weights, sizeof(weights));
        for (uint32_t n = 0; n < normals; ++n)
            for (uint32_t k = 0; k < 4; ++k)
                vertex[20 + 4 * n + k] = static_cast<uint8_t>(random.Next(0.0f, 255.0f));
    }
    for (uint32_t first = 0; first < c.vertexCount; first += kBatchVertices)
    {
        QXMeshCPUSkinningEntry entry;
        entry.mNumVerts = kBatchVertices;
        entry.mBoneCount = bones;
        for (uint32_t b = 0; b < 4; ++b)
            entry.mBoneIndices[b] = static_cast<uint16_t>((first / kBatchVertices * 5 + b * 17) % kPaletteBones);
        c.data.mEntries.Push(entry);
    }
    c.palette.resize(kPaletteBones);
    for (Matrix4& m : c.palette)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < (r < 3 ? 3 : 4); ++k)
                m.m[r][k] = random.Next(-1.0f, 1.0f);
    c.outputStride = GetCPUSkinningOutputStride(normals);
    c.output.assign(static_cast<size_t>(c.vertexCount) * c.outputStride, 0);
}

const SkinningCase& FourBones()
{
    static SkinningCase* sCase = [] {
        auto* c = new SkinningCase;
        FillCase(*c, 4, 2);
        return c;
    }();
    return *sCase;
}

const SkinningCase& OneBone()
{
    static SkinningCase* sCase = [] {
        auto* c = new SkinningCase;
        FillCase(*c, 1, 0);
        return c;
    }();
    return *sCase;
}

void RunEngine(benchmark::State& state, const SkinningCase& c)
{
    const CPUSkinningKernel* kernels = SelectCPUSkinningKernels(3, 26, 38, c.data.mNormalCount, 3, 25);
    auto* output = const_cast<uint8_t*>(c.output.data());
    for (auto _ : state)
    {
        RunCPUSkinning(c.data, kernels, c.palette.data(), output, c.outputStride);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.vertexCount));
}

inline __m128 Row(const Matrix4& m, int r)
{
    return _mm_loadu_ps(m.m[r]);
}

inline void StoreEncoded(uint8_t* out, __m128 n)
{
    n = _mm_mul_ps(n, _mm_set1_ps(32767.0f));
    n = _mm_max_ps(_mm_min_ps(n, _mm_set1_ps(32767.0f)), _mm_set1_ps(-32768.0f));
    const __m128i i = _mm_cvttps_epi32(n);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(i, i));
}

// Four bones, two normal vectors, written out for exactly that layout.
void HandSSE4Bones(const SkinningCase& c, uint8_t* out)
{
    const uint8_t* src = static_cast<const uint8_t*>(c.data.mData.mpData);
    const __m128 byteScale = _mm_set1_ps(0.003921569f);
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 divisor = _mm_set1_ps(65535.0f);
    const __m128 wMask = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
    const __m128i zero = _mm_setzero_si128();
    for (int32_t e = 0; e < c.data.mEntries.GetSize(); ++e)
    {
        const QXMeshCPUSkinningEntry& entry = c.data.mEntries[e];
        const Matrix4& m0 = c.palette[entry.mBoneIndices[0]];
        const Matrix4& m1 = c.palette[entry.mBoneIndices[1]];
        const Matrix4& m2 = c.palette[entry.mBoneIndices[2]];
        const Matrix4& m3 = c.palette[entry.mBoneIndices[3]];
        const __m128 a0 = Row(m0, 0), a1 = Row(m0, 1), a2 = Row(m0, 2), a3 = Row(m0, 3);
        const __m128 b0 = Row(m1, 0), b1 = Row(m1, 1), b2 = Row(m1, 2), b3 = Row(m1, 3);
        const __m128 c0 = Row(m2, 0), c1 = Row(m2, 1), c2 = Row(m2, 2), c3 = Row(m2, 3);
        const __m128 d0 = Row(m3, 0), d1 = Row(m3, 1), d2 = Row(m3, 2), d3 = Row(m3, 3);
        for (uint32_t v = 0; v < entry.mNumVerts; ++v, src += 28, out += 28)
        {
            const __m128i wi = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 12)), zero);
            const __m128 w = _mm_div_ps(_mm_cvtepi32_ps(wi), divisor);
            const __m128 w0 = _mm_shuffle_ps(w, w, 0x00), w1 = _mm_shuffle_ps(w, w, 0x55);
            const __m128 w2 = _mm_shuffle_ps(w, w, 0xAA), w3 = _mm_shuffle_ps(w, w, 0xFF);
            const __m128 r0 = _mm_add_ps(
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(w0, a0), _mm_mul_ps(w1, b0)), _mm_mul_ps(w2, c0)), _mm_mul_ps(w3, d0));
            const __m128 r1 = _mm_add_ps(
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(w0, a1), _mm_mul_ps(w1, b1)), _mm_mul_ps(w2, c1)), _mm_mul_ps(w3, d1));
            const __m128 r2 = _mm_add_ps(
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(w0, a2), _mm_mul_ps(w1, b2)), _mm_mul_ps(w2, c2)), _mm_mul_ps(w3, d2));
            const __m128 r3 = _mm_add_ps(
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(w0, a3), _mm_mul_ps(w1, b3)), _mm_mul_ps(w2, c3)), _mm_mul_ps(w3, d3));
            const float* p = reinterpret_cast<const float*>(src);
            const __m128 pos =
                _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load1_ps(p), r0), _mm_mul_ps(_mm_load1_ps(p + 1), r1)),
                                      _mm_mul_ps(_mm_load1_ps(p + 2), r2)),
                           r3);
            _mm_storel_pi(reinterpret_cast<__m64*>(out), pos);
            _mm_store_ss(reinterpret_cast<float*>(out + 8), _mm_movehl_ps(pos, pos));
            for (int k = 0; k < 2; ++k)
            {
                int32_t bits;
                std::memcpy(&bits, src + 20 + 4 * k, 4);
                const __m128i bi = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bits), zero), zero);
                const __m128 n = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(bi), byteScale), two), one);
                const __m128 x = _mm_shuffle_ps(n, n, 0x00), y = _mm_shuffle_ps(n, n, 0x55);
                const __m128 z = _mm_shuffle_ps(n, n, 0xAA);
                const __m128 t =
                    _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, r0), _mm_mul_ps(y, r1)), _mm_mul_ps(z, r2)),
                               _mm_and_ps(n, wMask));
                StoreEncoded(out + 12 + 8 * k, t);
            }
        }
    }
}

// One bone, no normal: every vertex transformed by the batch's matrix.
void HandSSE1Bone(const SkinningCase& c, uint8_t* out)
{
    const uint8_t* src = static_cast<const uint8_t*>(c.data.mData.mpData);
    for (int32_t e = 0; e < c.data.mEntries.GetSize(); ++e)
    {
        const QXMeshCPUSkinningEntry& entry = c.data.mEntries[e];
        const Matrix4& m = c.palette[entry.mBoneIndices[0]];
        const __m128 r0 = Row(m, 0), r1 = Row(m, 1), r2 = Row(m, 2), r3 = Row(m, 3);
        for (uint32_t v = 0; v < entry.mNumVerts; ++v, src += 20, out += 12)
        {
            const float* p = reinterpret_cast<const float*>(src);
            const __m128 pos =
                _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load1_ps(p), r0), _mm_mul_ps(_mm_load1_ps(p + 1), r1)),
                                      _mm_mul_ps(_mm_load1_ps(p + 2), r2)),
                           r3);
            _mm_storel_pi(reinterpret_cast<__m64*>(out), pos);
            _mm_store_ss(reinterpret_cast<float*>(out + 8), _mm_movehl_ps(pos, pos));
        }
    }
}

template <void (*kHand)(const SkinningCase&, uint8_t*)>
void RunHand(benchmark::State& state, const SkinningCase& c)
{
    auto* output = const_cast<uint8_t*>(c.output.data());
    for (auto _ : state)
    {
        kHand(c, output);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.vertexCount));
}

void BM_CPUSkinning4Bones_Engine(benchmark::State& state)
{
    RunEngine(state, FourBones());
}
BENCHMARK(BM_CPUSkinning4Bones_Engine);

// bench goal: CPUSkinning4Bones HandSSE4Bones <= 1.5
void BM_CPUSkinning4Bones_HandSSE4Bones(benchmark::State& state)
{
    RunHand<&HandSSE4Bones>(state, FourBones());
}
BENCHMARK(BM_CPUSkinning4Bones_HandSSE4Bones);

void BM_CPUSkinning1Bone_Engine(benchmark::State& state)
{
    RunEngine(state, OneBone());
}
BENCHMARK(BM_CPUSkinning1Bone_Engine);

// bench goal: CPUSkinning1Bone HandSSE1Bone <= 1.5
void BM_CPUSkinning1Bone_HandSSE1Bone(benchmark::State& state)
{
    RunHand<&HandSSE1Bone>(state, OneBone());
}
BENCHMARK(BM_CPUSkinning1Bone_HandSSE1Bone);
} // namespace
