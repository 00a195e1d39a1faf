// The affector stages of a simulation step: kill planes and kill boxes with their counters,
// collision planes, boxes, spheres, ellipsoids and cylinders, their order and life drain, and
// colliders of a bucket that simulates in its emitter's space.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "ParticleSimTestSupport.h"
#include "core/math/Quaternion.h"
#include "core/memory/ThreadTempAlloc.h"

using namespace particletest;

namespace
{

ParticleAffectorPlacement At(const Vector3& position, const Vector3& forward = Vector3(0, 0, 1))
{
    ParticleAffectorPlacement placement;
    placement.mPosition = position;
    placement.mForward = forward;
    placement.mMatrix.m[3][0] = position.x;
    placement.mMatrix.m[3][1] = position.y;
    placement.mMatrix.m[3][2] = position.z;
    return placement;
}

// A quarter turn about z: local x is world y.
ParticleAffectorPlacement TurnedAt(const Vector3& position)
{
    ParticleAffectorPlacement placement = At(position);
    placement.mMatrix.m[0][0] = 0.0f;
    placement.mMatrix.m[0][1] = 1.0f;
    placement.mMatrix.m[1][0] = -1.0f;
    placement.mMatrix.m[1][1] = 0.0f;
    return placement;
}

// One step of a still particle (speed weight 0) through the group; false when it died.
struct Stepped
{
    bool alive;
    Vector3 position;
    Vector3 velocity;
    float age;
};

Stepped StepOne(ParticleAffectorGroup& group, const ParticleSpec& spec, float dt = 0.1f,
                const Vector3& globalAcceleration = Vector3(), float lifeUpdate = 1.0f)
{
    Ptr<ParticleEmitterState> state = MakeStillState();
    state->mGlobalAcceleration = globalAcceleration;
    state->SetLifeUpdate(lifeUpdate);
    ParticleBucketImpl<0> bucket(nullptr, false);
    bucket.mpAffectorGroup = &group;
    AddParticle(bucket, state.Get(), spec);
    bucket.SimulateParticles(dt);
    if (bucket.GetParticleCount() == 0)
        return {false, Vector3(), Vector3(), 0.0f};
    const auto& p = bucket.mEntries[0];
    return {true, p.mPosition, p.mVelocity, p.mAge};
}

// --- Kill planes -----------------------------------------------------------------------------

TEST(ParticleCollisionTest, AKillPlaneKillsOnItsPositiveSideThePlaneIncluded)
{
    ParticleAffectorGroup group;
    group.AddKillPlane(At(Vector3())); // forward +z: what lies behind (z <= 0) dies
    EXPECT_FALSE(StepOne(group, {Vector3(0, 0, 0)}).alive);
    EXPECT_FALSE(StepOne(group, {Vector3(3, 4, -2)}).alive);
    EXPECT_TRUE(StepOne(group, {Vector3(0, 0, 0.001f)}).alive);
    EXPECT_TRUE(StepOne(group, {Vector3(0, 0, std::numeric_limits<float>::quiet_NaN())}).alive);
    // Immortal particles die there too.
    EXPECT_FALSE(StepOne(group, {Vector3(0, 0, -1)}, 0.1f, Vector3(), 0.0f).alive);
}

TEST(ParticleCollisionTest, KillBoxesKillInsideOrOutsideByTheirCounters)
{
    struct Case
    {
        bool killInside;
        Vector3 position;
        bool alive;
    };
    const Case cases[] = {
        {false, Vector3(0, 0, 0), true},      {false, Vector3(1, 0, 0), false}, // on a face
        {false, Vector3(0, 1.01f, 0), false}, {true, Vector3(0, 0, 0), false},  {true, Vector3(0, 0, 1), false},
        {true, Vector3(2, 0, 0), true},       {true, Vector3(2, 2, 2), true},
    };
    for (const Case& c : cases)
    {
        ParticleAffectorGroup group;
        group.AddKillBox(At(Vector3()), Vector3(1, 1, 1), c.killInside);
        EXPECT_EQ(group.mKillPlanes.GetSize(), 6);
        EXPECT_EQ(group.mKillCounters.GetSize(), c.killInside ? 1 : 6);
        EXPECT_EQ(StepOne(group, {c.position}).alive, c.alive) << c.killInside << " " << c.position.x;
    }
}

TEST(ParticleCollisionTest, ASurvivingParticleOutsideAKillInsideBoxIsInContact)
{
    // In contact: no global acceleration this step, and a slow particle comes to rest.
    ParticleAffectorGroup group;
    group.AddKillBox(At(Vector3()), Vector3(1, 1, 1), true);
    const Stepped outside = StepOne(group, {Vector3(3, 0, 0), Vector3(0.04f, 0, 0)}, 0.1f, Vector3(0, -10, 0));
    ASSERT_TRUE(outside.alive);
    EXPECT_EQ(outside.velocity, Vector3());
    // At 0.05 a particle in contact keeps its speed (and still gets no global acceleration).
    const Stepped moving = StepOne(group, {Vector3(3, 0, 0), Vector3(0.05f, 0, 0)}, 0.1f, Vector3(0, -10, 0));
    EXPECT_EQ(moving.velocity, Vector3(0.05f, 0, 0));
    ParticleAffectorGroup none;
    const Stepped free = StepOne(none, {Vector3(3, 0, 0), Vector3(0.04f, 0, 0)}, 0.1f, Vector3(0, -10, 0));
    EXPECT_FLOAT_EQ(free.velocity.y, -1.0f);
    EXPECT_FLOAT_EQ(free.velocity.x, 0.04f);
}

TEST(ParticleCollisionTest, TwoKillBoxesKeepTheirOwnCounters)
{
    ParticleAffectorGroup group;
    group.AddKillBox(At(Vector3()), Vector3(1, 1, 1), true);
    group.AddKillBox(At(Vector3(10, 0, 0)), Vector3(1, 1, 1), true);
    group.AddKillPlane(At(Vector3(0, 0, -50)));
    EXPECT_EQ(group.mKillCounters.GetSize(), 3);
    EXPECT_FALSE(StepOne(group, {Vector3(0, 0, 0)}).alive);
    EXPECT_FALSE(StepOne(group, {Vector3(10, 0, 0)}).alive);
    EXPECT_TRUE(StepOne(group, {Vector3(5, 0, 0)}).alive);
}

TEST(ParticleCollisionTest, AKillCounterOutsideTheGroupsCountersKillsWithoutReadingBeyondThem)
{
    ParticleAffectorGroup group;
    group.AddKillPlane(At(Vector3()));
    group.mKillPlanes[0].miKillCounter = 7;
    // Scratch memory beyond the working counters holds large values: read as a counter, one
    // would let the particle live.
    {
        const uint32_t mark = ThreadTempGetMark();
        void* stale = ThreadTempAlloc(256, 4);
        ASSERT_NE(stale, nullptr);
        std::memset(stale, 0xFF, 256);
        ThreadTempSetMark(mark);
    }
    EXPECT_FALSE(StepOne(group, {Vector3(0, 0, -1)}).alive);
    EXPECT_TRUE(StepOne(group, {Vector3(0, 0, 1)}).alive);
}

// --- Collision planes ----------------------------------------------------------------------

TEST(ParticleCollisionTest, ACollisionPlanePushesBackAlongTheTravelOrRemovesWhatWentThrough)
{
    ParticleAffectorGroup group;
    group.AddCollisionPlane(At(Vector3(), Vector3(0, 1, 0)), 0.5f, 0.0f); // solid below y = 0
    const Stepped shallow = StepOne(group, {Vector3(0, -0.05f, 0), Vector3(0, -2, 0)});
    ASSERT_TRUE(shallow.alive);
    ExpectNear(shallow.position, Vector3(0, -0.05f + 0.05f * 1.01f + 0.001f, 0), 1e-7f);
    ExpectNear(shallow.velocity, Vector3(0, 1, 0)); // reflected, times the plane's bounce
    const Stepped deep = StepOne(group, {Vector3(0, -0.1f, 0), Vector3(0, -1, 0)});
    ASSERT_TRUE(deep.alive);
    EXPECT_NEAR(deep.position.y, -0.1f + 0.1f * 1.01f + 0.001f, 1e-7f);
    EXPECT_FALSE(StepOne(group, {Vector3(0, -0.1000001f, 0), Vector3(0, -1, 0)}).alive);
}

TEST(ParticleCollisionTest, LeavingTheSolidSideOfACollisionPlaneKills)
{
    ParticleAffectorGroup group;
    group.AddCollisionPlane(At(Vector3(), Vector3(0, 1, 0)), 1.0f, 0.0f);
    // Moving away, along, or not at all: the divisor is 1e-6.
    EXPECT_FALSE(StepOne(group, {Vector3(0, -0.01f, 0), Vector3(0, 1, 0)}).alive);
    EXPECT_FALSE(StepOne(group, {Vector3(0, -0.01f, 0), Vector3(1, 0, 0)}).alive);
    EXPECT_FALSE(StepOne(group, {Vector3(0, -0.01f, 0), Vector3()}).alive);
    // Within 1e-7 of the plane it stays, reflected.
    const Stepped grazing = StepOne(group, {Vector3(0, 0, 0), Vector3(0, 1, 0)});
    ASSERT_TRUE(grazing.alive);
    ExpectNear(grazing.velocity, Vector3(0, -1, 0));
}

TEST(ParticleCollisionTest, OnlyTheFirstCollisionPlaneActsAndItsDrainMayKill)
{
    ParticleAffectorGroup group;
    group.AddCollisionPlane(At(Vector3(), Vector3(0, 1, 0)), 0.0f, 1.0f);
    group.AddCollisionPlane(At(Vector3(0, 5, 0), Vector3(0, 1, 0)), 1.0f, 100.0f);
    const Stepped hit =
        StepOne(group, {Vector3(0, -0.05f, 0), Vector3(0, -1, 0), 2.0f, 0.5f}, 0.5f, Vector3(0, -10, 0));
    ASSERT_TRUE(hit.alive);
    // Bounce 0: at rest, and in contact, so no global acceleration either.
    EXPECT_EQ(hit.velocity, Vector3());
    EXPECT_FLOAT_EQ(hit.age, 2.0f); // 0.5 + 0.5 of ageing + 2 x 1 x 0.5 of drain, equal to the life
    ParticleAffectorGroup draining;
    draining.AddCollisionPlane(At(Vector3(), Vector3(0, 1, 0)), 1.0f, 1.01f);
    EXPECT_FALSE(StepOne(draining, {Vector3(0, -0.05f, 0), Vector3(0, -1, 0), 2.0f, 0.5f}, 0.5f).alive);
    // Immortal particles are not drained.
    const Stepped immortal =
        StepOne(draining, {Vector3(0, -0.05f, 0), Vector3(0, -1, 0), 2.0f, 0.5f}, 0.5f, Vector3(), 0.0f);
    ASSERT_TRUE(immortal.alive);
    EXPECT_FLOAT_EQ(immortal.age, 1.0f);
}

// --- Boxes ---------------------------------------------------------------------------------

TEST(ParticleCollisionTest, ABoxPutsAParticleOnTheFaceOfItsLargestNormalisedCoordinate)
{
    struct Case
    {
        Vector3 size;
        float particleSize;
        Vector3 position;
        Vector3 after;
        Vector3 velocity;
    };
    const Case cases[] = {
        {Vector3(1, 1, 1), 0.0f, Vector3(1, 0, 0), Vector3(1, 0, 0), Vector3(-1, 2, 3)},
        {Vector3(1, 1, 1), 0.0f, Vector3(0.5f, 0.5f, 0.2f), Vector3(1, 0.5f, 0.2f), Vector3(-1, 2, 3)},
        {Vector3(1, 1, 1), 0.0f, Vector3(-0.5f, 0.5f, 0.2f), Vector3(-1, 0.5f, 0.2f), Vector3(-1, 2, 3)},
        {Vector3(1, 1, 1), 0.0f, Vector3(0.2f, 0.5f, 0.5f), Vector3(0.2f, 1, 0.5f), Vector3(1, -2, 3)},
        {Vector3(1, 1, 1), 0.25f, Vector3(1.2f, 0, 0), Vector3(1.25f, 0, 0), Vector3(-1, 2, 3)},
        {Vector3(2, 0.5f, 1), 0.0f, Vector3(1.5f, 0.3f, 0), Vector3(2, 0.3f, 0), Vector3(-1, 2, 3)},
        {Vector3(1, 1, 1), 0.0f, Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 2, 3)},         // centre: no mirror
        {Vector3(1, 1, 1), 0.0f, Vector3(1.01f, 0, 0), Vector3(1.01f, 0, 0), Vector3(1, 2, 3)}, // outside
        {Vector3(-1, 1, 1), 0.5f, Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 2, 3)},        // never holds
    };
    for (const Case& c : cases)
    {
        ParticleAffectorGroup group;
        group.AddCollisionBox(At(Vector3()), c.size, 1.0f, 0.0f);
        const Stepped s = StepOne(group, {c.position, Vector3(1, 2, 3), 10.0f, 0.0f, c.particleSize});
        ASSERT_TRUE(s.alive);
        ExpectNear(s.position, c.after);
        ExpectNear(s.velocity, c.velocity);
    }
}

TEST(ParticleCollisionTest, ATurnedBoxMeasuresItsSizeAlongItsOwnAxes)
{
    ParticleAffectorGroup group;
    group.AddCollisionBox(TurnedAt(Vector3(5, 0, 0)), Vector3(2, 1, 1), 1.0f, 0.0f);
    const Stepped s = StepOne(group, {Vector3(5.2f, 1.5f, 0.1f), Vector3(1, 2, 3)});
    ExpectNear(s.position, Vector3(5.2f, 2, 0.1f));
    ExpectNear(s.velocity, Vector3(1, -2, 3));
}

TEST(ParticleCollisionTest, BoxLifeDrainKillsOnlyPastTheLife)
{
    for (float drain : {5.0f, 4.0f})
    {
        ParticleAffectorGroup group;
        group.AddCollisionBox(At(Vector3()), Vector3(1, 1, 1), 1.0f, drain);
        // Ageing takes 0.6 to 0.7, the drain life x drain x w on top.
        const Stepped s = StepOne(group, {Vector3(0.5f, 0, 0), Vector3(), 1.0f, 0.5f});
        EXPECT_EQ(s.alive, drain == 4.0f) << drain;
    }
}

// --- Spheres, ellipsoids, cylinders --------------------------------------------------------

TEST(ParticleCollisionTest, ASpherePutsTheParticleOnItsEnlargedSurface)
{
    ParticleAffectorGroup group;
    group.AddCollisionSphere(At(Vector3()), Vector3(1, 1, 1), 0.5f, 0.0f);
    ASSERT_EQ(group.mCollisionSpheres.GetSize(), 1);
    const Stepped s = StepOne(group, {Vector3(0.5f, 0, 0), Vector3(-1, 0, 0), 10.0f, 0.0f, 0.1f});
    ExpectNear(s.position, Vector3(1.1f, 0, 0));
    ExpectNear(s.velocity, Vector3(0.5f, 0, 0));
    // A distance equal to the radius is outside.
    const Stepped edge = StepOne(group, {Vector3(1.1f, 0, 0), Vector3(-1, 0, 0), 10.0f, 0.0f, 0.1f});
    EXPECT_EQ(edge.position, Vector3(1.1f, 0, 0));
    EXPECT_EQ(edge.velocity, Vector3(-1, 0, 0));
}

TEST(ParticleCollisionTest, AtASpheresCentreTheTinyOffsetIsTheNormal)
{
    for (float radius : {1.5f, 1.0f})
    {
        ParticleAffectorGroup group;
        group.AddCollisionSphere(At(Vector3()), Vector3(radius, radius, radius), 0.5f, 0.0f);
        const Stepped s = StepOne(group, {Vector3(), Vector3(2, 0, 0)}, 0.1f, Vector3(0, -10, 0));
        EXPECT_EQ(s.position, Vector3());
        if (radius > 1.0f)
            ExpectNear(s.velocity, Vector3(1, 0, 0)); // only damped, and in contact
        else
            ExpectNear(s.velocity, Vector3(2, -1, 0)); // not inside
    }
}

TEST(ParticleCollisionTest, TheFirstOfTwoSpheresActs)
{
    for (bool swapped : {false, true})
    {
        ParticleAffectorGroup group;
        group.AddCollisionSphere(At(swapped ? Vector3(0.3f, 0, 0) : Vector3()), Vector3(1, 1, 1), 1.0f, 0.0f);
        group.AddCollisionSphere(At(swapped ? Vector3() : Vector3(0.3f, 0, 0)), Vector3(1, 1, 1), 1.0f, 0.0f);
        const Stepped s = StepOne(group, {Vector3(0.5f, 0, 0)});
        ExpectNear(s.position, Vector3(swapped ? 1.3f : 1.0f, 0, 0));
    }
}

TEST(ParticleCollisionTest, UnequalSizesMakeAnEllipsoid)
{
    ParticleAffectorGroup group;
    group.AddCollisionSphere(At(Vector3()), Vector3(1, 1, 1.0001f), 1.0f, 0.0f);
    group.AddCollisionSphere(At(Vector3()), Vector3(std::numeric_limits<float>::quiet_NaN(), 1, 1), 1.0f, 0.0f);
    EXPECT_EQ(group.mCollisionEllipsoids.GetSize(), 1);
    EXPECT_EQ(group.mCollisionSpheres.GetSize(), 1);
}

TEST(ParticleCollisionTest, AnEllipsoidPushesAlongTheRayFromItsCentre)
{
    struct Case
    {
        bool turned;
        Vector3 position;
        Vector3 velocity;
        Vector3 after;
        Vector3 velocityAfter;
    };
    const Case cases[] = {
        {false, Vector3(1, 0, 0), Vector3(-1, 2, 0), Vector3(2.331f, 0, 0), Vector3(1, 2, 0)},
        {false, Vector3(0, 3, 0), Vector3(), Vector3(0, 3.441f, 0), Vector3()},
        {true, Vector3(0, 1, 0), Vector3(), Vector3(0, 2.331f, 0), Vector3()},
        {false, Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 0), Vector3(1, 0, 0)}, // centre: left alone
        {false, Vector3(1e-5f, 0, 0), Vector3(), Vector3(2.331f, 0, 0), Vector3()},
    };
    for (const Case& c : cases)
    {
        ParticleAffectorGroup group;
        group.AddCollisionSphere(c.turned ? TurnedAt(Vector3()) : At(Vector3()), Vector3(2, 3, 4), 1.0f, 0.0f);
        const Stepped s = StepOne(group, {c.position, c.velocity, 10.0f, 0.0f, 0.1f});
        ExpectNear(s.position, c.after);
        ExpectNear(s.velocity, c.velocityAfter);
    }
}

TEST(ParticleCollisionTest, ACylinderPushesOutThroughItsSideWall)
{
    struct Case
    {
        Vector3 position;
        Vector3 velocity;
        Vector3 after;
        Vector3 velocityAfter;
    };
    const Case cases[] = {
        {Vector3(0.2f, 0, 4.0f), Vector3(0, 0, -1), Vector3(2.331f, 0, 4.0f), Vector3(0, 0, -1)},
        {Vector3(0.2f, 0, 4.1f), Vector3(0, 0, -1), Vector3(0.2f, 0, 4.1f), Vector3(0, 0, -1)}, // outside
        {Vector3(0, 2, 1), Vector3(0, -1, 0.5f), Vector3(0, 3.441f, 1), Vector3(0, 1, 0.5f)},
        {Vector3(0, 0, 1), Vector3(3, 0, 0), Vector3(0, 0, 1), Vector3(3, 0, 0)}, // on the axis: stays
    };
    for (const Case& c : cases)
    {
        ParticleAffectorGroup group;
        group.AddCollisionCylinder(At(Vector3()), Vector3(2, 3, 4), 1.0f, 0.0f);
        const Stepped s = StepOne(group, {c.position, c.velocity, 10.0f, 0.0f, 0.1f});
        ExpectNear(s.position, c.after);
        ExpectNear(s.velocity, c.velocityAfter);
    }
}

TEST(ParticleCollisionTest, OneParticleMeetsASphereAnEllipsoidAndACylinderInOneStep)
{
    ParticleAffectorGroup group;
    group.AddCollisionSphere(At(Vector3()), Vector3(1, 1, 1), 1.0f, 0.0f);
    group.AddCollisionSphere(At(Vector3()), Vector3(3, 3, 3.5f), 1.0f, 0.0f);
    group.AddCollisionCylinder(At(Vector3()), Vector3(5, 5, 5), 1.0f, 0.0f);
    const Stepped s = StepOne(group, {Vector3(0.5f, 0, 0), Vector3(-1, 0, 0)});
    ExpectNear(s.position, Vector3(5, 0, 0));
    ExpectNear(s.velocity, Vector3(1, 0, 0));
}

TEST(ParticleCollisionTest, ColliderDrainRespectsMortality)
{
    struct Case
    {
        float drain;
        float lifeUpdate;
        bool alive;
        float age;
    };
    // Life 2, age 0.5: ageing by w 0.5 brings it to 1 (immortal too), the drain adds 2 x drain x 0.5.
    const Case cases[] = {{1.0f, 1.0f, true, 2.0f}, {1.01f, 1.0f, false, 0.0f}, {1.0f, 0.0f, true, 1.0f}};
    for (const Case& c : cases)
    {
        ParticleAffectorGroup group;
        group.AddCollisionSphere(At(Vector3()), Vector3(1, 1, 1), 1.0f, c.drain);
        const Stepped s = StepOne(group, {Vector3(0.5f, 0, 0), Vector3(), 2.0f, 0.5f}, 0.5f, Vector3(), c.lifeUpdate);
        ASSERT_EQ(s.alive, c.alive) << c.drain;
        if (c.alive)
            EXPECT_FLOAT_EQ(s.age, c.age);
    }
}

// --- Emitter space ---------------------------------------------------------------------------

TEST(ParticleCollisionTest, CollidersFollowTheEmitterIntoItsSpaceAxesIncluded)
{
    // The emitter stands at (5, 0, 0), turned a quarter about z: emitter x is world y. A collider
    // at world (5, 2, 0), thin along world x and long along world y, holds the emitter-space point
    // (2.5, 0, 0), world (5, 2.5, 0), and pushes it out along world y to (5, 3, 0): emitter (3, 0, 0).
    enum Kind
    {
        kBox,
        kEllipsoid,
        kCylinder
    };
    for (Kind kind : {kBox, kEllipsoid, kCylinder})
    {
        Ptr<ParticleEmitterState> emitter = MakeStillState();
        emitter->mWorldMatrix = TurnedAt(Vector3(5, 0, 0)).mMatrix;
        ParticleAffectorGroup group;
        const Vector3 size(0.2f, 1.0f, 0.3f);
        if (kind == kBox)
            group.AddCollisionBox(At(Vector3(5, 2, 0)), size, 1.0f, 0.0f);
        else if (kind == kEllipsoid)
            group.AddCollisionSphere(At(Vector3(5, 2, 0)), size, 1.0f, 0.0f);
        else
            group.AddCollisionCylinder(At(Vector3(5, 2, 0)), size, 1.0f, 0.0f);
        ParticleBucketImpl<0> bucket(nullptr, false);
        bucket.mpAffectorGroup = &group;
        bucket.mKey.mpLocalSpaceState = emitter;
        AddParticle(bucket, emitter.Get(), {Vector3(2.5f, 0, 0), Vector3(1, 0, 0)});
        bucket.SimulateParticles(0.1f);
        ExpectNear(bucket.mEntries[0].mPosition, Vector3(kind == kBox ? 3.0f : 3.0f, 0, 0));
        ExpectNear(bucket.mEntries[0].mVelocity, Vector3(-1, 0, 0));
        // The group's own records stay in world space.
        const ParticleColliderParams& record = kind == kBox         ? group.mCollisionBoxes[0]
                                               : kind == kEllipsoid ? group.mCollisionEllipsoids[0]
                                                                    : group.mCollisionCylinders[0];
        EXPECT_EQ(record.mMatrix.m[3][1], 2.0f);
        EXPECT_EQ(record.mCenter, Vector3(5, 2, 0));
    }
}

TEST(ParticleCollisionTest, PlanesSpheresAttractorsAndForcesFollowTheEmitterIntoItsSpace)
{
    Ptr<ParticleEmitterState> emitter = MakeStillState();
    emitter->mWorldMatrix = TurnedAt(Vector3(5, 0, 0)).mMatrix;
    // A kill plane behind world y = 10 (emitter x = 10).
    ParticleAffectorGroup group;
    group.AddKillPlane(At(Vector3(0, 10, 0), Vector3(0, -1, 0)));
    group.AddCollisionSphere(At(Vector3(5, -3, 0)), Vector3(1, 1, 1), 1.0f, 0.0f); // emitter (-3, 0, 0)
    ParticleAffectorPlacement up = At(Vector3());
    up.mForward = Vector3(0, 1, 0);
    group.AddForce(up, 2.0f); // world +y is emitter +x
    ParticleBucketImpl<0> bucket(nullptr, false);
    bucket.mpAffectorGroup = &group;
    bucket.mKey.mpLocalSpaceState = emitter;
    AddParticle(bucket, emitter.Get(), {Vector3(10.5f, 0, 0)}); // beyond the plane: dies
    AddParticle(bucket, emitter.Get(), {Vector3(-2.5f, 0, 0)}); // inside the sphere
    AddParticle(bucket, emitter.Get(), {Vector3(0, 0, 0)});     // only the force
    bucket.SimulateParticles(0.5f);
    ASSERT_EQ(bucket.GetParticleCount(), 2);
    // The last particle took the dead one's place.
    ExpectNear(bucket.mEntries[0].mVelocity, Vector3(1, 0, 0));
    ExpectNear(bucket.mEntries[1].mPosition, Vector3(-2, 0, 0));
}

TEST(ParticleCollisionTest, NotANumberInputsNeverCrashAndKeepTheCountsExact)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ParticleAffectorGroup group;
    ParticleAffectorPlacement bad = At(Vector3(nan, inf, 0));
    bad.mMatrix.m[0][0] = nan;
    group.AddKillBox(bad, Vector3(nan, 1, 1), false);
    group.AddCollisionPlane(bad, nan, nan);
    group.AddCollisionBox(bad, Vector3(inf, 0, nan), 1.0f, 0.0f);
    group.AddCollisionSphere(bad, Vector3(1, 2, nan), 1.0f, 0.0f);
    group.AddCollisionCylinder(bad, Vector3(0, 0, 0), 1.0f, 0.0f);
    group.AddAttractor(bad, inf, nan, nan);
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    state->mTimeScale = inf;
    ParticleBucketImpl<7> bucket(nullptr, false);
    bucket.mpAffectorGroup = &group;
    bucket.mKey.mpLocalSpaceState = state;
    for (float v : {nan, inf, -inf, 1e-40f, 0.0f})
        AddParticle(bucket, state.Get(), {Vector3(v, v, v), Vector3(v, 0, v), v, v, v, v});
    for (int step = 0; step < 3; ++step)
        bucket.SimulateParticles(0.1f);
    EXPECT_EQ(state->miLiveCount, bucket.GetParticleCount());
    EXPECT_EQ(state->GetRefCount(), 1 + bucket.GetParticleCount() + 1);
}

} // namespace

namespace
{

// Holds the thread's whole scratch area, so that every allocation of the step fails.
class ScopedScratchShortage
{
public:
    ScopedScratchShortage() : mpArea(ThreadTempLock()) {}
    ~ScopedScratchShortage()
    {
        if (mpArea != nullptr)
            ThreadTempUnlock();
    }
    bool Holds() const { return mpArea != nullptr; }

private:
    void* mpArea;
};

TEST(ParticleCollisionTest, WithoutScratchMemoryKillCountersGiveTheSameAnswers)
{
    struct Case
    {
        bool killInside;
        Vector3 position;
        bool alive;
    };
    const Case cases[] = {{true, Vector3(0, 0, 0), false},
                          {true, Vector3(2, 0, 0), true},
                          {false, Vector3(0, 0, 0), true},
                          {false, Vector3(0, 1.5f, 0), false}};
    for (const Case& c : cases)
    {
        ParticleAffectorGroup group;
        group.AddKillBox(At(Vector3()), Vector3(1, 1, 1), c.killInside);
        ScopedScratchShortage shortage;
        ASSERT_TRUE(shortage.Holds());
        EXPECT_EQ(StepOne(group, {c.position}).alive, c.alive) << c.killInside << " " << c.position.x;
    }
}

TEST(ParticleCollisionTest, WithoutScratchMemoryAnEmitterSpaceStepDropsTheAffectorsItCannotMove)
{
    Ptr<ParticleEmitterState> emitter = MakeStillState();
    emitter->mWorldMatrix = TurnedAt(Vector3(5, 0, 0)).mMatrix;
    ParticleAffectorGroup group;
    group.AddCollisionSphere(At(Vector3(5, -3, 0)), Vector3(1, 1, 1), 1.0f, 0.0f);
    group.AddKillPlane(At(Vector3(0, 10, 0), Vector3(0, -1, 0)));
    ParticleBucketImpl<0> bucket(nullptr, false);
    bucket.mpAffectorGroup = &group;
    bucket.mKey.mpLocalSpaceState = emitter;
    AddParticle(bucket, emitter.Get(), {Vector3(-2.5f, 0, 0)});
    AddParticle(bucket, emitter.Get(), {Vector3(10.5f, 0, 0)});
    {
        ScopedScratchShortage shortage;
        ASSERT_TRUE(shortage.Holds());
        bucket.SimulateParticles(0.1f);
    }
    ASSERT_EQ(bucket.GetParticleCount(), 2);
    EXPECT_EQ(bucket.mEntries[0].mPosition, Vector3(-2.5f, 0, 0));
    EXPECT_EQ(bucket.mEntries[1].mPosition, Vector3(10.5f, 0, 0));
}

} // namespace
