// Plain strips: the ribbon's points, distances and texture coordinates, jitter, the end clamp and
// the target pull; and the geometry job of one view, which the bucket's per-frame operation hands
// to the driver.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ParticleTestSupport.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleBucketUpdate.h"
#include "particles/ParticleGeometryJobParams.h"

using particletest::MakeEmitterState;

namespace
{

// A strip bucket of mask N owned by one state, with particles at the given positions (age 1,
// life 2 each).
template <int N>
struct StripFixture
{
    explicit StripFixture(const std::vector<Vector3>& positions) : bucket(nullptr, false)
    {
        state = MakeEmitterState();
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

    // Builds the strip of the records with the given entry indices; the vertex memory has room for
    // two more vertices than the strip needs, filled with a pattern.
    void Build(const std::vector<int32_t>& indices, const Vector3& emitter = Vector3(),
               const Vector3& target = Vector3(), bool clamp = false)
    {
        std::vector<ParticleDrawRecord> records;
        for (int32_t index : indices)
            records.push_back({index, 10.0f, 0.0f});
        vertices.assign(2 * indices.size() + 2, {});
        std::memset(static_cast<void*>(vertices.data()), 0x5A, vertices.size() * sizeof(vertices[0]));
        ParticleBucketImpl<N>::BuildStripGeometry(
            ParticleGeometryJobParams{}, bucket, vertices.data(), records.data(), static_cast<uint32_t>(records.size()),
            emitter, Vector3(0.0f, 1.0f, 0.0f), target, clamp, geometryRandom, colorRandom);
    }

    bool Untouched(size_t vertex) const
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&vertices[vertex]);
        for (size_t i = 0; i < sizeof(vertices[vertex]); ++i)
            if (bytes[i] != 0x5A)
                return false;
        return true;
    }

    Ptr<ParticleEmitterState> state;
    ParticleBucketImpl<N> bucket;
    std::vector<ParticleCornerVertex<N>> vertices;
    RandomGenerator geometryRandom{7, 0, 0, 0};
    RandomGenerator colorRandom{8, 0, 0, 0};
};

bool SameStripGenerator(const RandomGenerator& a, const RandomGenerator& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

TEST(ParticleStripGeometryTest, APlainStripRunsItsCoordinateByIndexOrByDistance)
{
    StripFixture<14> strip({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(3, 0, 0)});
    strip.state->mLifeUpdate = 0.0f;
    strip.Build({0, 1, 2});
    const float byIndex[3] = {0.0f, 0.5f, 1.0f};
    const Vector3 directions[3] = {Vector3(1, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)};
    for (int k = 0; k < 3; ++k)
    {
        const ParticleCornerVertex<14>& a = strip.vertices[2 * k];
        const ParticleCornerVertex<14>& b = strip.vertices[2 * k + 1];
        EXPECT_EQ(a.mRecord.mStripCoord, byIndex[k]) << k;
        EXPECT_EQ(a.mRecord.mPosition, strip.bucket.mEntries[k].mPosition) << k;
        EXPECT_EQ(a.mRecord.mVelocity, directions[k]) << k;
        EXPECT_EQ(a.mCorner[0], 0.0f);
        EXPECT_EQ(a.mCorner[1], -1.0f);
        EXPECT_EQ(b.mCorner[0], 0.0f);
        EXPECT_EQ(b.mCorner[1], 1.0f);
        EXPECT_EQ(std::memcmp(&a.mRecord, &b.mRecord, sizeof(a.mRecord)), 0) << k;
    }
    EXPECT_TRUE(strip.Untouched(6));

    strip.state->mStripUVTileByDistance = 1.0f;
    strip.Build({0, 1, 2});
    const float byDistance[3] = {1.0f, 2.0f, 4.0f};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(strip.vertices[2 * k].mRecord.mStripCoord, byDistance[k]) << k;

    // The coordinate follows each record's entry index, not its place in the list.
    strip.state->mStripUVTileByDistance = 0.0f;
    strip.Build({2, 0, 1});
    EXPECT_EQ(strip.vertices[0].mRecord.mStripCoord, 1.0f);
    EXPECT_EQ(strip.vertices[2].mRecord.mStripCoord, 0.0f);
    EXPECT_EQ(strip.vertices[4].mRecord.mStripCoord, 0.5f);

    // A negative scroll keeps its sign: 2.5 x -0.5 scrolls by -0.25.
    strip.state->mTime = 2.5f;
    strip.state->mTexcoordAnimU = -0.5f;
    strip.Build({0, 1, 2});
    EXPECT_EQ(strip.vertices[2].mRecord.mStripCoord, 0.25f);
    EXPECT_EQ(strip.state->GetRefCount(), 5); // the working copies gave their references back
}

TEST(ParticleStripGeometryTest, TooFewRecordsOrNoStateWriteNothing)
{
    StripFixture<12> strip({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)});
    strip.state->mGeometryTurbulence = 1.0f;
    const RandomGenerator before = strip.geometryRandom;
    strip.Build({});
    strip.Build({1});
    EXPECT_TRUE(strip.Untouched(0));
    strip.bucket.mKey.mpEmitterState = nullptr;
    strip.Build({0, 1, 2});
    EXPECT_TRUE(strip.Untouched(0));
    EXPECT_TRUE(SameStripGenerator(strip.geometryRandom, before));
}

TEST(ParticleStripGeometryTest, JitterSparesTheEndIndicesAndDrawsThreeValuesPerPoint)
{
    struct Case
    {
        std::vector<int32_t> indices;
        int draws;
    };
    const Case cases[] = {{{0, 1}, 0}, {{0, 1, 2, 3}, 6}, {{3, 1, 2, 0}, 6}, {{0, 5, 1}, 3}};
    for (const Case& c : cases)
    {
        StripFixture<12> strip({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0),
                                Vector3(4, 0, 0), Vector3(5, 0, 0)});
        strip.state->mGeometryTurbulence = 1.0f;
        RandomGenerator reference = strip.geometryRandom;
        strip.Build(c.indices);
        for (int i = 0; i < c.draws; ++i)
            reference.Next();
        EXPECT_TRUE(SameStripGenerator(strip.geometryRandom, reference)) << c.draws;
        // Points whose index is 0 or count - 1, or beyond, stay where they are.
        const auto count = static_cast<int32_t>(c.indices.size());
        for (size_t k = 0; k < c.indices.size(); ++k)
        {
            const int32_t index = c.indices[k];
            if (index == 0 || index >= count - 1)
            {
                EXPECT_EQ(strip.vertices[2 * k].mRecord.mPosition, strip.bucket.mEntries[index].mPosition) << index;
            }
        }
    }
    // Without turbulence nothing is drawn whatever the indices.
    StripFixture<12> calm({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)});
    const RandomGenerator before = calm.geometryRandom;
    calm.Build({0, 1, 2, 3});
    EXPECT_TRUE(SameStripGenerator(calm.geometryRandom, before));
}

TEST(ParticleStripGeometryTest, TheFirstPointClampsToTheEmitterAndPointsPullToTheTarget)
{
    // Index order: t = 0, 0.5, 1; the first record of the list is the one clamped.
    StripFixture<12> strip({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)});
    strip.state->mLifeUpdate = 0.0f;
    strip.Build({0, 1, 2}, Vector3(5, 5, 5), Vector3(), true);
    EXPECT_EQ(strip.vertices[0].mRecord.mPosition, Vector3(5, 5, 5));
    EXPECT_EQ(strip.vertices[2].mRecord.mPosition, Vector3(1, 0, 0));
    strip.Build({2, 1, 0}, Vector3(5, 5, 5), Vector3(), true);
    EXPECT_EQ(strip.vertices[0].mRecord.mPosition, Vector3(5, 5, 5));
    EXPECT_EQ(strip.vertices[4].mRecord.mPosition, Vector3(0, 0, 0));

    // Pull by the point's parameter t...
    strip.state->mTargetRenderLerp = 1.0f;
    const Vector3 target(0, 8, 0);
    strip.Build({0, 1, 2}, Vector3(), target);
    EXPECT_EQ(strip.vertices[0].mRecord.mPosition, Vector3(0, 0, 0));
    EXPECT_EQ(strip.vertices[2].mRecord.mPosition, Vector3(0.5f, 4.0f, 0.0f));
    EXPECT_EQ(strip.vertices[4].mRecord.mPosition, target);
    // ...or, for mortal particles, by age over life (1 / 2 for each).
    strip.state->mLifeUpdate = 1.0f;
    strip.Build({0, 1, 2}, Vector3(), target);
    EXPECT_EQ(strip.vertices[0].mRecord.mPosition, Vector3(0, 4, 0));
    EXPECT_EQ(strip.vertices[4].mRecord.mPosition, Vector3(1, 4, 0));
}

TEST(ParticleStripGeometryTest, AZeroStepKeepsTheDirectionAndCountsOne)
{
    StripFixture<14> strip({Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 2)});
    strip.state->mLifeUpdate = 0.0f;
    strip.state->mStripUVTileByDistance = 1.0f;
    strip.Build({0, 1, 2});
    // dir0 is zero: P starts at the emitter, the first step is zero and keeps the emitter axis.
    EXPECT_EQ(strip.vertices[0].mRecord.mVelocity, Vector3(0, 1, 0));
    EXPECT_EQ(strip.vertices[0].mRecord.mStripCoord, 1.0f);
    EXPECT_EQ(strip.vertices[2].mRecord.mVelocity, Vector3(0, 1, 0));
    EXPECT_EQ(strip.vertices[2].mRecord.mStripCoord, 2.0f);
    EXPECT_EQ(strip.vertices[4].mRecord.mVelocity, Vector3(0, 0, 2));
    EXPECT_EQ(strip.vertices[4].mRecord.mStripCoord, 4.0f);
}

// --- The geometry job, reached through the bucket's per-frame operation ----------------------

std::vector<ParticleGeometryJobParams>& GeometryViews()
{
    static std::vector<ParticleGeometryJobParams> views;
    return views;
}

// A driver that runs the bucket's geometry job for every view the test prepared.
bool RunGeometryOfEveryView(ParticleBucket* pBucket, const ParticleRenderViews*, RenderFrame*, int32_t,
                            ParticleJobFunction, ParticleJobFunction buildGeometry)
{
    if (buildGeometry == nullptr)
        return false;
    for (ParticleGeometryJobParams& view : GeometryViews())
    {
        view.mpBucket = pBucket;
        buildGeometry(&view);
    }
    return true;
}

class ParticleGeometryJobTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUpdateParticleBucket(&RunGeometryOfEveryView); }
    void TearDown() override
    {
        SetUpdateParticleBucket(nullptr);
        GeometryViews().clear();
    }
};

TEST_F(ParticleGeometryJobTest, EveryViewWritesFourCornersPerParticleWithItsOwnTurbulence)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    state->mColorIntensityTurbulence = 1.0f;
    state->mColorSeed = 4242;
    ParticleBucketImpl<0> bucket(nullptr, false);
    bucket.mKey.mpEmitterState = state;
    bucket.mKey.mSortMode = eParticleSortMode_None;
    for (float z : {-10.0f, -20.0f, -1000.0f})
    {
        auto* entry = bucket.mEntries.AddDefault();
        entry->mpEmitterState = state;
        entry->mPosition = Vector3(0.0f, 0.0f, z);
        entry->mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
        entry->mLife = 1.0f;
        entry->mSpriteAnimation = -1;
    }
    const RandomGenerator bucketColors = bucket.mColorRandom;
    std::vector<ParticleCornerVertex<0>> first(12);
    std::vector<ParticleCornerVertex<0>> second(12);
    int32_t firstCount = -1;
    int32_t secondCount = -1;
    GeometryViews().resize(2);
    GeometryViews()[0].mpVertices = first.data();
    GeometryViews()[0].mVertexCapacity = 12;
    GeometryViews()[0].mpDrawCount = &firstCount;
    GeometryViews()[1].mpVertices = second.data();
    GeometryViews()[1].mVertexCapacity = 12;
    GeometryViews()[1].mpDrawCount = &secondCount;
    bucket.Render(nullptr, nullptr, nullptr);

    EXPECT_EQ(firstCount, 2); // the particle 1000 away is beyond the far limit
    EXPECT_EQ(secondCount, 2);
    EXPECT_EQ(std::memcmp(first.data(), second.data(), 8 * sizeof(first[0])), 0);
    EXPECT_TRUE(SameStripGenerator(bucket.mColorRandom, bucketColors));
    // The colours are the draws of the seeded generator, in draw order.
    RandomGenerator seeded(4242, 0, 0, 0);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int particle = 0; particle < 2; ++particle)
    {
        const float kI = static_cast<float>(seeded.Next()) * 2.3283064e-10f;
        const uint32_t red = static_cast<uint32_t>(kI * 255.0f);
        for (int corner = 0; corner < 4; ++corner)
        {
            const ParticleCornerVertex<0>& vertex = first[static_cast<size_t>(4 * particle + corner)];
            EXPECT_EQ(vertex.mRecord.mColor, red | (red << 8) | (red << 16) | 0xFF000000u) << particle;
            EXPECT_EQ(vertex.mCorner[0], corners[corner][0]);
            EXPECT_EQ(vertex.mCorner[1], corners[corner][1]);
            EXPECT_EQ(vertex.mRecord.mPosition, bucket.mEntries[particle].mPosition);
        }
    }
}

TEST_F(ParticleGeometryJobTest, AViewWhoseVerticesDoNotFitDrawsNothing)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ParticleBucketImpl<0> bucket(nullptr, false);
    ParticleBucketImpl<0> points(nullptr, true);
    for (ParticleBucketImpl<0>* b : {&bucket, &points})
        for (int i = 0; i < 2; ++i)
        {
            auto* entry = b->mEntries.AddDefault();
            entry->mpEmitterState = state;
            entry->mPosition = Vector3(0.0f, 0.0f, -10.0f);
        }
    std::vector<ParticleCornerVertex<0>> vertices(8);
    std::memset(static_cast<void*>(vertices.data()), 0x5A, vertices.size() * sizeof(vertices[0]));
    const std::vector<ParticleCornerVertex<0>> pattern = vertices;
    int32_t drawn = -1;
    GeometryViews().resize(1);
    GeometryViews()[0].mpVertices = vertices.data();
    GeometryViews()[0].mVertexCapacity = 7;
    GeometryViews()[0].mpDrawCount = &drawn;
    bucket.Render(nullptr, nullptr, nullptr);
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(std::memcmp(vertices.data(), pattern.data(), vertices.size() * sizeof(vertices[0])), 0);

    // One record per particle with the point flag, no corners.
    GeometryViews()[0].mVertexCapacity = 2;
    points.Render(nullptr, nullptr, nullptr);
    EXPECT_EQ(drawn, 2);
    const auto* records = reinterpret_cast<const ParticleVertex<0>*>(vertices.data());
    EXPECT_EQ(records[1].mPosition, Vector3(0.0f, 0.0f, -10.0f));
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(vertices.data()) + 2 * sizeof(ParticleVertex<0>),
                          reinterpret_cast<const char*>(pattern.data()) + 2 * sizeof(ParticleVertex<0>), 8),
              0);
}

TEST_F(ParticleGeometryJobTest, AStripBucketWritesTwoVerticesPerPointYoungestFirst)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ParticleBucketImpl<12> bucket(nullptr, false);
    bucket.mKey.mGeometryType = eParticleGeometry_Strip;
    bucket.mKey.mpEmitterState = state;
    const float ages[3] = {3.0f, 1.0f, 2.0f};
    for (int i = 0; i < 3; ++i)
    {
        auto* entry = bucket.mEntries.AddDefault();
        entry->mpEmitterState = state;
        entry->mPosition = Vector3(static_cast<float>(i), 0.0f, -10.0f);
        entry->mAge = ages[i];
        entry->mLife = 4.0f;
    }
    std::vector<ParticleCornerVertex<12>> vertices(6);
    int32_t drawn = -1;
    GeometryViews().resize(1);
    GeometryViews()[0].mpVertices = vertices.data();
    GeometryViews()[0].mVertexCapacity = 6;
    GeometryViews()[0].mpDrawCount = &drawn;
    bucket.Render(nullptr, nullptr, nullptr);
    EXPECT_EQ(drawn, 3);
    // Youngest first: entries 1, 2, 0; no emitter, so nothing pulls the points.
    EXPECT_EQ(vertices[0].mRecord.mPosition, bucket.mEntries[1].mPosition);
    EXPECT_EQ(vertices[2].mRecord.mPosition, bucket.mEntries[2].mPosition);
    EXPECT_EQ(vertices[5].mRecord.mPosition, bucket.mEntries[0].mPosition);
    EXPECT_EQ(vertices[5].mCorner[1], 1.0f);

    // A sub-divided ribbon needs 2((3 - 1)(3 + 1) + 1) = 18 vertices: a view with room for 6
    // draws nothing.
    state->miStripSubdivisions = 3;
    drawn = -1;
    bucket.Render(nullptr, nullptr, nullptr);
    EXPECT_EQ(drawn, 0);
}

} // namespace
