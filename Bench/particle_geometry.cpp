// The geometry of one view of a particle bucket against hand-written loops doing the same work:
//
// - Sprites: the draw order (sort None) of 100,000 plain sprites and one vertex each from the
//   vertex fill (frames, fade, angle, the writer's axes and packed colour, the corner pair),
//   against one loop over plain arrays that tests the same limits and writes the same 60 bytes.
// - By distance: the draw order of 10,000 sprites sorted far to near, against a loop listing the
//   same (depth, index) pairs and std::sort on them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "BenchRandom.h"
#include "BenchScale.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleGeometryJobParams.h"
#include "particles/ParticlesStartUp.h"

namespace
{

struct ParticleGeometryBench
{
    explicit ParticleGeometryBench(size_t count, int32_t sortMode)
    {
        static const bool sStarted = StartUpToParticles();
        (void)sStarted;
        mState = Ptr<ParticleEmitterState>(ParticleEmitterState::Create());
        mBucket = std::make_unique<ParticleBucketImpl<0>>(nullptr, false);
        mBucket->mKey.mSortMode = sortMode;
        BenchRandom random(77);
        for (size_t i = 0; i < count; ++i)
        {
            auto* entry = mBucket->mEntries.AddDefault();
            entry->mpEmitterState = mState;
            entry->mPosition =
                Vector3(random.Next(-50.0f, 50.0f), random.Next(-50.0f, 50.0f), random.Next(-320.0f, 0.0f));
            entry->mColor = Color(random.Next(0.0f, 1.0f), 0.5f, 0.25f, 1.0f);
            entry->mScale = Vector2(0.5f, 0.25f);
            entry->mSize = 0.5f;
            entry->mLife = 4.0f;
            entry->mAge = random.Next(0.0f, 4.0f);
            entry->mSpriteAnimationRate = 3.0f;
            entry->mSpriteAnimation = -1 - static_cast<int32_t>(i % 16);
            entry->mRotation = random.Next(-3.0f, 3.0f);
            // The same particles as plain arrays for the hand-written loops.
            mPositions.push_back(entry->mPosition);
            mColors.push_back(entry->mColor);
            mAges.push_back(entry->mAge);
            mRotations.push_back(entry->mRotation);
            mFrames.push_back(entry->mSpriteAnimation);
        }
        mRecords.resize(count);
        mVertices.resize(count);
    }

    Ptr<ParticleEmitterState> mState;
    std::unique_ptr<ParticleBucketImpl<0>> mBucket;
    ParticleGeometryJobParams mParams;
    std::vector<ParticleDrawRecord> mRecords;
    std::vector<ParticleCornerVertex<0>> mVertices;
    std::vector<Vector3> mPositions;
    std::vector<Color> mColors;
    std::vector<float> mAges;
    std::vector<float> mRotations;
    std::vector<int32_t> mFrames;
};

void BM_ParticleSpriteVertices_Engine(benchmark::State& state)
{
    ParticleGeometryBench bench(BenchSize(100000), eParticleSortMode_None);
    ParticleBucketImpl<0>& bucket = *bench.mBucket;
    const auto count = static_cast<uint32_t>(bucket.mEntries.GetSize());
    RandomGenerator colors(5, 0, 0, 0);
    for (auto _ : state)
    {
        const uint32_t n = ParticleBucketImpl<0>::BuildDrawOrder(bench.mParams, bucket, bench.mRecords.data(), count);
        for (uint32_t k = 0; k < n; ++k)
        {
            const ParticleDrawRecord& record = bench.mRecords[k];
            const auto& entry = bucket.mEntries[record.miEntryIndex];
            ParticleCornerVertex<0>& vertex = bench.mVertices[k];
            ClearParticleVertex<0>(vertex.mRecord);
            ParticleBucketImpl<0>::FillVertices(vertex.mRecord, entry, nullptr, nullptr, record.mViewDepth, entry.mAge,
                                                0.0f, colors);
            vertex.mCorner[0] = -1.0f;
            vertex.mCorner[1] = -1.0f;
        }
        benchmark::DoNotOptimize(bench.mVertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

// The 60 bytes of a plain sprite's vertex, written field by field.
struct HandSpriteVertex
{
    float position[3];
    float colorCorrection;
    float axes[4];
    float ageRatio;
    float propertyAnimation;
    float frame;
    float nextFrame;
    uint32_t color;
    float corner[2];
};
static_assert(sizeof(HandSpriteVertex) == 60);

uint32_t HandColorByte(float value)
{
    return value > 0.0f ? (value >= 1.0f ? 255u : static_cast<uint32_t>(value * 255.0f)) : 0u;
}

float HandRamp(float value)
{
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

void BM_ParticleSpriteVertices_HandLoop(benchmark::State& state)
{
    ParticleGeometryBench bench(BenchSize(100000), eParticleSortMode_None);
    const ParticleEmitterState& s = *bench.mState;
    const size_t count = bench.mPositions.size();
    std::vector<HandSpriteVertex> vertices(count);
    for (auto _ : state)
    {
        size_t n = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3& p = bench.mPositions[i];
            const float depth = 0.5f - p.z;
            if (!(depth > s.mFadeNearEnd && depth < s.mFadeFarEnd))
                continue;
            const float fade = HandRamp((s.mFadeFarStart - depth) * s.mFadeFarInvRange) *
                               HandRamp((depth - s.mFadeNearEnd) * s.mFadeNearInvRange) * s.mGlobalAlpha;
            const float start = static_cast<float>(-1 - bench.mFrames[i]);
            float position = std::fmod(bench.mAges[i] * 3.0f, 1.0f);
            if (position - (1.0f - 0.01f) >= 0.0f)
                position = 1.0f - 0.01f;
            const float next = std::fmod(std::floor(position) + 1.0f, 1.0f);
            const float angle = s.mGeometryRotationPP * bench.mRotations[i] + s.mGeometryRotation + bench.mRotations[i];
            const float c = std::cos(angle);
            const float sn = std::sin(angle);
            const Color& color = bench.mColors[i];
            HandSpriteVertex& v = vertices[n++];
            v.position[0] = p.x;
            v.position[1] = p.y;
            v.position[2] = p.z;
            v.colorCorrection = s.mColorCorrection;
            v.axes[0] = 0.5f * c;
            v.axes[1] = -0.25f * sn;
            v.axes[2] = 0.5f * sn;
            v.axes[3] = 0.25f * c;
            v.ageRatio = bench.mAges[i] / 4.0f;
            v.propertyAnimation = 0.0f;
            v.frame = start + position;
            v.nextFrame = start + next;
            v.color = HandColorByte(color.r * s.mGlobalTint.r) | (HandColorByte(color.g * s.mGlobalTint.g) << 8) |
                      (HandColorByte(color.b * s.mGlobalTint.b) << 16) |
                      (HandColorByte(fade * color.a * s.mGlobalTint.a) << 24);
            v.corner[0] = -1.0f;
            v.corner[1] = -1.0f;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
}

void BM_ParticleDistanceOrder_Engine(benchmark::State& state)
{
    ParticleGeometryBench bench(BenchSize(10000), eParticleSortMode_ByDistance);
    ParticleBucketImpl<0>& bucket = *bench.mBucket;
    const auto count = static_cast<uint32_t>(bucket.mEntries.GetSize());
    for (auto _ : state)
    {
        const uint32_t n = ParticleBucketImpl<0>::BuildDrawOrder(bench.mParams, bucket, bench.mRecords.data(), count);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(bench.mRecords.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

void BM_ParticleDistanceOrder_StdSort(benchmark::State& state)
{
    ParticleGeometryBench bench(BenchSize(10000), eParticleSortMode_ByDistance);
    const ParticleEmitterState& s = *bench.mState;
    const size_t count = bench.mPositions.size();
    std::vector<std::pair<float, int32_t>> pairs(count);
    for (auto _ : state)
    {
        size_t n = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const float depth = 0.5f - bench.mPositions[i].z;
            if (depth > s.mFadeNearEnd && depth < s.mFadeFarEnd)
                pairs[n++] = {depth, static_cast<int32_t>(i)};
        }
        std::sort(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(n),
                  [](const std::pair<float, int32_t>& a, const std::pair<float, int32_t>& b) { return a > b; });
        benchmark::DoNotOptimize(pairs.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
}

} // namespace

BENCHMARK(BM_ParticleSpriteVertices_Engine);
BENCHMARK(BM_ParticleSpriteVertices_HandLoop);
BENCHMARK(BM_ParticleDistanceOrder_Engine);
BENCHMARK(BM_ParticleDistanceOrder_StdSort);
