#include "mesh/CPUSkinning.h"

#include <cstring>

#include "core/math/Matrix4.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ENGINE_CPU_SKINNING_SSE 1
#else
#define ENGINE_CPU_SKINNING_SSE 0
#endif

namespace
{

// The float the byte decoding multiplies by: 1/255 as the data was made with.
constexpr float kByteScale = 0.003921569f;
constexpr float kWeightDivisor = 65535.0f;
constexpr float kNormalScale = 32767.0f;

// Four-wide arithmetic: SSE where the processor has it, else the same operations in the same order
// on plain floats, so that both give the same bits.
#if ENGINE_CPU_SKINNING_SSE
using F4 = __m128;

inline F4 Load4(const float* p)
{
    return _mm_loadu_ps(p);
}
inline F4 Splat(const float* p)
{
    return _mm_load1_ps(p);
}
inline F4 Add(F4 a, F4 b)
{
    return _mm_add_ps(a, b);
}
inline F4 Mul(F4 a, F4 b)
{
    return _mm_mul_ps(a, b);
}
template <int kLane>
inline F4 Lane(F4 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(kLane, kLane, kLane, kLane));
}
// Weight value / 65535: a true division, as a reciprocal multiply is a bit off for some values.
inline F4 LoadWeights(const uint8_t* p)
{
    const __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m128i values = _mm_unpacklo_epi16(words, _mm_setzero_si128());
    return _mm_div_ps(_mm_cvtepi32_ps(values), _mm_set1_ps(kWeightDivisor));
}
inline F4 LoadNormal(const uint8_t* p)
{
    int32_t bits;
    std::memcpy(&bits, p, sizeof(bits));
    const __m128i zero = _mm_setzero_si128();
    const __m128i values = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bits), zero), zero);
    const F4 scaled = _mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(values), _mm_set1_ps(kByteScale)), _mm_set1_ps(2.0f));
    return _mm_sub_ps(scaled, _mm_set1_ps(1.0f));
}
// (0, 0, 0, w).
inline F4 KeepW(F4 v)
{
    return _mm_and_ps(v, _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0)));
}
inline void StorePosition(uint8_t* out, F4 p)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(out), p);
    _mm_store_ss(reinterpret_cast<float*>(out + 8), _mm_movehl_ps(p, p));
}
// Clamped before the conversion: a value past the integer range would convert to the smallest
// integer whatever its sign; min/max also send a NaN to the maximum.
inline void StoreNormal(uint8_t* out, F4 n)
{
    F4 scaled = _mm_mul_ps(n, _mm_set1_ps(kNormalScale));
    scaled = _mm_max_ps(_mm_min_ps(scaled, _mm_set1_ps(32767.0f)), _mm_set1_ps(-32768.0f));
    const __m128i integers = _mm_cvttps_epi32(scaled);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(integers, integers));
}
#else
struct F4
{
    float v[4];
};

inline F4 Load4(const float* p)
{
    return F4{{p[0], p[1], p[2], p[3]}};
}
inline F4 Splat(const float* p)
{
    float value;
    std::memcpy(&value, p, sizeof(value));
    return F4{{value, value, value, value}};
}
inline F4 Add(F4 a, F4 b)
{
    return F4{{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}
inline F4 Mul(F4 a, F4 b)
{
    return F4{{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
}
template <int kLane>
inline F4 Lane(F4 v)
{
    return F4{{v.v[kLane], v.v[kLane], v.v[kLane], v.v[kLane]}};
}
inline F4 LoadWeights(const uint8_t* p)
{
    uint16_t values[4];
    std::memcpy(values, p, sizeof(values));
    F4 out;
    for (int i = 0; i < 4; ++i)
        out.v[i] = static_cast<float>(values[i]) / kWeightDivisor;
    return out;
}
inline F4 LoadNormal(const uint8_t* p)
{
    F4 out;
    for (int i = 0; i < 4; ++i)
    {
        const float scaled = static_cast<float>(p[i]) * kByteScale * 2.0f;
        out.v[i] = scaled - 1.0f;
    }
    return out;
}
inline F4 KeepW(F4 v)
{
    return F4{{0.0f, 0.0f, 0.0f, v.v[3]}};
}
inline void StorePosition(uint8_t* out, F4 p)
{
    std::memcpy(out, p.v, 12);
}
inline void StoreNormal(uint8_t* out, F4 n)
{
    int16_t values[4];
    for (int i = 0; i < 4; ++i)
    {
        float scaled = n.v[i] * kNormalScale;
        scaled = scaled < 32767.0f ? scaled : 32767.0f;
        scaled = scaled > -32768.0f ? scaled : -32768.0f;
        values[i] = static_cast<int16_t>(static_cast<int32_t>(scaled));
    }
    std::memcpy(out, values, sizeof(values));
}
#endif

// x row0 + y row1 + z row2, added left to right.
inline F4 TransformVector(F4 x, F4 y, F4 z, const F4 (&rows)[4])
{
    return Add(Add(Mul(x, rows[0]), Mul(y, rows[1])), Mul(z, rows[2]));
}

// One kernel per (bone count, normal count): the loops below are unrolled by the compiler and have
// no branch on either count.
template <uint32_t kBones, uint32_t kNormals>
void SkinBatch(uint8_t* output, const uint8_t* source, const Matrix4* palette, const QXMeshCPUSkinningEntry& entry)
{
    constexpr uint32_t kSourceStride = GetCPUSkinningSourceStride(kNormals);
    constexpr uint32_t kOutputStride = GetCPUSkinningOutputStride(kNormals);
    constexpr uint32_t kLoaded = kBones > 0 ? kBones : 1;

    F4 bones[kLoaded][4];
    for (uint32_t b = 0; b < kBones; ++b)
        for (int r = 0; r < 4; ++r)
            bones[b][r] = Load4(palette[entry.mBoneIndices[b]].m[r]);

    for (uint32_t v = 0; v < entry.mNumVerts; ++v, source += kSourceStride, output += kOutputStride)
    {
        const float* position = reinterpret_cast<const float*>(source);
        if constexpr (kBones == 0)
        {
            std::memcpy(output, source, 12);
            for (uint32_t n = 0; n < kNormals; ++n)
                StoreNormal(output + 12 + 8 * n, LoadNormal(source + 20 + 4 * n));
            continue;
        }
        else
        {
            F4 rows[4];
            if constexpr (kBones == 1)
            {
                for (int r = 0; r < 4; ++r)
                    rows[r] = bones[0][r];
            }
            else
            {
                const F4 weights = LoadWeights(source + 12);
                const F4 w[4] = {Lane<0>(weights), Lane<1>(weights), Lane<2>(weights), Lane<3>(weights)};
                for (int r = 0; r < 4; ++r)
                {
                    F4 row = Mul(w[0], bones[0][r]);
                    for (uint32_t b = 1; b < kBones; ++b)
                        row = Add(row, Mul(w[b], bones[b][r]));
                    rows[r] = row;
                }
            }
            const F4 p = Add(TransformVector(Splat(position), Splat(position + 1), Splat(position + 2), rows), rows[3]);
            StorePosition(output, p);
            for (uint32_t n = 0; n < kNormals; ++n)
            {
                const F4 normal = LoadNormal(source + 20 + 4 * n);
                const F4 skinned =
                    Add(TransformVector(Lane<0>(normal), Lane<1>(normal), Lane<2>(normal), rows), KeepW(normal));
                StoreNormal(output + 12 + 8 * n, skinned);
            }
        }
    }
}

template <uint32_t kNormals>
constexpr CPUSkinningKernel kKernelSet[5] = {&SkinBatch<0, kNormals>, &SkinBatch<1, kNormals>, &SkinBatch<2, kNormals>,
                                             &SkinBatch<3, kNormals>, &SkinBatch<4, kNormals>};

const CPUSkinningKernel* const kKernelSets[kCPUSkinningMaxNormals + 1] = {kKernelSet<0>, kKernelSet<1>, kKernelSet<2>,
                                                                          kKernelSet<3>};

} // namespace

const CPUSkinningKernel* SelectCPUSkinningKernels(int32_t positionFormat, int32_t weightFormat, int32_t normalFormat,
                                                  uint32_t normalCount, int32_t outputPositionFormat,
                                                  int32_t outputNormalFormat)
{
    if (positionFormat != kCPUSkinningPositionFormat || weightFormat != kCPUSkinningWeightFormat ||
        outputPositionFormat != kCPUSkinningPositionFormat || normalCount > kCPUSkinningMaxNormals)
        return nullptr;
    if (normalCount > 0 &&
        (normalFormat != kCPUSkinningNormalFormat || outputNormalFormat != kCPUSkinningOutputNormalFormat))
        return nullptr;
    return kKernelSets[normalCount];
}

const char* CheckCPUSkinningData(const QXMeshCPUSkinningData& data, uint32_t paletteSize, uint32_t outputStride,
                                 uint32_t outputVertexCapacity)
{
    if (SelectCPUSkinningKernels(data.mPositionFormat, data.mWeightFormat, data.mNormalFormat, data.mNormalCount,
                                 kCPUSkinningPositionFormat, kCPUSkinningOutputNormalFormat) == nullptr)
        return "no kernel for its vertex formats or normal count";
    if (data.mVertexSize != GetCPUSkinningSourceStride(data.mNormalCount))
        return "its source vertex size does not match its normal count";
    if (outputStride != GetCPUSkinningOutputStride(data.mNormalCount))
        return "its output vertex size does not match its normal count";
    uint64_t vertexCount = 0;
    for (int32_t i = 0; i < data.mEntries.GetSize(); ++i)
    {
        const QXMeshCPUSkinningEntry& entry = data.mEntries[i];
        if (entry.mBoneCount > kCPUSkinningMaxBones)
            return "a batch has more than four bones";
        for (uint32_t b = 0; b < entry.mBoneCount; ++b)
            if (entry.mBoneIndices[b] >= paletteSize)
                return "a batch names a bone beyond the palette";
        vertexCount += entry.mNumVerts;
        // Every source vertex takes at least 20 bytes: past this the product below could overflow.
        if (vertexCount > data.mData.mDataSize)
            return "its source data is smaller than its batches";
    }
    if (vertexCount * data.mVertexSize > data.mData.mDataSize || (vertexCount > 0 && data.mData.mpData == nullptr))
        return "its source data is smaller than its batches";
    if (vertexCount > outputVertexCapacity)
        return "its batches have more vertices than the output buffer";
    return nullptr;
}

void RunCPUSkinning(const QXMeshCPUSkinningData& data, const CPUSkinningKernel* kernels, const Matrix4* palette,
                    uint8_t* output, uint32_t outputStride)
{
    const uint8_t* source = static_cast<const uint8_t*>(data.mData.mpData);
    for (int32_t i = 0; i < data.mEntries.GetSize(); ++i)
    {
        const QXMeshCPUSkinningEntry& entry = data.mEntries[i];
        kernels[entry.mBoneCount](output, source, palette, entry);
        source += static_cast<size_t>(data.mVertexSize) * entry.mNumVerts;
        output += static_cast<size_t>(outputStride) * entry.mNumVerts;
    }
}

void PackBoneMatrix(void* destination, uint32_t slot, const Matrix4& matrix)
{
    float rows[12];
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            rows[column * 4 + row] = matrix.m[row][column];
    std::memcpy(static_cast<uint8_t*>(destination) + 48u * slot, rows, sizeof(rows));
}

void PackBoneMatrices(void* destination, const Matrix4* matrices, uint32_t matrixCount, const int32_t* indices,
                      uint32_t count)
{
    static const Matrix4 kIdentity;
    auto matrixAt = [&](uint32_t k) -> const Matrix4& {
        const int32_t index = indices[k];
        return index >= 0 && static_cast<uint32_t>(index) < matrixCount ? matrices[index] : kIdentity;
    };
    for (uint32_t k = 0; k < count; ++k)
        PackBoneMatrix(destination, k, matrixAt(k));
}
