// The draw order of a view: which particles are listed (visibility, fade limits, no state), their
// view depth, and the order the sort modes and strips give.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "ParticleTestSupport.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleGeometryJobParams.h"

using particletest::MakeEmitterState;

namespace
{

struct DrawOrderParticle
{
    float z;
    float age;
};

// A bucket of mask N with particles on the view axis at the given z, with the given ages and
// size 0, so that the view depth is -z under the identity view.
template <int N>
std::vector<int32_t> DrawOrderOf(ParticleBucketImpl<N>& bucket, const std::vector<DrawOrderParticle>& particles,
                                 const Ptr<ParticleEmitterState>& state, std::vector<ParticleDrawRecord>* pRecords)
{
    for (const DrawOrderParticle& particle : particles)
    {
        auto* entry = bucket.mEntries.AddDefault();
        entry->mpEmitterState = state;
        entry->mPosition = Vector3(0.0f, 0.0f, particle.z);
        entry->mAge = particle.age;
    }
    const auto count = static_cast<uint32_t>(bucket.mEntries.GetSize());
    std::vector<ParticleDrawRecord> records(count + 1);
    ParticleGeometryJobParams params;
    const uint32_t n = ParticleBucketImpl<N>::BuildDrawOrder(params, bucket, records.data(), count);
    std::vector<int32_t> order;
    for (uint32_t i = 0; i < n; ++i)
        order.push_back(records[i].miEntryIndex);
    if (pRecords != nullptr)
        *pRecords = std::vector<ParticleDrawRecord>(records.begin(), records.begin() + n);
    return order;
}

TEST(ParticleDrawOrderTest, AnEmptyBucketListsNothing)
{
    ParticleBucketImpl<0> bucket(nullptr, false);
    ParticleDrawRecord record{7, 1.0f, 2.0f};
    EXPECT_EQ(ParticleBucketImpl<0>::BuildDrawOrder(ParticleGeometryJobParams{}, bucket, &record, 0), 0u);
    EXPECT_EQ(record.miEntryIndex, 7);
}

TEST(ParticleDrawOrderTest, TheViewDepthIsTheSizeInFrontOfTheCamera)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ParticleBucketImpl<0> bucket(nullptr, false);
    auto* entry = bucket.mEntries.AddDefault();
    entry->mpEmitterState = state;
    entry->mPosition = Vector3(0.0f, 0.0f, -10.0f);
    entry->mSize = 0.5f;
    ParticleDrawRecord record{};
    EXPECT_EQ(ParticleBucketImpl<0>::BuildDrawOrder(ParticleGeometryJobParams{}, bucket, &record, 1), 1u);
    EXPECT_EQ(record.miEntryIndex, 0);
    EXPECT_EQ(record.mViewDepth, 10.5f);
    EXPECT_EQ(record.mSortKey, 10.5f);

    // Only the third column of the view matrix is read: a view moved 4 along -z and looking along x.
    ParticleGeometryJobParams params;
    params.mViewMatrix.m[0][2] = -1.0f;
    params.mViewMatrix.m[2][2] = 0.0f;
    params.mViewMatrix.m[3][2] = -4.0f;
    params.mViewMatrix.m[1][0] = 99.0f; // never read
    entry->mPosition = Vector3(3.0f, 7.0f, 50.0f);
    ASSERT_EQ(ParticleBucketImpl<0>::BuildDrawOrder(params, bucket, &record, 1), 1u);
    EXPECT_EQ(record.mViewDepth, 0.5f - (-3.0f - 4.0f));
}

TEST(ParticleDrawOrderTest, SortModesOrderByDistanceOrAge)
{
    struct Case
    {
        int32_t sortMode;
        std::vector<DrawOrderParticle> particles;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {eParticleSortMode_ByDistance, {{-5.0f, 0.0f}, {-10.0f, 0.0f}}, {1, 0}},
        {eParticleSortMode_ByDistance, {{-10.0f, 0.0f}, {-5.0f, 0.0f}, {-7.0f, 0.0f}}, {0, 2, 1}},
        {eParticleSortMode_YoungestFirst, {{-2.0f, 1.0f}, {-3.0f, 3.0f}, {-4.0f, 2.0f}}, {0, 2, 1}},
        {eParticleSortMode_OldestFirst, {{-2.0f, 1.0f}, {-3.0f, 3.0f}, {-4.0f, 2.0f}}, {1, 2, 0}},
        {eParticleSortMode_None, {{-2.0f, 1.0f}, {-9.0f, 3.0f}, {-4.0f, 2.0f}}, {0, 1, 2}},
    };
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    for (const Case& c : cases)
    {
        ParticleBucketImpl<0> bucket(nullptr, false);
        bucket.mKey.mSortMode = c.sortMode;
        EXPECT_EQ(DrawOrderOf(bucket, c.particles, state, nullptr), c.expected) << c.sortMode;
    }
}

TEST(ParticleDrawOrderTest, HiddenStatelessAndOutOfRangeParticlesAreLeftOut)
{
    Ptr<ParticleEmitterState> shown = MakeEmitterState();
    Ptr<ParticleEmitterState> hidden = MakeEmitterState();
    hidden->mbVisible = false;
    ParticleBucketImpl<4> bucket(nullptr, false); // oriented entries: the 160-byte body
    bucket.mKey.mSortMode = eParticleSortMode_None;
    // View depths (size 0): 0.5 and 300 are the default limits, excluded; NaN fails the test.
    const float depths[] = {0.5f, 0.50001f, 150.0f, 299.99f, 300.0f, std::nanf(""), 10.0f, 20.0f};
    for (float depth : depths)
    {
        auto* entry = bucket.mEntries.AddDefault();
        entry->mpEmitterState = shown;
        entry->mPosition = Vector3(0.0f, 0.0f, -depth);
    }
    bucket.mEntries[6].mpEmitterState = hidden;
    bucket.mEntries[7].mpEmitterState = nullptr;
    std::vector<ParticleDrawRecord> records(8);
    const uint32_t n = ParticleBucketImpl<4>::BuildDrawOrder(ParticleGeometryJobParams{}, bucket, records.data(), 8);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(records[0].miEntryIndex, 1);
    EXPECT_EQ(records[1].miEntryIndex, 2);
    EXPECT_EQ(records[2].miEntryIndex, 3);
    EXPECT_EQ(records[1].mViewDepth, 150.0f);
    EXPECT_EQ(records[1].mSortKey, 0.0f); // None: no weight

    // Limits of the particle's own state, exclusive at both ends.
    shown->mFadeNearEnd = 150.0f;
    shown->mFadeFarEnd = 299.99f;
    EXPECT_EQ(ParticleBucketImpl<4>::BuildDrawOrder(ParticleGeometryJobParams{}, bucket, records.data(), 8), 0u);
}

TEST(ParticleDrawOrderTest, StripsOrderByAgeFromTheirConstraint)
{
    struct Case
    {
        int32_t geometry;
        int32_t sortMode;
        bool ownState;
        int32_t constraint;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        // Ages 2, 1, 3 at depths 1, 3, 2 (depth never matters for a strip).
        {eParticleGeometry_Strip, eParticleSortMode_ByDistance, true, eEmitterConstraintType_None, {1, 0, 2}},
        {eParticleGeometry_StripFacing, eParticleSortMode_OldestFirst, true, eEmitterConstraintType_None, {1, 0, 2}},
        {eParticleGeometry_Strip, eParticleSortMode_ByDistance, true, eEmitterConstraintType_2Point, {2, 0, 1}},
        {eParticleGeometry_Strip, eParticleSortMode_YoungestFirst, false, eEmitterConstraintType_None, {2, 0, 1}},
        {eParticleGeometry_Strip, eParticleSortMode_None, true, eEmitterConstraintType_None, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        Ptr<ParticleEmitterState> state = MakeEmitterState();
        state->mConstraintType = static_cast<EnumEmitterConstraintType>(c.constraint);
        ParticleBucketImpl<12> bucket(nullptr, false);
        bucket.mKey.mGeometryType = c.geometry;
        bucket.mKey.mSortMode = c.sortMode;
        if (c.ownState)
            bucket.mKey.mpEmitterState = state;
        EXPECT_EQ(DrawOrderOf(bucket, {{-1.0f, 2.0f}, {-3.0f, 1.0f}, {-2.0f, 3.0f}}, state, nullptr), c.expected)
            << c.geometry << " " << c.sortMode << " " << c.ownState << " " << c.constraint;
    }
}

TEST(ParticleDrawOrderTest, EqualKeysKeepEveryRecord)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ParticleBucketImpl<2> bucket(nullptr, false);
    bucket.mKey.mSortMode = eParticleSortMode_OldestFirst;
    std::vector<int32_t> order =
        DrawOrderOf(bucket, {{-1.0f, 2.0f}, {-2.0f, 5.0f}, {-3.0f, 2.0f}, {-4.0f, 1.0f}}, state, nullptr);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[3], 3);
    EXPECT_TRUE((order[1] == 0 && order[2] == 2) || (order[1] == 2 && order[2] == 0));
}

// The sort of many records (the radix path) against std::sort: the same keys in non-increasing
// order, every record once, NaN and infinities included without harm.
TEST(ParticleDrawOrderTest, ManyRecordsSortByDescendingKeyWhateverTheKeys)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<float> keys(-1000.0f, 1000.0f);
    for (uint32_t count : {70u, 1000u, 5000u})
    {
        std::vector<ParticleDrawRecord> records(count);
        for (uint32_t i = 0; i < count; ++i)
            records[i] = {static_cast<int32_t>(i), 0.0f, keys(random)};
        records[3].mSortKey = INFINITY;
        records[5].mSortKey = -INFINITY;
        records[7].mSortKey = records[9].mSortKey;
        std::vector<ParticleDrawRecord> withNaN = records;
        withNaN[11].mSortKey = std::nanf("");

        std::vector<float> expected;
        for (const ParticleDrawRecord& record : records)
            expected.push_back(record.mSortKey);
        std::sort(expected.begin(), expected.end(), [](float a, float b) { return a > b; });

        SortParticleDrawRecords(records.data(), count);
        std::vector<bool> seen(count, false);
        for (uint32_t i = 0; i < count; ++i)
        {
            ASSERT_EQ(records[i].mSortKey, expected[i]) << count << " " << i;
            seen[static_cast<size_t>(records[i].miEntryIndex)] = true;
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(count));

        SortParticleDrawRecords(withNaN.data(), count);
        std::vector<bool> seenWithNaN(count, false);
        for (const ParticleDrawRecord& record : withNaN)
            seenWithNaN[static_cast<size_t>(record.miEntryIndex)] = true;
        EXPECT_EQ(std::count(seenWithNaN.begin(), seenWithNaN.end(), true), static_cast<long>(count));
        EXPECT_EQ(withNaN[1].mSortKey, INFINITY); // a positive NaN sorts above every number
    }
}

} // namespace
