// Spawning particles from hand-built records into buckets of each layout, removing one emitter's
// particles, and the frame's refusal to step entries without a state.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "ParticleTestSupport.h"
#include "core/memory/ObjectPool.h"
#include "particles/ParticleAffectorGroup.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleBucketUpdate.h"
#include "particles/ParticleProperties.h"
#include "particles/ParticleSpawnRecord.h"
#include "resources/ObjCacheMgr.h"

using particletest::MakeEmitterState;

namespace
{

ParticleSpawnRecord Record(ParticleEmitterState* state)
{
    ParticleSpawnRecord record;
    record.mpEmitterState = state;
    record.mColor = Color(1, 1, 1, 1);
    record.mScaleX = 1.0f;
    record.mScaleY = 1.0f;
    record.mLife = 3.0f;
    return record;
}

// Buckets of mask N without a scene, with a sprite of size (1, 1) unless a test sets another.
template <int N>
using Bucket = ParticleBucketImpl<N>;

TEST(ParticleSpawnTest, InitialAgeAdvancesByVelocityAndTheWeightedForce)
{
    struct Case
    {
        float weight;
        Vector3 moved;
        Vector3 velocity;
    };
    const Case cases[] = {
        {1.0f, Vector3(0.5f, -1.25f, 0.0f), Vector3(1.0f, -5.0f, 0.0f)},
        {0.0f, Vector3(0.5f, 0.0f, 0.0f), Vector3(1.0f, -5.0f, 0.0f)},
        {2.0f, Vector3(0.5f, -2.5f, 0.0f), Vector3(1.0f, -5.0f, 0.0f)},
    };
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    ParticleAffectorGroup group;
    group.mForce = Vector3(0.0f, -10.0f, 0.0f);
    for (const Case& c : cases)
    {
        state->mGlobalSpeedWeight = c.weight;
        Bucket<0> bucket(nullptr, false);
        bucket.mSpriteSize = Vector2(1.0f, 1.0f);
        bucket.mpAffectorGroup = &group;
        ParticleSpawnRecord record = Record(state);
        record.mPosition = Vector3(1, 2, 3);
        record.mVelocity = Vector3(1, 0, 0);
        record.mInitialAge = 0.5f;
        bucket.SpawnParticles(&record, 1);
        ASSERT_EQ(bucket.mEntries.mSize, 1);
        const auto& entry = bucket.mEntries[0];
        EXPECT_EQ(entry.mPosition, Vector3(1, 2, 3) + c.moved) << c.weight;
        EXPECT_EQ(entry.mVelocity, c.velocity) << c.weight;
        EXPECT_EQ(entry.mAge, 0.5f);
    }
}

TEST(ParticleSpawnTest, AYoungRecordIsStoredAsHandedOverButForColourAndSpriteSize)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    ParticleAffectorGroup group;
    group.mForce = Vector3(0.0f, -10.0f, 0.0f);
    for (float age : {0.0f, 0.000001f})
    {
        Bucket<1> bucket(nullptr, false);
        bucket.mSpriteSize = Vector2(0.5f, 0.5f);
        bucket.mpAffectorGroup = &group;
        ParticleSpawnRecord record = Record(state);
        record.mColor = Color(1.0f, 2.0f, 0.5f, 1.0f);
        record.mPosition = Vector3(1, 2, 3);
        record.mVelocity = Vector3(4, 5, 6);
        record.mRotation = 1.0f;
        record.mRotationSpeed = 2.0f;
        record.mLife = 7.0f;
        record.mSpriteAnimationRate = 12.0f;
        record.mBounce = 0.25f;
        record.mTwist = 0.5f;
        record.mTwistSpeed = 3.0f;
        record.mSpriteAnimation = -5;
        record.mPropertyAnimation = 2;
        record.mInitialAge = age;
        record.mScaleX = 2.0f;
        record.mScaleY = 1.0f;
        bucket.SpawnParticles(&record, 1);
        ASSERT_EQ(bucket.mEntries.mSize, 1);
        const auto& e = bucket.mEntries[0];
        EXPECT_EQ(e.mpEmitterState.Get(), state.Get());
        EXPECT_EQ(e.mColor, Color(0.5f, 1.0f, 0.25f, 0.5f));
        EXPECT_EQ(e.mPosition, Vector3(1, 2, 3));
        EXPECT_EQ(e.mVelocity, Vector3(4, 5, 6));
        EXPECT_EQ(e.mRotation, 1.0f);
        EXPECT_EQ(e.mRotationSpeed, 2.0f);
        EXPECT_EQ(e.mLife, 7.0f);
        EXPECT_EQ(e.mSpriteAnimationRate, 12.0f);
        EXPECT_EQ(e.mBounce, 0.25f);
        EXPECT_EQ(e.mTwist, 0.5f);
        EXPECT_EQ(e.mTwistSpeed, 3.0f);
        EXPECT_EQ(e.mSpriteAnimation, -5);
        EXPECT_EQ(e.mPropertyAnimation, 2); // an index with CPU sampling
        EXPECT_EQ(e.mScale, Vector2(1.0f, 0.5f));
        EXPECT_EQ(e.mSize, 1.0f);
        EXPECT_EQ(e.mAge, age);
    }
    EXPECT_EQ(state->GetRefCount(), 1); // the buckets released their entries
}

TEST(ParticleSpawnTest, RadiusIsTheLargerScaledSize)
{
    struct Case
    {
        Vector2 size;
        Vector2 sprite;
        Vector2 scale;
        float radius;
    };
    const Case cases[] = {
        {Vector2(2, 1), Vector2(0.5f, 0.5f), Vector2(1, 0.5f), 1.0f},
        {Vector2(1, 2), Vector2(1, 1), Vector2(1, 2), 2.0f},
        {Vector2(3, 3), Vector2(1, 1), Vector2(3, 3), 3.0f},
        {Vector2(1, 1), Vector2(2, 4), Vector2(2, 4), 4.0f},
    };
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    for (const Case& c : cases)
    {
        Bucket<16> bucket(nullptr, false);
        bucket.mSpriteSize = c.sprite;
        ParticleSpawnRecord record = Record(state);
        record.mScaleX = c.size.x;
        record.mScaleY = c.size.y;
        bucket.SpawnParticles(&record, 1);
        ASSERT_EQ(bucket.mEntries.mSize, 1);
        EXPECT_EQ(bucket.mEntries[0].mScale, c.scale);
        EXPECT_EQ(bucket.mEntries[0].mSize, c.radius);
    }
}

TEST(ParticleSpawnTest, RotationFieldsAndScaleBySpeedFollowTheLayout)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    ParticleSpawnRecord record = Record(state);
    record.mRotation = 1.0f;
    record.mRotationSpeed = 2.0f;
    record.mInitialAge = 0.25f;
    record.mScaleBySpeed = 0.75f;
    record.mOrientation = Quaternion(0, 0, 0, 1);
    record.mBaseOrientation = Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
    record.mAngularVelocity = Vector3(0, 0, 2);

    Bucket<2> planar(nullptr, false);
    planar.mSpriteSize = Vector2(1.0f, 1.0f);
    planar.SpawnParticles(&record, 1);
    EXPECT_EQ(planar.mEntries[0].mRotation, 1.5f);
    EXPECT_EQ(planar.mEntries[0].mRotationSpeed, 2.0f);
    EXPECT_EQ(planar.mEntries[0].mScaleBySpeed, 0.75f);

    Bucket<6> oriented(nullptr, false);
    oriented.mSpriteSize = Vector2(1.0f, 1.0f);
    oriented.SpawnParticles(&record, 1);
    const auto& e = oriented.mEntries[0];
    EXPECT_EQ(e.mScaleBySpeed, 0.75f);
    EXPECT_EQ(e.mBaseOrientation, Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(e.mAngularVelocity, Vector3(0, 0, 2));
    // Half a radian about z from the identity.
    EXPECT_NEAR(e.mOrientation.x, 0.0f, 1e-6f);
    EXPECT_NEAR(e.mOrientation.y, 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(e.mOrientation.z), std::sin(0.25f), 1e-6f);
    EXPECT_NEAR(std::fabs(e.mOrientation.w), std::cos(0.25f), 1e-6f);

    Bucket<4> still(nullptr, false);
    still.mSpriteSize = Vector2(1.0f, 1.0f);
    record.mInitialAge = 0.0f;
    still.SpawnParticles(&record, 1);
    EXPECT_EQ(still.mEntries[0].mOrientation, Quaternion(0, 0, 0, 1));
}

TEST(ParticleSpawnTest, WithoutCpuSamplingThePropertyAnimationIsTheCentreOfItsRow)
{
    auto* properties = new ParticleProperties();
    for (int i = 0; i < 4; ++i)
        properties->mAnimations.AddDefault();
    const ResourceAddress address(Symbol("spawn_rows.particleprop"), ResourceAddress::eScheme_Locator);
    ObjCacheMgr::Get()->AddObject(address, properties, GetMetaClassDescription<ParticleProperties>());
    Handle<ParticleProperties> handle(address);
    ASSERT_EQ(handle.GetObject(), properties);

    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    ParticleSpawnRecord record = Record(state);
    record.mPropertyAnimation = 2;

    Bucket<0> rows(nullptr, false);
    rows.mSpriteSize = Vector2(1.0f, 1.0f);
    rows.mKey.mhProperties = handle;
    rows.SpawnParticles(&record, 1);
    EXPECT_EQ(rows.mEntries[0].mPropertyAnimation, 0.625f);

    Bucket<5> index(nullptr, false);
    index.mSpriteSize = Vector2(1.0f, 1.0f);
    index.mKey.mhProperties = handle;
    index.SpawnParticles(&record, 1);
    EXPECT_EQ(index.mEntries[0].mPropertyAnimation, 2);
}

TEST(ParticleSpawnTest, ABatchGrowsTheStorageOnceToTheReserveOrTheNewSize)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    std::vector<ParticleSpawnRecord> records(10, Record(state));
    struct Case
    {
        int32_t reserve;
        int32_t count;
        int32_t capacity;
    };
    const Case cases[] = {{0, 10, 10}, {10, 10, 10}, {25, 10, 25}, {25, 0, 25}, {INT32_MAX, 0, 0}};
    for (const Case& c : cases)
    {
        Bucket<8> bucket(nullptr, false);
        bucket.mSpriteSize = Vector2(1.0f, 1.0f);
        bucket.mReserveCount = c.reserve;
        bucket.mIdleTime = 3.0f;
        bucket.SpawnParticles(records.data(), c.count);
        EXPECT_EQ(bucket.mEntries.mSize, c.count) << c.reserve;
        EXPECT_EQ(bucket.mEntries.mCapacity, c.capacity) << c.reserve << " " << c.count;
        EXPECT_EQ(bucket.mIdleTime, 0.0f);
    }
    EXPECT_EQ(state->GetRefCount(), 1);

    // The appends after the growth allocate nothing more: the block stays.
    Bucket<8> bucket(nullptr, false);
    bucket.mSpriteSize = Vector2(1.0f, 1.0f);
    bucket.SpawnParticles(records.data(), 4);
    const void* block = bucket.mEntries.mpStorage;
    bucket.mReserveCount = 8;
    bucket.SpawnParticles(records.data(), 4);
    EXPECT_EQ(bucket.mEntries.mCapacity, 8);
    EXPECT_NE(bucket.mEntries.mpStorage, block);
    block = bucket.mEntries.mpStorage;
    bucket.mEntries.Truncate(0);
    bucket.SpawnParticles(records.data(), 8);
    EXPECT_EQ(bucket.mEntries.mpStorage, block);
    EXPECT_EQ(state->GetRefCount(), 9);
}

TEST(ParticleSpawnTest, EveryEntryHoldsOneReferenceAndRecordsWithoutAStateMakeNone)
{
    Ptr<ParticleEmitterState> a = MakeEmitterState();
    Ptr<ParticleEmitterState> b = MakeEmitterState();
    ASSERT_TRUE(a && b);
    ParticleSpawnRecord records[] = {Record(a), Record(nullptr), Record(b), Record(a)};
    records[2].mTwist = 2.0f;
    records[3].mTwist = 3.0f;
    Bucket<29> bucket(nullptr, false);
    bucket.mSpriteSize = Vector2(1.0f, 1.0f);
    bucket.SpawnParticles(records, 4);
    ASSERT_EQ(bucket.mEntries.mSize, 3);
    EXPECT_EQ(bucket.mEntries[1].mTwist, 2.0f);
    EXPECT_EQ(bucket.mEntries[2].mTwist, 3.0f);
    EXPECT_EQ(a->GetRefCount(), 3);
    EXPECT_EQ(b->GetRefCount(), 2);
}

// --- Removal --------------------------------------------------------------------------------------

template <int N>
std::vector<float> Twists(const Bucket<N>& bucket)
{
    std::vector<float> twists;
    for (int32_t i = 0; i < bucket.mEntries.mSize; ++i)
        twists.push_back(bucket.mEntries[i].mTwist);
    return twists;
}

// Entries [A1, B1, A2, B2, A3], told apart by their twist (1, 11, 2, 12, 3).
template <int N>
void FillAlternating(Bucket<N>& bucket, ParticleEmitterState* a, ParticleEmitterState* b)
{
    ParticleSpawnRecord records[5] = {Record(a), Record(b), Record(a), Record(b), Record(a)};
    const float twists[5] = {1, 11, 2, 12, 3};
    for (int i = 0; i < 5; ++i)
        records[i].mTwist = twists[i];
    bucket.SpawnParticles(records, 5);
    a->miLiveCount += 3;
    b->miLiveCount += 2;
}

TEST(ParticleRemoveTest, OneEmittersParticlesGoBySwappingInTheLastEntry)
{
    Ptr<ParticleEmitterState> a = MakeEmitterState();
    Ptr<ParticleEmitterState> b = MakeEmitterState();
    ASSERT_TRUE(a && b);
    Bucket<0> planar(nullptr, false);
    planar.mSpriteSize = Vector2(1.0f, 1.0f);
    Bucket<4> oriented(nullptr, false);
    oriented.mSpriteSize = Vector2(1.0f, 1.0f);
    Bucket<30> orientedFacing(nullptr, false);
    orientedFacing.mSpriteSize = Vector2(1.0f, 1.0f);
    FillAlternating(planar, a, b);
    FillAlternating(oriented, a, b);
    FillAlternating(orientedFacing, a, b);
    for (ParticleBucket* bucket : std::initializer_list<ParticleBucket*>{&planar, &oriented, &orientedFacing})
    {
        bucket->mReserveCount = 10;
        const int32_t liveBefore = a->miLiveCount;
        const int32_t bLiveBefore = b->miLiveCount;
        bucket->RemoveEmitterParticles(a);
        EXPECT_EQ(bucket->mReserveCount, 7);
        EXPECT_EQ(a->miLiveCount, liveBefore - 3);
        EXPECT_EQ(b->miLiveCount, bLiveBefore);
        EXPECT_EQ(bucket->GetParticleCount(), 2);
    }
    EXPECT_EQ(Twists(planar), (std::vector<float>{12, 11}));
    EXPECT_EQ(Twists(oriented), (std::vector<float>{12, 11}));
    EXPECT_EQ(Twists(orientedFacing), (std::vector<float>{12, 11}));
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 7);
    EXPECT_EQ(planar.mEntries.mCapacity, 5); // the storage is not shrunk
}

TEST(ParticleRemoveTest, ANullStateEmptiesTheBucketAndTheReserveStopsAtZero)
{
    Ptr<ParticleEmitterState> a = MakeEmitterState();
    Ptr<ParticleEmitterState> b = MakeEmitterState();
    ASSERT_TRUE(a && b);
    struct Case
    {
        int32_t reserve;
        int32_t after;
    };
    for (const Case c : {Case{8, 3}, Case{2, 0}, Case{INT32_MIN, 0}})
    {
        Bucket<3> bucket(nullptr, false);
        bucket.mSpriteSize = Vector2(1.0f, 1.0f);
        FillAlternating(bucket, a, b);
        bucket.mReserveCount = c.reserve;
        bucket.RemoveEmitterParticles(nullptr);
        EXPECT_EQ(bucket.mEntries.mSize, 0);
        EXPECT_EQ(bucket.mReserveCount, c.after) << c.reserve;
    }
    EXPECT_EQ(a->miLiveCount, 0); // each removed particle lowered its own state's count
    EXPECT_EQ(b->miLiveCount, 0);
    EXPECT_EQ(a->GetRefCount(), 1);
}

TEST(ParticleRemoveTest, AStateWithoutParticlesOnlyClampsTheReserve)
{
    Ptr<ParticleEmitterState> a = MakeEmitterState();
    Ptr<ParticleEmitterState> other = MakeEmitterState();
    ASSERT_TRUE(a && other);
    Bucket<17> bucket(nullptr, false);
    bucket.mSpriteSize = Vector2(1.0f, 1.0f);
    ParticleSpawnRecord records[2] = {Record(a), Record(a)};
    records[1].mTwist = 1.0f;
    bucket.SpawnParticles(records, 2);
    bucket.mReserveCount = -4;
    bucket.RemoveEmitterParticles(other);
    EXPECT_EQ(Twists(bucket), (std::vector<float>{0, 1}));
    EXPECT_EQ(bucket.mReserveCount, 0);
    EXPECT_EQ(other->miLiveCount, 0);
}

TEST(ParticleRemoveTest, AStateHeldOnlyByItsParticlesGoesWithThem)
{
    ObjectPool* pool = GetPoolForSize<ParticleEmitterState::kBlockSize>();
    ASSERT_NE(pool, nullptr);
    ParticleEmitterState* raw = ParticleEmitterState::Create();
    ASSERT_NE(raw, nullptr);
    Bucket<12> bucket(nullptr, false);
    bucket.mSpriteSize = Vector2(1.0f, 1.0f);
    ParticleSpawnRecord records[2] = {Record(raw), Record(raw)};
    bucket.SpawnParticles(records, 2);
    ASSERT_EQ(raw->GetRefCount(), 2);
    const uint64_t used = pool->GetUsedBytes();
    bucket.RemoveEmitterParticles(raw);
    EXPECT_EQ(bucket.mEntries.mSize, 0);
    // Destroyed, and its block back in the 608-byte pool.
    EXPECT_EQ(pool->GetUsedBytes(), used - static_cast<uint64_t>(pool->GetElementSize()));
}

TEST(ParticleRemoveTest, DestroyingABucketReturnsTheStatesOnlyItsParticlesHeld)
{
    ObjectPool* pool = GetPoolForSize<ParticleEmitterState::kBlockSize>();
    ASSERT_NE(pool, nullptr);
    ParticleEmitterState* raw = ParticleEmitterState::Create();
    ASSERT_NE(raw, nullptr);
    const uint64_t used = pool->GetUsedBytes();
    {
        Bucket<23> bucket(nullptr, false);
        ParticleSpawnRecord records[3] = {Record(raw), Record(raw), Record(raw)};
        bucket.SpawnParticles(records, 3);
        ASSERT_EQ(raw->GetRefCount(), 3);
    }
    EXPECT_EQ(pool->GetUsedBytes(), used - static_cast<uint64_t>(pool->GetElementSize()));
}

// --- The frame ------------------------------------------------------------------------------------

TEST(ParticleBucketStateTest, EntriesWithoutAStateAreNeverSteppedOrDrawn)
{
    static int32_t sSeen = -1;
    SetUpdateParticleBucket([](ParticleBucket*, const ParticleRenderViews*, RenderFrame*, int32_t count,
                               ParticleJobFunction, ParticleJobFunction) {
        sSeen = count;
        return true;
    });
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ASSERT_TRUE(state);
    Bucket<0> bucket(nullptr, false);
    bucket.mSpriteSize = Vector2(1.0f, 1.0f);
    ParticleSpawnRecord records[2] = {Record(state), Record(state)};
    records[1].mTwist = 1.0f;
    bucket.SpawnParticles(records, 2);
    bucket.mEntries.AddDefault()->mTwist = 5.0f; // as a read array would hold: no state
    std::swap(bucket.mEntries[0], bucket.mEntries[2]);
    bucket.Render(nullptr, nullptr, nullptr);
    SetUpdateParticleBucket(nullptr);
    EXPECT_EQ(sSeen, 2);
    EXPECT_EQ(Twists(bucket), (std::vector<float>{0, 1}));
    EXPECT_EQ(state->GetRefCount(), 3);
}

} // namespace
