// The geometry job against hand-written loops doing the same work:
//
// - Sprite job: the whole job of one view (draw order, vertex fill, jitter and pull skipped as the
//   emitter asks, four corner copies) over 100,000 plain sprites, against one loop over plain
//   arrays that tests the same limits and writes the same four 60-byte vertices per particle.
// - Segmented strip: a ribbon of 100 particles with 4 segments (2 x (99 x 5 + 1) vertices), against
//   a hand Catmull-Rom loop that makes the same coefficients per segment, evaluates and measures the
//   same samples, interpolates the same fields and writes the same pairs of 80-byte vertices.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchRandom.h"
#include "BenchScale.h"
#include "core/memory/ThreadTempAlloc.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleGeometryJobParams.h"
#include "particles/ParticleStripSegments.h"
#include "particles/ParticlesStartUp.h"

namespace
{

// The particles of a bucket of mask N, and the same particles as plain arrays.
template <int N>
struct GeometryFixture
{
    GeometryFixture(size_t count, bool strip)
    {
        static const bool sStarted = StartUpToParticles();
        (void)sStarted;
        // 12 bytes of draw record per particle, beyond a worker's default scratch.
        ThreadTempCreate(4 << 20);
        mState = Ptr<ParticleEmitterState>(ParticleEmitterState::Create());
        mBucket = std::make_unique<ParticleBucketImpl<N>>(nullptr, false);
        mBucket->mKey.mSortMode = eParticleSortMode_None;
        if (strip)
        {
            mBucket->mKey.mGeometryType = eParticleGeometry_Strip;
            mBucket->mKey.mpEmitterState = mState;
            mState->miStripSubdivisions = 4;
            mState->mLifeUpdate = 0.0f;
        }
        BenchRandom random(91);
        for (size_t i = 0; i < count; ++i)
        {
            auto* entry = mBucket->mEntries.AddDefault();
            entry->mpEmitterState = mState;
            entry->mPosition =
                strip ? Vector3(static_cast<float>(i) * 0.1f, random.Next(-0.5f, 0.5f), -20.0f)
                      : Vector3(random.Next(-50.0f, 50.0f), random.Next(-50.0f, 50.0f), random.Next(-320.0f, 0.0f));
            entry->mColor = Color(random.Next(0.0f, 1.0f), 0.5f, 0.25f, 1.0f);
            entry->mScale = Vector2(0.5f, 0.25f);
            entry->mLife = 4.0f;
            entry->mAge = random.Next(0.0f, 4.0f);
            entry->mSpriteAnimationRate = 3.0f;
            entry->mSpriteAnimation = -1 - static_cast<int32_t>(i % 16);
            mPositions.push_back(entry->mPosition);
            mColors.push_back(entry->mColor);
            mScales.push_back(entry->mScale);
            mAges.push_back(entry->mAge);
            mFrames.push_back(entry->mSpriteAnimation);
        }
    }

    Ptr<ParticleEmitterState> mState;
    std::unique_ptr<ParticleBucketImpl<N>> mBucket;
    std::vector<Vector3> mPositions;
    std::vector<Color> mColors;
    std::vector<Vector2> mScales;
    std::vector<float> mAges;
    std::vector<int32_t> mFrames;
};

uint32_t HandColorByte(float value)
{
    return value > 0.0f ? (value >= 1.0f ? 255u : static_cast<uint32_t>(value * 255.0f)) : 0u;
}

float HandRamp(float value)
{
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

float HandFade(const ParticleEmitterState& s, float depth)
{
    return HandRamp((s.mFadeFarStart - depth) * s.mFadeFarInvRange) *
           HandRamp((depth - s.mFadeNearEnd) * s.mFadeNearInvRange) * s.mGlobalAlpha;
}

// --- Sprites -------------------------------------------------------------------------------------

void BM_ParticleSpriteJob_Engine(benchmark::State& state)
{
    GeometryFixture<0> fixture(BenchSize(100000), false);
    const auto count = static_cast<int64_t>(fixture.mPositions.size());
    std::vector<ParticleCornerVertex<0>> vertices(static_cast<size_t>(4 * count));
    int32_t drawn = 0;
    ParticleGeometryJobParams params;
    params.mpBucket = fixture.mBucket.get();
    params.mpVertices = vertices.data();
    params.mVertexCapacity = 4 * count;
    params.mpDrawCount = &drawn;
    ParticleBucketImpl<0>::BuildParticleGeometry(&params);
    if (drawn == 0)
    {
        state.SkipWithError("the job drew nothing");
        return;
    }
    for (auto _ : state)
    {
        ParticleBucketImpl<0>::BuildParticleGeometry(&params);
        benchmark::DoNotOptimize(vertices.data());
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

// bench goal: ParticleSpriteJob HandLoop <= 1.5
void BM_ParticleSpriteJob_HandLoop(benchmark::State& state)
{
    GeometryFixture<0> fixture(BenchSize(100000), false);
    const ParticleEmitterState& s = *fixture.mState;
    const size_t count = fixture.mPositions.size();
    std::vector<HandSpriteVertex> vertices(4 * count);
    static constexpr float kCorners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (auto _ : state)
    {
        size_t n = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3& p = fixture.mPositions[i];
            const float depth = -p.z;
            if (!(depth > s.mFadeNearEnd && depth < s.mFadeFarEnd))
                continue;
            const float fade = HandFade(s, depth);
            const float start = static_cast<float>(-1 - fixture.mFrames[i]);
            float position = std::fmod(fixture.mAges[i] * 3.0f, 1.0f);
            if (position - (1.0f - 0.01f) >= 0.0f)
                position = 1.0f - 0.01f;
            const float next = std::fmod(std::floor(position) + 1.0f, 1.0f);
            const float angle = s.mGeometryRotation;
            const float c = std::cos(angle);
            const float sn = std::sin(angle);
            const Color& color = fixture.mColors[i];
            HandSpriteVertex v;
            v.position[0] = p.x;
            v.position[1] = p.y;
            v.position[2] = p.z;
            v.colorCorrection = s.mColorCorrection;
            v.axes[0] = 0.5f * c;
            v.axes[1] = -0.25f * sn;
            v.axes[2] = 0.5f * sn;
            v.axes[3] = 0.25f * c;
            v.ageRatio = fixture.mAges[i] / 4.0f;
            v.propertyAnimation = 0.0f;
            v.frame = start + position;
            v.nextFrame = start + next;
            v.color = HandColorByte(color.r * s.mGlobalTint.r) | (HandColorByte(color.g * s.mGlobalTint.g) << 8) |
                      (HandColorByte(color.b * s.mGlobalTint.b) << 16) |
                      (HandColorByte(fade * color.a * s.mGlobalTint.a) << 24);
            for (int corner = 0; corner < 4; ++corner)
            {
                HandSpriteVertex& out = vertices[4 * n + static_cast<size_t>(corner)];
                out = v;
                out.corner[0] = kCorners[corner][0];
                out.corner[1] = kCorners[corner][1];
            }
            ++n;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
}

// --- Segmented strips ----------------------------------------------------------------------------

constexpr uint32_t kStripParticles = 100;
constexpr uint32_t kStripSegments = 4;

void BM_ParticleSegmentedStrip_Engine(benchmark::State& state)
{
    GeometryFixture<12> fixture(kStripParticles, true);
    std::vector<ParticleDrawRecord> records(kStripParticles);
    for (uint32_t i = 0; i < kStripParticles; ++i)
        records[i] = {static_cast<int32_t>(i), 20.0f, 0.0f};
    std::vector<ParticleCornerVertex<12>> vertices(
        static_cast<size_t>(ParticleStripVertexCount(kStripParticles, kStripSegments)));
    RandomGenerator geometry(3, 0, 0, 0);
    RandomGenerator colors(4, 0, 0, 0);
    const ParticleGeometryJobParams params;
    for (auto _ : state)
    {
        ParticleBucketImpl<12>::BuildSegmentedStripGeometry(params, *fixture.mBucket, vertices.data(), records.data(),
                                                            kStripParticles, Vector3(), Vector3(0.0f, 1.0f, 0.0f),
                                                            Vector3(), false, kStripSegments, geometry, colors);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(vertices.size()));
}

// The 80 bytes of a strip vertex of mask 12 (record, rotation, U, corner).
struct HandStripVertex
{
    float position[3];
    float colorCorrection;
    float axes[4];
    float ageRatio;
    float propertyAnimation;
    float frame;
    float nextFrame;
    uint32_t color;
    float rotation[4];
    float u;
    float corner[2];
};
static_assert(sizeof(HandStripVertex) == 80);

// bench goal: ParticleSegmentedStrip HandCatmullRom <= 2
void BM_ParticleSegmentedStrip_HandCatmullRom(benchmark::State& state)
{
    GeometryFixture<12> fixture(kStripParticles, true);
    const ParticleEmitterState& s = *fixture.mState;
    const uint32_t last = kStripParticles - 1;
    std::vector<HandStripVertex> vertices(
        static_cast<size_t>(ParticleStripVertexCount(kStripParticles, kStripSegments)));
    const std::vector<Vector3>& p = fixture.mPositions;
    auto length = [](const Vector3& v) {
        const float q = v.x * v.x + v.y * v.y + v.z * v.z;
        return q - 1e-20f >= 0.0f ? std::sqrt(q) : 1.0f;
    };
    for (auto _ : state)
    {
        const float h = 1.0f / static_cast<float>(kStripSegments + 1);
        const float e = 1.0f / static_cast<float>(last * (kStripSegments + 1) + 1);
        const Vector3 first = (p[1] - p[0]) * (1.0f / length(p[1] - p[0]));
        Vector3 previous = first * -1.0f;
        Vector3 carried = first;
        float distance = 0.0f;
        uint32_t pairs = 0;
        HandStripVertex* pOut = vertices.data();
        auto write = [&](const Vector3& position, const Color& color, const Vector2& scale, float age, float u) {
            HandStripVertex v{};
            v.position[0] = position.x;
            v.position[1] = position.y;
            v.position[2] = position.z;
            v.colorCorrection = s.mColorCorrection;
            const float c = std::cos(s.mGeometryRotation);
            const float sn = std::sin(s.mGeometryRotation);
            v.axes[0] = scale.x * c;
            v.axes[1] = -scale.y * sn;
            v.axes[2] = scale.x * sn;
            v.axes[3] = scale.y * c;
            v.ageRatio = age / 4.0f;
            float frame = std::fmod(s.mTime * s.mSpriteAnimationRate * 3.0f, 1.0f);
            if (frame - (1.0f - 0.01f) >= 0.0f)
                frame = 1.0f - 0.01f;
            v.frame = frame;
            v.nextFrame = std::fmod(std::floor(frame) + 1.0f, 1.0f);
            const float fade = HandFade(s, 20.0f);
            v.color = HandColorByte(color.r) | (HandColorByte(color.g) << 8) | (HandColorByte(color.b) << 16) |
                      (HandColorByte(fade * color.a) << 24);
            v.rotation[3] = 1.0f;
            v.u = u;
            pOut[0] = v;
            pOut[0].corner[1] = -1.0f;
            pOut[1] = v;
            pOut[1].corner[1] = 1.0f;
            pOut += 2;
            ++pairs;
        };
        for (uint32_t k = 0; k < last; ++k)
        {
            const Vector3& c0 = p[k > 0 ? k - 1 : 0];
            const Vector3& c1 = p[k];
            const Vector3& c2 = p[k + 1 < last ? k + 1 : last];
            const Vector3& c3 = p[k + 2 < last ? k + 2 : last];
            const Vector3 a = c0 * -0.5f + c1 * 1.5f + c2 * -1.5f + c3 * 0.5f;
            const Vector3 b = c0 + c1 * -2.5f + c2 * 2.0f + c3 * -0.5f;
            const Vector3 c = c0 * -0.5f + c2 * 0.5f;
            for (uint32_t i = 0; i <= kStripSegments; ++i)
            {
                const float t = static_cast<float>(i) * h;
                const Vector3 position = ((a * t + b) * t + c) * t + c1;
                const Vector3 step = position - previous;
                previous = position;
                const float l = length(step);
                distance += l;
                carried = step;
                const Color& cb = fixture.mColors[k];
                const Color& ce = fixture.mColors[k + 1];
                const Color color(cb.r + (ce.r - cb.r) * t, cb.g + (ce.g - cb.g) * t, cb.b + (ce.b - cb.b) * t,
                                  cb.a + (ce.a - cb.a) * t);
                const Vector2& sb = fixture.mScales[k];
                const Vector2& se = fixture.mScales[k + 1];
                const Vector2 scale(sb.x + (se.x - sb.x) * t, sb.y + (se.y - sb.y) * t);
                const float age = fixture.mAges[k] + (fixture.mAges[k + 1] - fixture.mAges[k]) * t;
                write(position, color, scale, age, static_cast<float>(pairs) * e);
            }
        }
        write(p[last], fixture.mColors[last], fixture.mScales[last], fixture.mAges[last], 1.0f);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(carried);
        benchmark::DoNotOptimize(distance);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(vertices.size()));
}

} // namespace

BENCHMARK(BM_ParticleSpriteJob_Engine);
BENCHMARK(BM_ParticleSpriteJob_HandLoop);
BENCHMARK(BM_ParticleSegmentedStrip_Engine);
BENCHMARK(BM_ParticleSegmentedStrip_HandCatmullRom);
