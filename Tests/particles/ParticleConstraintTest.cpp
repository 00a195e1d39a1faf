// Chain constraints of a bucket's particles: rigid chains free or held at the emitter, the spring
// chain between the emitter and its target, and when the pass leaves the entries alone.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "ParticleSimTestSupport.h"

using namespace particletest;

namespace
{

Ptr<ParticleEmitterState> ChainState(EnumEmitterConstraintType type, float length)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    state->mConstraintType = type;
    state->mConstraintLength = length;
    return state;
}

TEST(ParticleConstraintTest, OneParticleOrTheTypeNoneLeavesTheEntriesAlone)
{
    Ptr<ParticleEmitterState> none = ChainState(eEmitterConstraintType_None, 1.0f);
    Ptr<ParticleEmitterState> rigid = ChainState(eEmitterConstraintType_0Point, 1.0f);
    ParticleBucketImpl<0> single(nullptr, false);
    AddParticle(single, rigid.Get(), {Vector3(5, 0, 0)});
    EXPECT_FALSE(single.ApplyConstraint(0.1f));
    ParticleBucketImpl<0> loose(nullptr, false);
    AddParticle(loose, none.Get(), {Vector3(0, 0, 0)});
    AddParticle(loose, rigid.Get(), {Vector3(5, 0, 0)}); // only the first entry's state counts
    EXPECT_FALSE(loose.ApplyConstraint(0.1f));
    EXPECT_EQ(loose.mEntries[1].mPosition, Vector3(5, 0, 0));
    Ptr<ParticleEmitterState> unknown = ChainState(static_cast<EnumEmitterConstraintType>(9), 1.0f);
    ParticleBucketImpl<0> odd(nullptr, false);
    AddParticle(odd, unknown.Get(), {Vector3(0, 0, 0)});
    AddParticle(odd, unknown.Get(), {Vector3(5, 0, 0)});
    EXPECT_TRUE(odd.ApplyConstraint(0.1f));
    EXPECT_EQ(odd.mEntries[1].mPosition, Vector3(5, 0, 0));
}

TEST(ParticleConstraintTest, AFreeRigidChainSetsEveryLinkToItsLength)
{
    Ptr<ParticleEmitterState> state = ChainState(eEmitterConstraintType_0Point, 2.0f);
    ParticleBucketImpl<4> bucket(nullptr, false); // oriented entries: a stride of 160 bytes
    AddParticle(bucket, state.Get(), {Vector3(0, 0, 0), Vector3(0, 0, 0)});
    AddParticle(bucket, state.Get(), {Vector3(2, 0, 0), Vector3(2, 0, 0)});
    AddParticle(bucket, state.Get(), {Vector3(2, 0, 1), Vector3(0, 4, 0)});
    EXPECT_TRUE(bucket.ApplyConstraint(0.1f));
    EXPECT_EQ(bucket.mEntries[0].mPosition, Vector3(0, 0, 0));
    ExpectNear(bucket.mEntries[1].mPosition, Vector3(1, 0, 0));
    ExpectNear(bucket.mEntries[2].mPosition, Vector3(1.70710677f, 0, 0.70710677f));
    // The stretched link (t = 0.5) takes the velocity half way to the previous one's.
    ExpectNear(bucket.mEntries[1].mVelocity, Vector3(1, 0, 0));
    // A link shorter than its length (t clamped to 1) keeps its velocity but is still set to A.
    ParticleBucketImpl<6> short_(nullptr, false);
    AddParticle(short_, state.Get(), {Vector3(0, 0, 0)});
    AddParticle(short_, state.Get(), {Vector3(0, 0.5f, 0), Vector3(0, 0, 3)});
    AddParticle(short_, state.Get(), {Vector3(0, 0.5f, 0)}); // on top of its predecessor
    EXPECT_TRUE(short_.ApplyConstraint(0.1f));
    ExpectNear(short_.mEntries[1].mPosition, Vector3(0, 1, 0));
    ExpectNear(short_.mEntries[1].mVelocity, Vector3(0, 0, 3));
    EXPECT_TRUE(std::isfinite(short_.mEntries[2].mPosition.y));
}

TEST(ParticleConstraintTest, AHeldRigidChainStartsAtTheEmitterWithItsVelocity)
{
    Ptr<ParticleEmitterState> state = ChainState(eEmitterConstraintType_1Point, 3.0f);
    state->mWorldMatrix.m[3][0] = 10.0f;
    state->mEmitterVelocity = Vector3(1, 0, 0);
    state->mVelocityTurbulence = Vector3(0, 0.5f, 0);
    ParticleBucketImpl<0> bucket(nullptr, false);
    for (int i = 0; i < 4; ++i)
        AddParticle(bucket, state.Get(), {Vector3(10, static_cast<float>(-2 * i), 0)});
    EXPECT_TRUE(bucket.ApplyConstraint(0.1f));
    EXPECT_EQ(bucket.mEntries[0].mPosition, Vector3(10, 0, 0));
    EXPECT_EQ(bucket.mEntries[0].mVelocity, Vector3(1, 0.5f, 0));
    for (int i = 1; i < 4; ++i)
        ExpectNear(bucket.mEntries[i].mPosition, Vector3(10, static_cast<float>(-i), 0));
}

TEST(ParticleConstraintTest, ASpringChainPastItsLengthLiesOnTheLineBetweenItsEnds)
{
    Ptr<ParticleEmitterState> state = ChainState(eEmitterConstraintType_2Point, 2.0f);
    state->mbHasTargetPosition = true;
    state->mTargetPosition = Vector3(4, 0, 0); // farther than the length: full tension
    ParticleBucketImpl<0> bucket(nullptr, false);
    AddParticle(bucket, state.Get(), {Vector3(1, 1, 1), Vector3(1, 1, 1)});
    AddParticle(bucket, state.Get(), {Vector3(1, 3, 0), Vector3(0, 2, 0)});
    AddParticle(bucket, state.Get(), {Vector3(3, -1, 0), Vector3(0, -2, 0)});
    AddParticle(bucket, state.Get(), {Vector3(9, 9, 9), Vector3(5, 5, 5)});
    EXPECT_TRUE(bucket.ApplyConstraint(0.1f));
    ExpectNear(bucket.mEntries[0].mPosition, Vector3(0, 0, 0));
    ExpectNear(bucket.mEntries[1].mPosition, Vector3(4.0f / 3.0f, 0, 0));
    ExpectNear(bucket.mEntries[2].mPosition, Vector3(8.0f / 3.0f, 0, 0));
    ExpectNear(bucket.mEntries[3].mPosition, Vector3(4, 0, 0));
    // The last inner particle comes to rest; earlier ones keep the impulse their successor's springs
    // gave them after their own pull.
    EXPECT_EQ(bucket.mEntries[2].mVelocity, Vector3());
    EXPECT_NE(bucket.mEntries[1].mVelocity, Vector3());
}

TEST(ParticleConstraintTest, ASpringChainDampsWithThePreviousParticlesVelocityInBothPasses)
{
    // Without a target both ends sit at the emitter and there is no tension: only the springs act.
    // Three particles, link length 2 (the chain's length over two links), dt 0.02 (no easing,
    // damping 40 x 0.02 = 0.8). The middle particle at (0, 1, 0) sees both ends at distance 1.
    Ptr<ParticleEmitterState> state = ChainState(eEmitterConstraintType_2Point, 4.0f);
    ParticleBucketImpl<0> bucket(nullptr, false);
    AddParticle(bucket, state.Get(), {Vector3(), Vector3(3, 0, 0)});
    AddParticle(bucket, state.Get(), {Vector3(0, 1, 0), Vector3(0, 0, 1)});
    AddParticle(bucket, state.Get(), {Vector3(), Vector3()});
    EXPECT_TRUE(bucket.ApplyConstraint(0.02f));
    // The first end holds the emitter velocity (0); pass a = 0: d = (0, -1, 0), K = 1:
    // J = (-(d / 1) x (1 - 2) x 15 - (v0 - v1) x 0.1) x 0.8 = ((0, -15, 0) + (0, 0, 0.1)) x 0.8.
    // Pass a = 2 takes v[0] again (now v0 + J1), not v[2].
    const Vector3 j1(0.0f, -12.0f, 0.08f);
    const Vector3 v1a = Vector3(0, 0, 1) - j1;
    const Vector3 v0 = j1;
    const Vector3 j2 = (Vector3(0, -15, 0) - (v0 - v1a) * 0.1f) * 0.8f;
    Vector3 v1 = v1a - j2;
    const float speed = std::sqrt(v1.LengthSquared());
    v1 = (v1 / speed) * (speed < 5.0f ? speed : 5.0f);
    ExpectNear(bucket.mEntries[1].mVelocity, v1, 1e-4f);
    ExpectNear(bucket.mEntries[0].mVelocity, v0, 1e-4f);
    ExpectNear(bucket.mEntries[2].mVelocity, j2, 1e-4f);       // the held end keeps the impulse it got
    EXPECT_EQ(bucket.mEntries[1].mPosition, Vector3(0, 1, 0)); // no tension: no pull
}

TEST(ParticleConstraintTest, ABlownUpSpringChainPutsTheParticleBackOnTheLine)
{
    Ptr<ParticleEmitterState> state = ChainState(eEmitterConstraintType_2Point, 1.0f);
    state->mbHasTargetPosition = true;
    state->mTargetPosition = Vector3(0.5f, 0, 0); // within the length: tension 0.5, no pull to speak of
    ParticleBucketImpl<0> bucket(nullptr, false);
    AddParticle(bucket, state.Get(), {Vector3()});
    AddParticle(bucket, state.Get(), {Vector3(0, 50, 0), Vector3(3, 3, 3)}); // a link beyond the length
    AddParticle(bucket, state.Get(), {Vector3(0.5f, 0, 0)});
    // A step short enough that the links are not eased toward their length.
    EXPECT_TRUE(bucket.ApplyConstraint(0.02f));
    ExpectNear(bucket.mEntries[1].mPosition, Vector3(0.25f, 0, 0));
    EXPECT_EQ(bucket.mEntries[1].mVelocity, Vector3());
    EXPECT_EQ(bucket.mEntries[0].mVelocity, Vector3());
}

TEST(ParticleConstraintTest, TheStepsBoundsAreThoseBeforeTheConstraintMovedTheParticles)
{
    Ptr<ParticleEmitterState> state = ChainState(eEmitterConstraintType_0Point, 1.0f);
    state->mGlobalSpeedWeight = 0.0f;
    ParticleBucketImpl<0> bucket(nullptr, false);
    AddParticle(bucket, state.Get(), {Vector3(0, 0, 0)});
    AddParticle(bucket, state.Get(), {Vector3(10, 0, 0)});
    bucket.SimulateParticles(0.1f);
    EXPECT_EQ(bucket.mEntries[1].mPosition, Vector3(1, 0, 0));
    EXPECT_EQ(bucket.mBounds.mMax.x, 10.0f);
}

} // namespace
