// The geometry job's quad loops (sprites, oriented quads, points) with their jitter and pull, its
// dispatch, the job counter it ends, and the strip reservation it keeps to.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "ParticleTestSupport.h"
#include "core/jobs/JobCounter.h"
#include "core/memory/ThreadTempAlloc.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleGeometryJobParams.h"
#include "particles/ParticleStripSegments.h"
#include "support/ConsoleCapture.h"

using particletest::MakeEmitterState;

namespace
{

// A bucket of mask N, owned by one state, with particles at z = -10 (age 1, life 2, size 1 x 2),
// drawn in entry order into a view with room for the given number of vertices.
template <int N>
struct QuadFixture
{
    QuadFixture(int particles, int64_t capacity, bool pointFlag = false) : bucket(nullptr, pointFlag)
    {
        state = MakeEmitterState();
        bucket.mKey.mpEmitterState = state;
        bucket.mKey.mSortMode = eParticleSortMode_None;
        for (int i = 0; i < particles; ++i)
        {
            auto* entry = bucket.mEntries.AddDefault();
            entry->mpEmitterState = state;
            entry->mPosition = Vector3(static_cast<float>(i), 0.0f, -10.0f);
            entry->mColor = Color(0.5f, 0.5f, 0.5f, 0.5f);
            entry->mScale = Vector2(1.0f, 2.0f);
            entry->mLife = 2.0f;
            entry->mAge = 1.0f;
            entry->mSpriteAnimation = -1;
        }
        bytes.assign(static_cast<size_t>(capacity + 2) * sizeof(ParticleCornerVertex<N>), 0x5A);
        params.mpBucket = &bucket;
        params.mpVertices = bytes.data();
        params.mVertexCapacity = capacity;
        params.mpDrawCount = &drawn;
    }

    void Run() { ParticleBucketImpl<N>::BuildParticleGeometry(&params); }
    const ParticleCornerVertex<N>& Corner(size_t i) const
    {
        return reinterpret_cast<const ParticleCornerVertex<N>*>(bytes.data())[i];
    }
    const ParticleVertex<N>& Point(size_t i) const
    {
        return reinterpret_cast<const ParticleVertex<N>*>(bytes.data())[i];
    }
    bool UntouchedFrom(size_t offset) const
    {
        for (size_t i = offset; i < bytes.size(); ++i)
            if (bytes[i] != 0x5A)
                return false;
        return true;
    }

    Ptr<ParticleEmitterState> state;
    ParticleBucketImpl<N> bucket;
    std::vector<unsigned char> bytes;
    ParticleGeometryJobParams params;
    int32_t drawn = -1;
};

void ExpectNear(const Vector3& a, const Vector3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

float Offset(uint32_t draw, float amount)
{
    return (static_cast<float>(draw) * 2.3283064e-10f * 2.0f - 1.0f) * amount;
}

TEST(ParticleQuadEmissionTest, TwistedQuadsFoldAlongTheirDiagonal)
{
    QuadFixture<4> quads(1, 4);
    quads.bucket.mKey.mGeometryType = eParticleGeometry_Quad;
    quads.bucket.mKey.mbTwist = true;
    const Vector3 centre(0.0f, 0.0f, -10.0f);
    quads.Run();
    EXPECT_EQ(quads.drawn, 1);
    const Vector3 flat[4] = {Vector3(-1, -2, 0), Vector3(1, -2, 0), Vector3(1, 2, 0), Vector3(-1, 2, 0)};
    const float codes[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (size_t c = 0; c < 4; ++c)
    {
        EXPECT_EQ(quads.Corner(c).mRecord.mPosition, centre + flat[c]) << c;
        EXPECT_EQ(quads.Corner(c).mCorner[0], codes[c][0]);
        EXPECT_EQ(quads.Corner(c).mCorner[1], codes[c][1]);
        // Apart from position and corner code the four are the same record.
        ParticleVertex<4> a = quads.Corner(c).mRecord;
        ParticleVertex<4> b = quads.Corner(0).mRecord;
        a.mPosition = Vector3();
        b.mPosition = Vector3();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0) << c;
    }
    EXPECT_TRUE(quads.UntouchedFrom(4 * sizeof(ParticleCornerVertex<4>)));

    // Twist 1 brings vertices 1 and 3 together at the rotated (0, 0, X); a quarter turn about y
    // carries that to (X, 0, 0).
    quads.bucket.mEntries[0].mTwist = 1.0f;
    quads.bucket.mEntries[0].mOrientation = Quaternion(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    quads.Run();
    ExpectNear(quads.Corner(1).mRecord.mPosition, centre + Vector3(1, 0, 0), "vertex 1");
    ExpectNear(quads.Corner(3).mRecord.mPosition, centre + Vector3(1, 0, 0), "vertex 3");
    ExpectNear(quads.Corner(0).mRecord.mPosition, centre + Vector3(0, -2, 1), "vertex 0");
    ExpectNear(quads.Corner(2).mRecord.mPosition, centre + Vector3(0, 2, -1), "vertex 2");
}

TEST(ParticleQuadEmissionTest, TheKindAndFlagsPickTheLoop)
{
    struct Case
    {
        int32_t kind;
        bool twist;
        bool twisted; // the oriented loop ran
    };
    const Case cases[] = {{eParticleGeometry_Quad, true, true},
                          {eParticleGeometry_Quad, false, false},
                          {eParticleGeometry_Sprite, true, false},
                          {eParticleGeometry_Streak, true, false}};
    for (const Case& c : cases)
    {
        QuadFixture<4> quads(1, 4);
        quads.bucket.mKey.mGeometryType = c.kind;
        quads.bucket.mKey.mbTwist = c.twist;
        quads.Run();
        EXPECT_EQ(quads.drawn, 1);
        const bool moved = quads.Corner(0).mRecord.mPosition != quads.Corner(2).mRecord.mPosition;
        EXPECT_EQ(moved, c.twisted) << c.kind << " " << c.twist;
    }
}

// A point bucket's room is counted in bare records; twisted quads and ribbons write cornered vertices,
// so they draw only where those bytes fit, and never past the room.
TEST(ParticleQuadEmissionTest, CorneredVerticesNeverOutgrowAPointReservation)
{
    const size_t quadBytes = 4 * sizeof(ParticleCornerVertex<4>);
    struct Case
    {
        int64_t pointRoom;
        int32_t drawn;
    };
    // Four records are smaller than one quad of four cornered vertices; five are larger.
    const Case cases[] = {{4, 0}, {5, 1}};
    for (const Case& c : cases)
    {
        QuadFixture<4> quads(1, c.pointRoom, true);
        quads.bucket.mKey.mGeometryType = eParticleGeometry_Quad;
        quads.bucket.mKey.mbTwist = true;
        quads.Run();
        EXPECT_EQ(quads.drawn, c.drawn) << c.pointRoom;
        const size_t room = static_cast<size_t>(c.pointRoom) * sizeof(ParticleVertex<4>);
        EXPECT_TRUE(quads.UntouchedFrom(c.drawn > 0 ? quadBytes : 0)) << c.pointRoom;
        EXPECT_LE(c.drawn > 0 ? quadBytes : 0, room);
    }

    // A ribbon of three particles writes six cornered vertices, whatever the flag.
    const size_t ribbonBytes = 6 * sizeof(ParticleCornerVertex<12>);
    const int64_t enough =
        static_cast<int64_t>((ribbonBytes + sizeof(ParticleVertex<12>) - 1) / sizeof(ParticleVertex<12>));
    for (const int64_t pointRoom : {int64_t{6}, enough})
    {
        QuadFixture<12> strip(3, pointRoom, true);
        strip.bucket.mKey.mGeometryType = eParticleGeometry_Strip;
        strip.Run();
        const bool fits = pointRoom == enough;
        EXPECT_EQ(strip.drawn, fits ? 3 : 0) << pointRoom;
        EXPECT_TRUE(strip.UntouchedFrom(fits ? ribbonBytes : 0)) << pointRoom;
    }
}

TEST(ParticleQuadEmissionTest, JitterAndPullMoveTheSharedCentre)
{
    QuadFixture<0> sprites(2, 8);
    sprites.state->mGeometryTurbulence = 0.5f;
    sprites.state->mGeometrySeed = 99;
    const RandomGenerator before = sprites.bucket.mGeometryRandom;
    sprites.Run();
    EXPECT_EQ(sprites.drawn, 2);
    RandomGenerator seeded(99, 0, 0, 0);
    for (size_t particle = 0; particle < 2; ++particle)
    {
        const float x = Offset(seeded.Next(), 0.5f);
        const float y = Offset(seeded.Next(), 0.5f);
        const float z = Offset(seeded.Next(), 0.5f);
        const Vector3 expected = sprites.bucket.mEntries[static_cast<int32_t>(particle)].mPosition + Vector3(x, y, z);
        for (size_t c = 0; c < 4; ++c)
            EXPECT_EQ(sprites.Corner(4 * particle + c).mRecord.mPosition, expected) << particle << " " << c;
    }
    // The bucket's own generator is left alone: the job drew from its copy.
    EXPECT_EQ(sprites.bucket.mGeometryRandom.x, before.x);
    EXPECT_EQ(sprites.bucket.mGeometryRandom.w, before.w);

    // A seed of 0 would draw 0 for ever: it draws as a seed of 1.
    sprites.state->mGeometrySeed = 0;
    sprites.Run();
    RandomGenerator one(1, 0, 0, 0);
    const float x0 = Offset(one.Next(), 0.5f);
    const float y0 = Offset(one.Next(), 0.5f);
    const float z0 = Offset(one.Next(), 0.5f);
    EXPECT_EQ(sprites.Corner(0).mRecord.mPosition, sprites.bucket.mEntries[0].mPosition + Vector3(x0, y0, z0));

    // Target lerp 0.5 at fraction 0.5 moves a quarter of the way to the target (no emitter: the
    // origin), after the jitter.
    sprites.state->mGeometryTurbulence = 0.0f;
    sprites.state->mTargetRenderLerp = 0.5f;
    sprites.Run();
    EXPECT_EQ(sprites.Corner(4).mRecord.mPosition, Vector3(0.75f, 0.0f, -7.5f));

    // The target is the position the emitter's update took of its target agent.
    sprites.state->mbHasTargetPosition = true;
    sprites.state->mTargetPosition = Vector3(9.0f, 0.0f, -10.0f);
    sprites.Run();
    EXPECT_EQ(sprites.Corner(4).mRecord.mPosition, Vector3(3.0f, 0.0f, -10.0f));
}

TEST(ParticleQuadEmissionTest, NoLerpLeavesAParticleWithoutALifespanInPlace)
{
    // Life 0 makes the age fraction no number; without a lerp nothing may move.
    QuadFixture<0> sprites(1, 4);
    QuadFixture<0> points(1, 1, true);
    for (QuadFixture<0>* f : {&sprites, &points})
    {
        f->bucket.mEntries[0].mLife = 0.0f;
        f->bucket.mEntries[0].mAge = 0.0f;
        f->Run();
        EXPECT_EQ(f->drawn, 1);
    }
    EXPECT_EQ(sprites.Corner(3).mRecord.mPosition, Vector3(0.0f, 0.0f, -10.0f));
    EXPECT_EQ(points.Point(0).mPosition, Vector3(0.0f, 0.0f, -10.0f));
}

TEST(ParticleQuadEmissionTest, PointsWriteOneRecordPerParticle)
{
    QuadFixture<2> points(5, 5, true);
    points.state->mGeometryTurbulence = 0.25f;
    points.state->mGeometrySeed = 0;
    points.Run();
    EXPECT_EQ(points.drawn, 5);
    RandomGenerator one(1, 0, 0, 0); // a seed of 0 draws as a seed of 1
    for (size_t i = 0; i < 5; ++i)
    {
        const float x = Offset(one.Next(), 0.25f);
        const float y = Offset(one.Next(), 0.25f);
        const float z = Offset(one.Next(), 0.25f);
        EXPECT_EQ(points.Point(i).mPosition, Vector3(static_cast<float>(i) + x, y, -10.0f + z)) << i;
    }
    EXPECT_TRUE(points.UntouchedFrom(5 * sizeof(ParticleVertex<2>)));
}

TEST(ParticleQuadEmissionTest, OneSeedGivesEqualBytesInTwoRunsAndTwoViews)
{
    QuadFixture<6> first(6, 24);
    QuadFixture<6> second(0, 24);
    first.bucket.mKey.mGeometryType = eParticleGeometry_Quad;
    first.bucket.mKey.mbTwist = true;
    first.state->mGeometryTurbulence = 0.3f;
    first.state->mColorIntensityTurbulence = 0.5f;
    first.state->mGeometrySeed = 1234;
    first.state->mColorSeed = 5678;
    first.Run();
    const std::vector<unsigned char> once = first.bytes;
    first.Run();
    EXPECT_EQ(once, first.bytes);
    // A second view of the same bucket, into its own memory.
    second.params = first.params;
    second.params.mpVertices = second.bytes.data();
    second.params.mpDrawCount = &second.drawn;
    ParticleBucketImpl<6>::BuildParticleGeometry(&second.params);
    EXPECT_EQ(second.drawn, 6);
    EXPECT_EQ(once, second.bytes);
    // And the seed matters.
    first.state->mGeometrySeed = 4321;
    first.Run();
    EXPECT_NE(once, first.bytes);
}

TEST(ParticleQuadEmissionTest, TheJobEndsItsCounterWhateverItDrew)
{
    QuadFixture<0> sprites(3, 12);
    JobCounter counter;
    sprites.params.mpJobCounter = &counter;
    counter.Begin();
    sprites.Run();
    EXPECT_EQ(sprites.drawn, 3);
    EXPECT_EQ(counter.GetCount(), 0);

    // Without scratch for the draw order: nothing drawn, the counter still ended with success, and
    // one console line for a run of short frames.
    ConsoleCapture console;
    ASSERT_NE(ThreadTempLock(), nullptr);
    for (int frame = 0; frame < 3; ++frame)
    {
        counter.Begin();
        sprites.Run();
        EXPECT_EQ(sprites.drawn, 0);
        EXPECT_EQ(counter.GetCount(), 0);
    }
    ThreadTempUnlock();
    EXPECT_EQ(console.TextsOf("Particles").size(), 1u);
    // A frame that fits ends the run; the next shortage is told again.
    counter.Begin();
    sprites.Run();
    EXPECT_EQ(sprites.drawn, 3);
    ASSERT_NE(ThreadTempLock(), nullptr);
    counter.Begin();
    sprites.Run();
    ThreadTempUnlock();
    EXPECT_EQ(sprites.drawn, 0);
    EXPECT_EQ(console.TextsOf("Particles").size(), 2u);

    // Too little vertex room, or an empty bucket: the same.
    sprites.params.mVertexCapacity = 11;
    counter.Begin();
    sprites.Run();
    EXPECT_EQ(sprites.drawn, 0);
    sprites.bucket.mEntries.Truncate(0);
    counter.Begin();
    sprites.Run();
    EXPECT_EQ(sprites.drawn, 0);
    EXPECT_EQ(counter.GetCount(), 0);
    EXPECT_TRUE(counter.Wait());
    EXPECT_EQ(counter.GetFailureCount(), 0);
}

TEST(ParticleQuadEmissionTest, StripsTakeTheSegmentedBuilderFromOneSegment)
{
    struct Case
    {
        int32_t subdivisions;
        float scale;
        int64_t vertices; // what the ribbon of three particles writes
    };
    const Case cases[] = {
        {0, 1.0f, 6}, {1, 0.4f, 6}, {-3, 1.0f, 6}, {1, 1.0f, 10}, {3, 0.5f, 14}, {5, 0.5f, 18}, {500, 1.0f, 262},
    };
    for (const Case& c : cases)
    {
        QuadFixture<12> strip(3, c.vertices);
        strip.bucket.mKey.mGeometryType = eParticleGeometry_Strip;
        strip.state->miStripSubdivisions = c.subdivisions;
        for (ParticleLODKey& lod : strip.state->mLOD)
            lod.mDivisionScale = c.scale;
        strip.Run();
        EXPECT_EQ(strip.drawn, 3) << c.subdivisions;
        EXPECT_FALSE(strip.UntouchedFrom(static_cast<size_t>(c.vertices - 1) * sizeof(ParticleCornerVertex<12>)))
            << c.subdivisions;
        EXPECT_TRUE(strip.UntouchedFrom(static_cast<size_t>(c.vertices) * sizeof(ParticleCornerVertex<12>)))
            << c.subdivisions;

        // One vertex less than the ribbon needs: nothing.
        QuadFixture<12> short_(3, c.vertices - 1);
        short_.bucket.mKey.mGeometryType = eParticleGeometry_Strip;
        short_.state->miStripSubdivisions = c.subdivisions;
        for (ParticleLODKey& lod : short_.state->mLOD)
            lod.mDivisionScale = c.scale;
        short_.Run();
        EXPECT_EQ(short_.drawn, 0) << c.subdivisions;
        EXPECT_TRUE(short_.UntouchedFrom(0));
    }

    // One visible particle draws nothing.
    QuadFixture<12> lone(1, 10);
    lone.bucket.mKey.mGeometryType = eParticleGeometry_Strip;
    lone.state->miStripSubdivisions = 2;
    lone.Run();
    EXPECT_EQ(lone.drawn, 0);
    EXPECT_TRUE(lone.UntouchedFrom(0));
}

TEST(ParticleQuadEmissionTest, NonNumbersNeverLeaveTheReservation)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInfinity = std::numeric_limits<float>::infinity();
    QuadFixture<7> quads(3, 12);
    quads.bucket.mKey.mGeometryType = eParticleGeometry_Quad;
    quads.bucket.mKey.mbTwist = true;
    quads.bucket.mEntries[0].mPosition = Vector3(kNaN, kInfinity, -10.0f);
    quads.bucket.mEntries[1].mTwist = kInfinity;
    quads.bucket.mEntries[2].mOrientation = Quaternion(kNaN, 0.0f, 0.0f, kNaN);
    quads.state->mGeometryTurbulence = kInfinity;
    quads.state->mTargetRenderLerp = kNaN;
    quads.Run();
    EXPECT_GE(quads.drawn, 0);
    EXPECT_LE(quads.drawn, 3);
    EXPECT_TRUE(quads.UntouchedFrom(12 * sizeof(ParticleCornerVertex<7>)));
}

} // namespace
