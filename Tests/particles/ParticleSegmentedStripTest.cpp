// Segmented strips: the segment count, the samples of the spline and their texture coordinates,
// the end clamp, the pull toward the target, the jitter, and the job's reservation.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "ParticleTestSupport.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleGeometryJobParams.h"
#include "particles/ParticleStripSegments.h"
#include "particles/ParticleVertexWriters.h"

using particletest::MakeEmitterState;

namespace
{

// A strip bucket of mask N owned by one state; particles at the given positions (age 1, life 2).
template <int N>
struct SegmentedFixture
{
    explicit SegmentedFixture(const std::vector<Vector3>& positions) : bucket(nullptr, false)
    {
        state = MakeEmitterState();
        state->mLifeUpdate = 0.0f;
        bucket.mKey.mGeometryType = eParticleGeometry_Strip;
        bucket.mKey.mpEmitterState = state;
        for (const Vector3& position : positions)
        {
            auto* entry = bucket.mEntries.AddDefault();
            entry->mpEmitterState = state;
            entry->mPosition = position;
            entry->mLife = 2.0f;
            entry->mAge = 1.0f;
            entry->mSpriteAnimation = -1;
        }
    }

    // Builds the ribbon of the records in entry order; room for two vertices more than it needs,
    // filled with a pattern.
    void Build(uint32_t segments, const Vector3& emitter = Vector3(), const Vector3& target = Vector3(),
               bool clamp = false, const Vector3& axis = Vector3(0.0f, 1.0f, 0.0f))
    {
        std::vector<ParticleDrawRecord> records;
        for (int32_t i = 0; i < bucket.mEntries.GetSize(); ++i)
            records.push_back({i, 10.0f + static_cast<float>(i), 0.0f});
        const auto count = static_cast<uint32_t>(records.size());
        const int64_t needed = count < 2 ? 0 : ParticleStripVertexCount(count, segments);
        vertices.assign(static_cast<size_t>(needed) + 2, {});
        std::memset(static_cast<void*>(vertices.data()), 0x5A, vertices.size() * sizeof(vertices[0]));
        ParticleBucketImpl<N>::BuildSegmentedStripGeometry(ParticleGeometryJobParams{}, bucket, vertices.data(),
                                                           records.data(), count, emitter, axis, target, clamp,
                                                           segments, geometryRandom, colorRandom);
    }

    bool Untouched(size_t vertex) const
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&vertices[vertex]);
        for (size_t i = 0; i < sizeof(vertices[vertex]); ++i)
            if (bytes[i] != 0x5A)
                return false;
        return true;
    }

    const ParticleVertex<N>& Pair(size_t pair) const { return vertices[2 * pair].mRecord; }

    Ptr<ParticleEmitterState> state;
    ParticleBucketImpl<N> bucket;
    std::vector<ParticleCornerVertex<N>> vertices;
    RandomGenerator geometryRandom{7, 0, 0, 0};
    RandomGenerator colorRandom{8, 0, 0, 0};
};

bool SameSegmentGenerator(const RandomGenerator& a, const RandomGenerator& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

TEST(ParticleSegmentedStripTest, TheSegmentCountRoundsHalvesUpAndClamps)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInfinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        int32_t subdivisions;
        float scale;
        uint32_t segments;
    };
    const Case cases[] = {
        {3, 0.5f, 2},  {5, 0.5f, 3},       {1, 0.4f, 0},       {1, 1.0f, 1},           {0, 3.0f, 0},
        {-5, 0.5f, 0}, {3, -1.0f, 0},      {64, 1.0f, 64},     {65, 1.0f, 64},         {1000000, 1.0f, 64},
        {4, kNaN, 0},  {4, kInfinity, 64}, {4, -kInfinity, 0}, {0x7FFFFFFF, 1.0f, 64}, {-0x7FFFFFFF, 1.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeParticleStripSegments(c.subdivisions, c.scale), c.segments)
            << c.subdivisions << " x " << c.scale;
    EXPECT_EQ(ParticleStripVertexCount(2, 1), 6);
    EXPECT_EQ(ParticleStripVertexCount(3, 2), 14);
    EXPECT_EQ(ParticleStripVertexCount(3, 0), 6);
    EXPECT_EQ(ParticleStripVertexCount(1, 4), 0);
    EXPECT_EQ(ParticleStripVertexCount(100000, 64), 2 * (99999LL * 65 + 1));
}

TEST(ParticleSegmentedStripTest, TwoParticlesAndOneSegmentGiveThreePairsByCount)
{
    SegmentedFixture<14> strip({Vector3(0, 0, 0), Vector3(1, 0, 0)});
    strip.Build(1);
    // Pairs on the first particle, the middle of the spline and the second particle.
    const float byCount[3] = {0.0f, 1.0f / 3.0f, 1.0f};
    const Vector3 positions[3] = {Vector3(0, 0, 0), Vector3(0.5f, 0, 0), Vector3(1, 0, 0)};
    for (size_t k = 0; k < 3; ++k)
    {
        const ParticleCornerVertex<14>& a = strip.vertices[2 * k];
        const ParticleCornerVertex<14>& b = strip.vertices[2 * k + 1];
        EXPECT_EQ(a.mRecord.mStripCoord, byCount[k]) << k;
        EXPECT_FLOAT_EQ(a.mRecord.mPosition.x, positions[k].x) << k;
        EXPECT_EQ(a.mRecord.mPosition.y, 0.0f) << k;
        EXPECT_EQ(a.mCorner[0], 0.0f);
        EXPECT_EQ(a.mCorner[1], -1.0f);
        EXPECT_EQ(b.mCorner[0], 0.0f);
        EXPECT_EQ(b.mCorner[1], 1.0f);
        EXPECT_EQ(std::memcmp(&a.mRecord, &b.mRecord, sizeof(a.mRecord)), 0) << k;
    }
    EXPECT_TRUE(strip.Untouched(6));
    EXPECT_TRUE(strip.Untouched(7));
    // The samples' own references went back: the test's, the key's and the two entries' remain.
    EXPECT_EQ(strip.state->GetRefCount(), 4);

    // By distance: the first step starts one first direction before the emitter origin.
    strip.state->mStripUVTileByDistance = 2.0f;
    strip.Build(1);
    EXPECT_EQ(strip.Pair(0).mStripCoord, 2.0f);
    EXPECT_FLOAT_EQ(strip.Pair(1).mStripCoord, 3.0f);
    EXPECT_FLOAT_EQ(strip.Pair(2).mStripCoord, 4.0f);

    // The scroll adds to both.
    strip.state->mStripUVTileByDistance = 0.0f;
    strip.state->mTime = 2.5f;
    strip.state->mTexcoordAnimU = 0.1f;
    strip.Build(1);
    EXPECT_FLOAT_EQ(strip.Pair(1).mStripCoord, 1.0f / 3.0f + std::fmod(0.25f, 1.0f));
    EXPECT_FLOAT_EQ(strip.Pair(2).mStripCoord, 1.25f);
}

TEST(ParticleSegmentedStripTest, SamplesInterpolateTheSegmentsParticles)
{
    SegmentedFixture<30> strip({Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(8, 0, 0), Vector3(12, 0, 0)});
    auto& first = strip.bucket.mEntries[1];
    auto& second = strip.bucket.mEntries[2];
    first.mColor = Color(0.0f, 0.2f, 0.4f, 1.0f);
    second.mColor = Color(1.0f, 0.2f, 0.0f, 0.0f);
    first.mScale = Vector2(1.0f, 2.0f);
    second.mScale = Vector2(3.0f, 2.0f);
    first.mTwist = 0.25f;
    second.mTwist = 0.75f;
    strip.Build(3);
    // Four records, three segments of four samples and the end: 2 x (3 x 4 + 1) = 26 vertices.
    EXPECT_FALSE(strip.Untouched(25));
    EXPECT_TRUE(strip.Untouched(26));
    // Segment 1 has evenly spaced neighbours on both sides, so its spline is the straight line:
    // sample 2 lies half way, with colour and size half way between records 1 and 2.
    const ParticleVertex<30>& middle = strip.Pair(6);
    EXPECT_FLOAT_EQ(middle.mPosition.x, 6.0f);
    EXPECT_EQ(middle.mColor & 0xFF, ParticleColorByte(0.5f));
    EXPECT_EQ((middle.mColor >> 16) & 0xFF, ParticleColorByte(0.2f));
    EXPECT_FLOAT_EQ(middle.mAxes[0], 2.0f); // size x: 1 + (3 - 1) x 0.5, angle 0
    // Each sample's velocity is its step along the spline: one unit per sample there.
    EXPECT_FLOAT_EQ(strip.Pair(5).mVelocity.x, 1.0f);
    EXPECT_FLOAT_EQ(strip.Pair(6).mVelocity.x, 1.0f);
    EXPECT_EQ(strip.Pair(6).mVelocity.y, 0.0f);
    // The end pair's velocity is the raw last step, from the last sample to the last particle.
    EXPECT_FLOAT_EQ(strip.Pair(12).mVelocity.x, 12.0f - strip.Pair(11).mPosition.x);
    EXPECT_EQ(strip.Pair(6).mLightingContribution, strip.state->mLightingContribution);
}

TEST(ParticleSegmentedStripTest, TheEndClampStartsTheRibbonAtTheEmitter)
{
    SegmentedFixture<12> strip({Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)});
    strip.state->mStripUVTileByDistance = 1.0f;
    strip.Build(1, Vector3(-5, 0, 0), Vector3(), true);
    // Segment 0 runs from the emitter origin to the second particle.
    EXPECT_EQ(strip.Pair(0).mPosition, Vector3(-5, 0, 0));
    EXPECT_EQ(strip.Pair(2).mPosition, Vector3(2, 0, 0));
    // Its first step is the first direction itself: the running length is 1 after it.
    EXPECT_EQ(strip.Pair(0).mStripCoord, 1.0f);
    // The last pair lies on the last particle.
    EXPECT_EQ(strip.Pair(4).mPosition, Vector3(3, 0, 0));

    // Without the clamp the ribbon starts on the first particle.
    strip.Build(1, Vector3(-5, 0, 0), Vector3(), false);
    EXPECT_EQ(strip.Pair(0).mPosition, Vector3(1, 0, 0));
    EXPECT_EQ(strip.Pair(0).mStripCoord, 7.0f); // from -5 - 1 to 1
}

TEST(ParticleSegmentedStripTest, TheTargetPullsByPlaceOrByAge)
{
    SegmentedFixture<12> strip({Vector3(0, 0, 0), Vector3(2, 0, 0)});
    const Vector3 target(0, 6, 0);
    strip.state->mTargetRenderLerp = 1.0f;
    strip.Build(1, Vector3(), target);
    // By place: record 0 has place 0, the middle sample 0.5 x 1/2, the end lands on the target.
    EXPECT_EQ(strip.Pair(0).mPosition, Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(strip.Pair(1).mPosition.y, 6.0f * 0.25f);
    EXPECT_EQ(strip.Pair(2).mPosition, target);

    // By age: both samples of the segment take the first particle's 1/2; the end its own.
    strip.state->mLifeUpdate = 1.0f;
    strip.bucket.mEntries[1].mAge = 0.5f;
    strip.Build(1, Vector3(), target);
    EXPECT_EQ(strip.Pair(0).mPosition, Vector3(0, 3, 0));
    EXPECT_FLOAT_EQ(strip.Pair(1).mPosition.y, 3.0f);
    EXPECT_EQ(strip.Pair(2).mPosition, Vector3(1.5f, 1.5f, 0.0f));
}

TEST(ParticleSegmentedStripTest, CoincidentParticlesCountOnePerSample)
{
    SegmentedFixture<12> strip({Vector3(), Vector3(), Vector3()});
    strip.state->mStripUVTileByDistance = 0.5f;
    strip.Build(2);
    // Seven pairs; every step is zero long and counts 1.
    for (size_t k = 0; k < 7; ++k)
    {
        EXPECT_EQ(strip.Pair(k).mStripCoord, 0.5f * static_cast<float>(k + 1)) << k;
        EXPECT_EQ(strip.Pair(k).mPosition, Vector3()) << k;
    }
    EXPECT_TRUE(strip.Untouched(14));
}

TEST(ParticleSegmentedStripTest, JitterDrawsSixThenThreePerSegmentAndRepeatsWithTheSeed)
{
    SegmentedFixture<12> strip({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)});
    RandomGenerator reference = strip.geometryRandom;
    strip.Build(2);
    EXPECT_TRUE(SameSegmentGenerator(strip.geometryRandom, reference)); // no turbulence, no draws

    strip.state->mGeometryTurbulence = 0.5f;
    strip.Build(2);
    for (int i = 0; i < 6 + 3 * 3; ++i)
        reference.Next();
    EXPECT_TRUE(SameSegmentGenerator(strip.geometryRandom, reference));
    const std::vector<ParticleCornerVertex<12>> jittered = strip.vertices;

    strip.geometryRandom = RandomGenerator(7, 0, 0, 0);
    strip.Build(2);
    EXPECT_EQ(std::memcmp(jittered.data(), strip.vertices.data(), jittered.size() * sizeof(jittered[0])), 0);
    // The first sample sits on the first particle (its control points are not jittered); the
    // middle samples move, but not along the emitter axis (+1 along y weighs y by 0).
    EXPECT_EQ(strip.Pair(0).mPosition, Vector3(0, 0, 0));
    EXPECT_NE(strip.Pair(1).mPosition.z, 0.0f);
    EXPECT_EQ(strip.Pair(1).mPosition.y, 0.0f);

    strip.geometryRandom = RandomGenerator(7, 0, 0, 0);
    strip.Build(2, Vector3(), Vector3(), false, Vector3(0, 0, 1));
    EXPECT_NE(strip.Pair(1).mPosition.y, 0.0f);
    EXPECT_EQ(strip.Pair(1).mPosition.z, 0.0f);
}

TEST(ParticleSegmentedStripTest, BadInputWritesWhatItPromisesAndNoMore)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInfinity = std::numeric_limits<float>::infinity();
    SegmentedFixture<31> strip({Vector3(kNaN, 0, 0), Vector3(kInfinity, 1, 0), Vector3(0, -kInfinity, 2)});
    strip.bucket.mEntries[1].mLife = 0.0f;
    strip.state->mGeometryTurbulence = kInfinity;
    strip.state->mTargetRenderLerp = kNaN;
    strip.state->mStripUVTileByDistance = kInfinity;
    strip.Build(3);
    EXPECT_FALSE(strip.Untouched(17));
    EXPECT_TRUE(strip.Untouched(18));
    EXPECT_TRUE(strip.Untouched(19));

    // One record, no state or no segments: nothing.
    strip.Build(0);
    EXPECT_TRUE(strip.Untouched(0));
    strip.bucket.mEntries.Truncate(1);
    strip.Build(4);
    EXPECT_TRUE(strip.Untouched(0));
    strip.bucket.mEntries.AddDefault()->mpEmitterState = strip.state;
    strip.bucket.mKey.mpEmitterState = nullptr;
    strip.Build(4);
    EXPECT_TRUE(strip.Untouched(0));
}

} // namespace
