// The simulation step of a bucket: ageing and removal, kill-all, the swap-with-last order, motion,
// forces and drag, attractors, teleports, rotation, twist and the bounds it leaves.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "ParticleSimTestSupport.h"
#include "core/memory/ThreadTempAlloc.h"

using namespace particletest;

namespace
{

constexpr float kMax = 3.4028235e38f;

TEST(ParticleSimulationTest, AgeingRemovesAParticleWhoseLifeIsNoLongerAboveItsAge)
{
    struct Case
    {
        float lifeUpdate;
        bool alive;
        float age;
    };
    const Case cases[] = {{1.0f, false, 2.0f}, {0.5f, true, 1.75f}, {0.0f, true, 2.0f}};
    for (const Case& c : cases)
    {
        Ptr<ParticleEmitterState> state = MakeEmitterState();
        state->SetLifeUpdate(c.lifeUpdate);
        ParticleBucketImpl<0> bucket(nullptr, false);
        AddParticle(bucket, state.Get(), {Vector3(), Vector3(), 2.0f, 1.5f});
        bucket.SimulateParticles(0.5f);
        ASSERT_EQ(bucket.GetParticleCount(), c.alive ? 1 : 0) << c.lifeUpdate;
        EXPECT_EQ(state->miLiveCount, c.alive ? 1 : 0);
        if (c.alive)
            EXPECT_FLOAT_EQ(bucket.mEntries[0].mAge, c.age);
    }
}

TEST(ParticleSimulationTest, AnImmortalParticleKeepsAgeingAtThePlainScaledRate)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    state->SetLifeUpdate(0.0f);
    state->mTimeScale = 2.0f;
    ParticleBucketImpl<0> bucket(nullptr, false);
    AddParticle(bucket, state.Get(), {Vector3(), Vector3(), 2.0f, 1.5f});
    for (float expected : {2.5f, 3.5f, 4.5f})
    {
        bucket.SimulateParticles(0.5f);
        ASSERT_EQ(bucket.GetParticleCount(), 1);
        EXPECT_FLOAT_EQ(bucket.mEntries[0].mAge, expected);
    }
}

TEST(ParticleSimulationTest, KillAllRemovesOnlyThatStatesParticlesImmortalOnesIncluded)
{
    Ptr<ParticleEmitterState> doomed = MakeEmitterState();
    doomed->SetLifeUpdate(0.0f);
    doomed->mbKillAll = true;
    Ptr<ParticleEmitterState> other = MakeEmitterState();
    ParticleBucketImpl<4> bucket(nullptr, false);
    AddParticle(bucket, doomed.Get(), {Vector3(1, 0, 0)});
    AddParticle(bucket, other.Get(), {Vector3(2, 0, 0)});
    AddParticle(bucket, doomed.Get(), {Vector3(3, 0, 0)});
    bucket.SimulateParticles(0.1f);
    ASSERT_EQ(bucket.GetParticleCount(), 1);
    EXPECT_EQ(bucket.mEntries[0].mpEmitterState.Get(), other.Get());
    EXPECT_EQ(doomed->miLiveCount, 0);
    EXPECT_EQ(other->miLiveCount, 1);
    EXPECT_TRUE(doomed->mbKillAll); // the step does not clear it
}

TEST(ParticleSimulationTest, TheLastParticleTakesADeadOnesPlaceAndIsSteppedInTheSamePass)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ParticleBucketImpl<2> bucket(nullptr, false);
    AddParticle(bucket, state.Get(), {Vector3(1, 0, 0), Vector3(), 1.0f, 0.9f}); // A dies
    AddParticle(bucket, state.Get(), {Vector3(2, 0, 0), Vector3()});             // B
    AddParticle(bucket, state.Get(), {Vector3(3, 0, 0), Vector3()});             // C
    bucket.SimulateParticles(0.5f);
    ASSERT_EQ(bucket.GetParticleCount(), 2);
    EXPECT_EQ(bucket.mEntries[0].mPosition.x, 3.0f);
    EXPECT_EQ(bucket.mEntries[1].mPosition.x, 2.0f);
    // Each stepped exactly once.
    EXPECT_FLOAT_EQ(bucket.mEntries[0].mAge, 0.5f);
    EXPECT_FLOAT_EQ(bucket.mEntries[1].mAge, 0.5f);
    EXPECT_EQ(state->miLiveCount, 2);
    EXPECT_EQ(state->GetRefCount(), 3);
}

TEST(ParticleSimulationTest, ADyingParticleGivesItsStateReferenceBack)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ParticleBucketImpl<6> bucket(nullptr, false);
    AddParticle(bucket, state.Get(), {Vector3(), Vector3(), 1.0f, 0.0f});
    AddParticle(bucket, state.Get(), {Vector3(), Vector3(), 2.0f, 0.0f});
    EXPECT_EQ(state->GetRefCount(), 3);
    bucket.SimulateParticles(0.5f);
    EXPECT_EQ(state->GetRefCount(), 3);
    bucket.SimulateParticles(0.5f); // the first reaches its life
    ASSERT_EQ(bucket.GetParticleCount(), 1);
    EXPECT_EQ(state->GetRefCount(), 2);
    EXPECT_EQ(state->miLiveCount, 1);
    EXPECT_FLOAT_EQ(bucket.mEntries[0].mLife, 2.0f);
}

TEST(ParticleSimulationTest, VelocityAndPositionIntegrateTheGlobalAccelerationOverTheScaledStep)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    state->mGlobalAcceleration = Vector3(0.0f, -10.0f, 0.0f);
    state->mTimeScale = 0.5f;
    ParticleBucketImpl<0> bucket(nullptr, false);
    AddParticle(bucket, state.Get(), {Vector3(1, 2, 3), Vector3(1, 0, 0), 10.0f, 0.0f, 1.0f});
    bucket.SimulateParticles(0.2f); // w = 0.1
    const auto& p = bucket.mEntries[0];
    EXPECT_FLOAT_EQ(p.mVelocity.x, 1.0f);
    EXPECT_FLOAT_EQ(p.mVelocity.y, -1.0f);
    EXPECT_FLOAT_EQ(p.mVelocity.z, 0.0f);
    EXPECT_FLOAT_EQ(p.mPosition.x, 1.1f);
    EXPECT_FLOAT_EQ(p.mPosition.y, 1.9f);
    EXPECT_FLOAT_EQ(p.mPosition.z, 3.0f);
}

TEST(ParticleSimulationTest, TheForceSumAndSpeedWeightScaleAsTheirSettingsSay)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    state->mGlobalForce = 2.0f;
    state->mGlobalSpeedWeight = 0.0f;
    ParticleAffectorGroup group;
    ParticleAffectorPlacement up;
    up.mForward = Vector3(0, 1, 0);
    group.AddForce(up, 3.0f);
    ParticleBucketImpl<0> bucket(nullptr, false);
    bucket.mpAffectorGroup = &group;
    AddParticle(bucket, state.Get(), {Vector3(0, 0, 0), Vector3(), 10.0f, 0.0f, 1.0f});
    bucket.SimulateParticles(0.5f);
    // The velocity changes by force x global force x w; speed weight 0 keeps the particle put.
    EXPECT_FLOAT_EQ(bucket.mEntries[0].mVelocity.y, 3.0f);
    EXPECT_EQ(bucket.mEntries[0].mPosition, Vector3());
}

TEST(ParticleSimulationTest, LinearDragScalesWithTheStepAndQuadraticDragDoesNot)
{
    struct Case
    {
        float drag;
        float dragBySpeed;
        float w;
        float speedAfter;
    };
    const Case cases[] = {
        {10.0f, 0.0f, 0.1f, 0.0f},    // the factor is exactly -1
        {10.0f, 0.0f, 0.2f, -2.0f},   // beyond -1 the velocity turns round at its speed
        {0.0f, 1.0f, 0.1f, 0.84379f}, // 2 - 4 x 0.615 x 0.47, whatever the step
        {0.0f, 1.0f, 0.7f, 0.84379f},
    };
    for (const Case& c : cases)
    {
        Ptr<ParticleEmitterState> state = MakeEmitterState();
        state->SetGlobalDrag(c.drag);
        state->SetGlobalDragBySpeed(c.dragBySpeed);
        ParticleBucketImpl<0> bucket(nullptr, false);
        AddParticle(bucket, state.Get(), {Vector3(), Vector3(2, 0, 0), 10.0f, 0.0f, 1.0f});
        bucket.SimulateParticles(c.w);
        EXPECT_NEAR(bucket.mEntries[0].mVelocity.x, c.speedAfter, 1e-4f) << c.drag << " " << c.w;
    }
}

TEST(ParticleSimulationTest, AParticleOfSizeZeroHasNoLinearDragAndKeepsAFiniteVelocity)
{
    for (float drag : {0.0f, 5.0f})
    {
        Ptr<ParticleEmitterState> state = MakeEmitterState();
        state->SetGlobalDrag(drag);
        ParticleBucketImpl<0> bucket(nullptr, false);
        AddParticle(bucket, state.Get(), {Vector3(), Vector3(1, 0, 0), 10.0f, 0.0f, 0.0f});
        bucket.SimulateParticles(0.1f);
        EXPECT_EQ(bucket.mEntries[0].mVelocity, Vector3(1, 0, 0)) << drag;
        EXPECT_FLOAT_EQ(bucket.mEntries[0].mPosition.x, 0.1f);
    }
}

TEST(ParticleSimulationTest, AnOverflowingVelocityIsCleared)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ParticleBucketImpl<0> bucket(nullptr, false);
    AddParticle(bucket, state.Get(),
                {Vector3(), Vector3(std::numeric_limits<float>::infinity(), 0, 0), 10.0f, 0.0f, 1.0f});
    AddParticle(bucket, state.Get(), {Vector3(), Vector3(2e30f, 0, 0), 10.0f, 0.0f, 1.0f});
    AddParticle(bucket, state.Get(),
                {Vector3(), Vector3(0, std::numeric_limits<float>::quiet_NaN(), 0), 10.0f, 0.0f, 1.0f});
    AddParticle(bucket, state.Get(), {Vector3(), Vector3(0, 1e18f, 0), 10.0f, 0.0f, 1.0f});
    bucket.SimulateParticles(0.1f);
    EXPECT_EQ(bucket.mEntries[0].mVelocity, Vector3());
    EXPECT_EQ(bucket.mEntries[1].mVelocity, Vector3());
    EXPECT_EQ(bucket.mEntries[2].mVelocity, Vector3());
    EXPECT_EQ(bucket.mEntries[3].mVelocity, Vector3(0, 1e18f, 0)); // in range: kept
    // Positions stay finite, so the bounds stay usable for culling.
    EXPECT_TRUE(std::isfinite(bucket.mBounds.mMax.y));
}

TEST(ParticleSimulationTest, AttractorsPullByTheirWeightAndDrainLifeOnlyOfMortalParticles)
{
    ParticleAffectorGroup group;
    ParticleAffectorPlacement at;
    at.mPosition = Vector3(5, 0, 0);
    group.AddAttractor(at, 1.0f, 1.0f, 10.0f);
    struct Case
    {
        float lifeUpdate;
        float attraction;
        float x;
        bool alive;
        float age;
        float pull;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0.0f, true, 2.0f, 0.25f},   // weight 0.5: age 1.5 + 0.5 x 1 x 2 x 0.5, exactly the life
        {1.0f, -1.0f, 0.0f, true, 2.0f, -0.25f}, // the pull turns round, the drain does not
        {0.0f, 1.0f, 0.0f, true, 1.5f, 0.25f},   // immortal: pulled, not drained
        {1.0f, 1.0f, -6.0f, true, 1.5f, 0.0f},   // beyond the maximum distance
        {1.0f, 1.0f, 4.0f, false, 0.0f, 0.0f},   // weight 0.9 drains past the life
    };
    for (const Case& c : cases)
    {
        Ptr<ParticleEmitterState> state = MakeStillState();
        state->SetLifeUpdate(c.lifeUpdate);
        state->mGlobalAttraction = c.attraction;
        ParticleBucketImpl<0> bucket(nullptr, false);
        bucket.mpAffectorGroup = &group;
        AddParticle(bucket, state.Get(), {Vector3(c.x, 0, 0), Vector3(), 2.0f, 1.0f, 1.0f});
        bucket.SimulateParticles(0.5f);
        ASSERT_EQ(bucket.GetParticleCount(), c.alive ? 1 : 0) << c.x << " " << c.attraction;
        if (!c.alive)
            continue;
        EXPECT_FLOAT_EQ(bucket.mEntries[0].mAge, c.age) << c.x;
        EXPECT_NEAR(bucket.mEntries[0].mVelocity.x, c.pull, 1e-6f) << c.x;
    }
}

TEST(ParticleSimulationTest, TeleportsCarryWorldSpaceParticlesOnly)
{
    Ptr<ParticleEmitterState> state = MakeStillState();
    state->mTeleportOffset = Vector3(0, 0, 4);
    ParticleBucketImpl<0> world(nullptr, false);
    AddParticle(world, state.Get(), {Vector3(1, 0, 0)});
    world.SimulateParticles(0.1f);
    EXPECT_EQ(world.mEntries[0].mPosition, Vector3(1, 0, 4));

    ParticleBucketImpl<0> local(nullptr, false);
    local.mKey.mpLocalSpaceState = state;
    AddParticle(local, state.Get(), {Vector3(1, 0, 0)});
    local.SimulateParticles(0.1f);
    EXPECT_EQ(local.mEntries[0].mPosition, Vector3(1, 0, 0));
}

TEST(ParticleSimulationTest, PlanarRotationAdvancesWithoutWrapping)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ParticleBucketImpl<1> bucket(nullptr, false);
    auto& p = AddParticle(bucket, state.Get(), {});
    p.mRotation = 6.2f;
    p.mRotationSpeed = 2.0f;
    bucket.SimulateParticles(0.1f);
    EXPECT_FLOAT_EQ(bucket.mEntries[0].mRotation, 6.4f);
    state->mTimeScale = 0.0f;
    bucket.SimulateParticles(0.1f);
    EXPECT_FLOAT_EQ(bucket.mEntries[0].mRotation, 6.4f);
}

TEST(ParticleSimulationTest, OrientedParticlesAreRenormalisedEveryStep)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ParticleBucketImpl<4> bucket(nullptr, false);
    AddParticle(bucket, state.Get(), {}).mOrientation = Quaternion(0, 0, 0, 2);
    AddParticle(bucket, state.Get(), {}).mOrientation = Quaternion(1e-11f, 0, 0, 0);
    auto& turning = AddParticle(bucket, state.Get(), {});
    turning.mAngularVelocity = Vector3(0, 0, 3.14159265f);
    bucket.SimulateParticles(0.5f); // a quarter turn about z
    EXPECT_EQ(bucket.mEntries[0].mOrientation, Quaternion(0, 0, 0, 1));
    EXPECT_EQ(bucket.mEntries[1].mOrientation, Quaternion(0, 0, 0, 1));
    EXPECT_NEAR(bucket.mEntries[2].mOrientation.z, 0.70710677f, 1e-6f);
    EXPECT_NEAR(bucket.mEntries[2].mOrientation.w, 0.70710677f, 1e-6f);
}

TEST(ParticleSimulationTest, TwistFollowsASineOfAmplitudeOneOnlyWithATwistSpeed)
{
    struct Case
    {
        float speed;
        float ageAfter;
        float twist;
    };
    const Case cases[] = {
        {0.25f, 1.0f, 1.0f}, // sin(pi / 2)
        {0.25f, 2.0f, 0.0f}, // sin(pi), zero up to rounding
        {0.0f, 1.0f, 0.6f},  // keeps its spawn twist
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.6f},
    };
    for (const Case& c : cases)
    {
        Ptr<ParticleEmitterState> state = MakeEmitterState();
        ParticleBucketImpl<0> bucket(nullptr, false);
        auto& p = AddParticle(bucket, state.Get(), {Vector3(), Vector3(), 10.0f, c.ageAfter - 0.5f});
        p.mTwist = 0.6f;
        p.mTwistSpeed = c.speed;
        bucket.SimulateParticles(0.5f);
        EXPECT_NEAR(bucket.mEntries[0].mTwist, c.twist, 1e-6f) << c.speed << " " << c.ageAfter;
    }
}

TEST(ParticleSimulationTest, BoundsPadEachLivingParticleByItsMargin)
{
    struct Case
    {
        float scaleBySpeed;
        float bias;
        Vector3 min;
        Vector3 max;
    };
    const Case cases[] = {
        {0.0f, 0.0f, Vector3(0.5f, 1.5f, 2.5f), Vector3(1.5f, 2.5f, 3.5f)},
        {-2.0f, 0.0f, Vector3(-0.5f, 0.5f, 1.5f), Vector3(2.5f, 3.5f, 4.5f)},
        {0.0f, -1.0f, Vector3(1.5f, 2.5f, 3.5f), Vector3(0.5f, 1.5f, 2.5f)}, // a negative margin inverts the box
    };
    for (const Case& c : cases)
    {
        Ptr<ParticleEmitterState> state = MakeStillState();
        state->mPPScaleBySpeed = c.scaleBySpeed;
        state->mRenderRadiusBias = c.bias;
        ParticleBucketImpl<0> bucket(nullptr, false);
        AddParticle(bucket, state.Get(), {Vector3(1, 2, 3), Vector3(), 10.0f, 0.0f, 0.5f});
        bucket.SimulateParticles(0.1f);
        EXPECT_EQ(bucket.mBounds.mMin, c.min);
        EXPECT_EQ(bucket.mBounds.mMax, c.max);
    }
}

TEST(ParticleSimulationTest, BoundsOfAnEmptyStepAreEmptyOrTheTargetLerpPoint)
{
    int emitterStandIn = 0;
    struct Case
    {
        float lerp;
        bool target;
        Vector3 point;
        bool seeded;
    };
    const Case cases[] = {
        {0.5f, true, Vector3(5, 0, 0), true},  // half way to the target
        {0.5f, false, Vector3(1, 0, 0), true}, // no target: the emitter point
        {0.0f, true, Vector3(), false},
        {-1.0f, true, Vector3(), false},
        {std::numeric_limits<float>::quiet_NaN(), true, Vector3(), false},
    };
    for (const Case& c : cases)
    {
        Ptr<ParticleEmitterState> state = MakeEmitterState();
        state->mpEmitter = reinterpret_cast<ParticleEmitter*>(&emitterStandIn);
        state->mWorldPosition = Vector3(c.target ? 0.0f : 1.0f, 0, 0);
        state->mTargetRenderLerp = c.lerp;
        state->mbHasTargetPosition = c.target;
        state->mTargetPosition = Vector3(10, 0, 0);
        ParticleBucketImpl<0> bucket(nullptr, false);
        bucket.mKey.mpEmitterState = state;
        // Its only particle dies in the step.
        AddParticle(bucket, state.Get(), {Vector3(100, 100, 100), Vector3(), 0.1f});
        bucket.SimulateParticles(0.5f);
        ASSERT_EQ(bucket.GetParticleCount(), 0);
        if (c.seeded)
        {
            EXPECT_EQ(bucket.mBounds.mMin, c.point);
            EXPECT_EQ(bucket.mBounds.mMax, c.point);
        }
        else
        {
            EXPECT_EQ(bucket.mBounds.mMin, Vector3(kMax, kMax, kMax)) << c.lerp;
            EXPECT_EQ(bucket.mBounds.mMax, Vector3(-kMax, -kMax, -kMax)) << c.lerp;
        }
    }
}

TEST(ParticleSimulationTest, ANotANumberPositionKeepsTheMinimumAndReplacesTheMaximum)
{
    Ptr<ParticleEmitterState> state = MakeStillState();
    ParticleBucketImpl<0> bucket(nullptr, false);
    AddParticle(bucket, state.Get(), {Vector3(1, 1, 1), Vector3(), 10.0f, 0.0f, 0.5f});
    AddParticle(bucket, state.Get(),
                {Vector3(std::numeric_limits<float>::quiet_NaN(), 2, 2), Vector3(), 10.0f, 0.0f, 0.5f});
    bucket.SimulateParticles(0.1f);
    EXPECT_EQ(bucket.mBounds.mMin.x, 0.5f);
    EXPECT_TRUE(std::isnan(bucket.mBounds.mMax.x));
    EXPECT_EQ(bucket.mBounds.mMin.y, 0.5f);
    EXPECT_EQ(bucket.mBounds.mMax.y, 2.5f);
}

TEST(ParticleSimulationTest, TheStepGivesItsScratchMemoryBack)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    Ptr<ParticleEmitterState> local = MakeEmitterState();
    ParticleAffectorGroup group;
    ParticleAffectorPlacement at;
    group.AddKillPlane(at);
    group.AddCollisionBox(at, Vector3(1, 1, 1), 1.0f, 0.0f);
    ParticleBucketImpl<0> bucket(nullptr, false);
    bucket.mpAffectorGroup = &group;
    bucket.mKey.mpLocalSpaceState = local;
    AddParticle(bucket, state.Get(), {Vector3(0, 0, -5)});
    const uint32_t mark = ThreadTempGetMark();
    const uint64_t free = ThreadTempGetFree();
    ASSERT_GT(free, 0u);
    bucket.SimulateParticles(0.1f);
    EXPECT_EQ(ThreadTempGetMark(), mark);
    EXPECT_EQ(ThreadTempGetFree(), free);
}

} // namespace
