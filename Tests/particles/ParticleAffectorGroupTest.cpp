// Affector groups built from their members: which arrays each affector type feeds and with what,
// joining order, rebuilding only when marked, and handing the arrays to a step.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ParticleSimTestSupport.h"
#include "particles/ParticleAffectorGroup.h"
#include "particles/ParticleAffectorSettings.h"

namespace
{

ParticleAffectorSettings AffectorOfType(int32_t type, const Vector3& position = Vector3())
{
    ParticleAffectorSettings settings;
    settings.miType = type;
    settings.mPlacement.mPosition = position;
    settings.mPlacement.mMatrix.FromTranslation(position);
    return settings;
}

struct AffectorCounts
{
    int32_t attractors, killPlanes, collisionPlanes, boxes, spheres, ellipsoids, cylinders, counters;
    bool operator==(const AffectorCounts&) const = default;
};

AffectorCounts AffectorArrayCounts(const ParticleAffectorGroup& g)
{
    return {g.mAttractors.GetSize(),         g.mKillPlanes.GetSize(),       g.mCollisionPlanes.GetSize(),
            g.mCollisionBoxes.GetSize(),     g.mCollisionSpheres.GetSize(), g.mCollisionEllipsoids.GetSize(),
            g.mCollisionCylinders.GetSize(), g.mKillCounters.GetSize()};
}

TEST(ParticleAffectorGroupTest, EachTypeFeedsItsOwnArray)
{
    struct Case
    {
        const char* name;
        std::function<void(ParticleAffectorSettings&)> set;
        AffectorCounts counts;
    };
    const std::vector<Case> cases = {
        {"force", [](ParticleAffectorSettings& s) { s.miType = eParticleAffector_Force; }, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"attractor",
         [](ParticleAffectorSettings& s) { s.miType = eParticleAffector_Attractor; },
         {1, 0, 0, 0, 0, 0, 0, 0}},
        {"kill plane",
         [](ParticleAffectorSettings& s) { s.miType = eParticleAffector_KillPlane; },
         {0, 1, 0, 0, 0, 0, 0, 1}},
        {"kill box inside",
         [](ParticleAffectorSettings& s) {
             s.miType = eParticleAffector_KillBox;
             s.mbKillInside = true;
         },
         {0, 6, 0, 0, 0, 0, 0, 1}},
        {"kill box outside",
         [](ParticleAffectorSettings& s) {
             s.miType = eParticleAffector_KillBox;
             s.mbKillInside = false;
         },
         {0, 6, 0, 0, 0, 0, 0, 6}},
        {"collision plane",
         [](ParticleAffectorSettings& s) { s.miType = eParticleAffector_CollisionPlane; },
         {0, 0, 1, 0, 0, 0, 0, 0}},
        {"uniform sphere",
         [](ParticleAffectorSettings& s) { s.miType = eParticleAffector_CollisionSphere; },
         {0, 0, 0, 0, 1, 0, 0, 0}},
        {"stretched sphere",
         [](ParticleAffectorSettings& s) {
             s.miType = eParticleAffector_CollisionSphere;
             s.mColliderSize = Vector3(1, 1, 1.0001f);
         },
         {0, 0, 0, 0, 0, 1, 0, 0}},
        {"box",
         [](ParticleAffectorSettings& s) { s.miType = eParticleAffector_CollisionBox; },
         {0, 0, 0, 1, 0, 0, 0, 0}},
        {"cylinder",
         [](ParticleAffectorSettings& s) { s.miType = eParticleAffector_CollisionCylinder; },
         {0, 0, 0, 0, 0, 0, 1, 0}},
        {"disabled",
         [](ParticleAffectorSettings& s) {
             s.miType = eParticleAffector_KillPlane;
             s.mbEnabled = false;
         },
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"unknown type", [](ParticleAffectorSettings& s) { s.miType = 9; }, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"type 0", [](ParticleAffectorSettings& s) { s.miType = 0; }, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        ParticleAffectorSettings settings;
        c.set(settings);
        ParticleAffectorGroup group;
        group.AddMember(&settings);
        EXPECT_TRUE(group.Update()) << c.name;
        EXPECT_EQ(AffectorArrayCounts(group), c.counts) << c.name;
    }
}

TEST(ParticleAffectorGroupTest, ForceSumAddsEnabledForcesAlongTheirForwardAxes)
{
    ParticleAffectorSettings up = AffectorOfType(eParticleAffector_Force);
    up.mPlacement.mForward = Vector3(0, 1, 0);
    up.mForceStrength = 2.0f;
    ParticleAffectorSettings ahead = AffectorOfType(eParticleAffector_Force);
    ahead.mForceStrength = -0.5f;
    ParticleAffectorSettings off = AffectorOfType(eParticleAffector_Force);
    off.mForceStrength = 100.0f;
    off.mbEnabled = false;
    ParticleAffectorGroup group;
    for (const ParticleAffectorSettings* s : {&up, &ahead, &off})
        group.AddMember(s);
    group.Update();
    EXPECT_EQ(group.mForce, Vector3(0, 2, -0.5f));
}

TEST(ParticleAffectorGroupTest, AttractorFalloffIsTheInverseMaxDistanceAtLeastAMillionth)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float maxDistance;
        float falloff;
    } cases[] = {{10.0f, 0.1f}, {1e-6f, 1e6f}, {0.0f, 1e6f}, {-3.0f, 1e6f}, {1e-7f, 1e6f}, {nan, 1e6f}};
    for (const auto& c : cases)
    {
        ParticleAffectorSettings settings = AffectorOfType(eParticleAffector_Attractor, Vector3(1, 2, 3));
        settings.mAttractorMaxDistance = c.maxDistance;
        settings.mAttractorStrength = -2.0f;
        settings.mAttractorLifeDrain = 0.25f;
        ParticleAffectorGroup group;
        group.AddMember(&settings);
        group.Update();
        ASSERT_EQ(group.mAttractors.GetSize(), 1);
        EXPECT_FLOAT_EQ(group.mAttractors[0].mFalloff, c.falloff) << c.maxDistance;
        EXPECT_EQ(group.mAttractors[0].mPosition, Vector3(1, 2, 3));
        EXPECT_EQ(group.mAttractors[0].mStrength, -2.0f);
        EXPECT_EQ(group.mAttractors[0].mLifeDrain, 0.25f);
    }
}

TEST(ParticleAffectorGroupTest, PlanesFaceAgainstTheForwardAxisThroughThePosition)
{
    ParticleAffectorSettings kill = AffectorOfType(eParticleAffector_KillPlane, Vector3(0, 0, 2));
    ParticleAffectorSettings wall = AffectorOfType(eParticleAffector_CollisionPlane, Vector3(0, 3, 0));
    wall.mPlacement.mForward = Vector3(0, -1, 0);
    wall.mColliderBounce = -1.0f;
    wall.mColliderLifeDrain = 0.5f;
    ParticleAffectorGroup group;
    group.AddMember(&kill);
    group.AddMember(&wall);
    group.Update();
    ASSERT_EQ(group.mKillPlanes.GetSize(), 1);
    EXPECT_EQ(group.mKillPlanes[0].mNormal, Vector3(0, 0, -1));
    EXPECT_EQ(group.mKillPlanes[0].mDistance, 2.0f);
    EXPECT_EQ(group.mKillCounters[group.mKillPlanes[0].miKillCounter], 0u);
    ASSERT_EQ(group.mCollisionPlanes.GetSize(), 1);
    EXPECT_EQ(group.mCollisionPlanes[0].mNormal, Vector3(0, 1, 0));
    EXPECT_EQ(group.mCollisionPlanes[0].mDistance, -3.0f);
    EXPECT_EQ(group.mCollisionPlanes[0].mBounce, 0.0f) << "a negative bounce is stored as none";
    EXPECT_EQ(group.mCollisionPlanes[0].mLifeDrain, 0.5f);
}

// The face normal runs from the centre to the face: a flat box has two planes of zero normal
// through the centre, on whose positive side every position stands.
TEST(ParticleAffectorGroupTest, AKillBoxWithAZeroExtentGivesZeroNormalPlanes)
{
    ParticleAffectorSettings box = AffectorOfType(eParticleAffector_KillBox, Vector3(4, 0, 0));
    box.mKillExtents = Vector3(1, 0, 2);
    box.mbKillInside = false;
    ParticleAffectorGroup group;
    group.AddMember(&box);
    group.Update();
    ASSERT_EQ(group.mKillPlanes.GetSize(), 6);
    int32_t zero = 0;
    for (int32_t i = 0; i < 6; ++i)
    {
        const ParticleKillPlaneParams& plane = group.mKillPlanes[i];
        if (plane.mNormal == Vector3())
        {
            ++zero;
            EXPECT_EQ(plane.mDistance, 0.0f);
        }
        else
            EXPECT_FLOAT_EQ(plane.mNormal.LengthSquared(), 1.0f) << i;
        EXPECT_EQ(group.mKillCounters[plane.miKillCounter], 0u);
    }
    EXPECT_EQ(zero, 2);
    // The x faces stand at x = 3 and x = 5, facing out.
    EXPECT_EQ(group.mKillPlanes[0].mNormal, Vector3(1, 0, 0));
    EXPECT_EQ(group.mKillPlanes[0].mDistance, -5.0f);
    EXPECT_EQ(group.mKillPlanes[1].mNormal, Vector3(-1, 0, 0));
    EXPECT_EQ(group.mKillPlanes[1].mDistance, 3.0f);
}

// Stepped: every position stands on a zero-normal plane, so a flat box that kills outside kills
// everything, and one that kills inside kills whatever lies within its other four faces.
TEST(ParticleAffectorGroupTest, AFlatKillBoxKillsByItsOtherFacesAlone)
{
    const struct
    {
        bool killInside;
        Vector3 position;
        bool dies;
    } cases[] = {
        {false, Vector3(0.5f, 0.0f, 0.5f), true},  {false, Vector3(0.5f, 3.0f, 0.5f), true},
        {false, Vector3(9.0f, 9.0f, 9.0f), true},  {true, Vector3(0.5f, 3.0f, 0.5f), true},
        {true, Vector3(0.5f, -3.0f, -0.5f), true}, {true, Vector3(2.0f, 0.0f, 0.0f), false},
    };
    for (const auto& c : cases)
    {
        ParticleAffectorSettings box = AffectorOfType(eParticleAffector_KillBox);
        box.mKillExtents = Vector3(1, 0, 1);
        box.mbKillInside = c.killInside;
        ParticleAffectorGroup group;
        group.AddMember(&box);
        group.Update();
        Ptr<ParticleEmitterState> state = particletest::MakeStillState();
        ParticleBucketImpl<0> bucket(nullptr, false);
        bucket.mpAffectorGroup = &group;
        particletest::ParticleSpec spec;
        spec.position = c.position;
        particletest::AddParticle(bucket, state.Get(), spec);
        bucket.SimulateParticles(0.1f);
        EXPECT_EQ(bucket.GetParticleCount(), c.dies ? 0 : 1) << c.killInside << " " << c.position.y;
        bucket.RemoveAllParticles();
    }
}

TEST(ParticleAffectorGroupTest, KillInsideBoxFacesPointInAndShareOneCounterOfFive)
{
    ParticleAffectorSettings box = AffectorOfType(eParticleAffector_KillBox);
    box.mKillExtents = Vector3(1, 2, 3);
    ParticleAffectorGroup group;
    group.AddMember(&box);
    group.Update();
    ASSERT_EQ(group.mKillCounters.GetSize(), 1);
    EXPECT_EQ(group.mKillCounters[0], 5u);
    for (int32_t i = 0; i < 6; ++i)
    {
        const ParticleKillPlaneParams& plane = group.mKillPlanes[i];
        EXPECT_EQ(plane.miKillCounter, 0u);
        // The centre lies on the inner (positive) side of every face.
        EXPECT_GT(plane.mDistance, 0.0f) << i;
    }
}

TEST(ParticleAffectorGroupTest, CollidersTakeThePlacementAndTheColliderKeys)
{
    ParticleAffectorSettings box = AffectorOfType(eParticleAffector_CollisionBox, Vector3(5, 6, 7));
    box.mPlacement.mMatrix.RotationZ(1.0f);
    box.mPlacement.mMatrix.m[3][0] = 5.0f;
    box.mColliderSize = Vector3(-1, 2, 3);
    box.mColliderBounce = std::numeric_limits<float>::quiet_NaN();
    box.mColliderLifeDrain = 2.0f;
    ParticleAffectorGroup group;
    group.AddMember(&box);
    group.Update();
    ASSERT_EQ(group.mCollisionBoxes.GetSize(), 1);
    const ParticleColliderParams& record = group.mCollisionBoxes[0];
    EXPECT_EQ(record.mMatrix, box.mPlacement.mMatrix);
    EXPECT_EQ(record.mCenter, Vector3(5, 6, 7));
    EXPECT_EQ(record.mSize, Vector3(-1, 2, 3)) << "sizes are not clamped";
    EXPECT_EQ(record.mBounce, 0.0f) << "NaN bounce is stored as none";
    EXPECT_EQ(record.mLifeDrain, 2.0f);
}

TEST(ParticleAffectorGroupTest, RecordsFollowJoiningOrderAndRebuildOnlyWhenMarked)
{
    ParticleAffectorSettings a = AffectorOfType(eParticleAffector_Attractor, Vector3(1, 0, 0));
    ParticleAffectorSettings b = AffectorOfType(eParticleAffector_Attractor, Vector3(2, 0, 0));
    ParticleAffectorGroup group;
    group.AddMember(&b);
    group.AddMember(&a);
    group.AddMember(&b); // a second join changes nothing
    EXPECT_TRUE(group.IsDirty());
    EXPECT_TRUE(group.Update());
    ASSERT_EQ(group.mAttractors.GetSize(), 2);
    EXPECT_EQ(group.mAttractors[0].mPosition.x, 2.0f);
    EXPECT_EQ(group.mAttractors[1].mPosition.x, 1.0f);

    // Unmarked, a changed member is not read again.
    a.mPlacement.mPosition = Vector3(9, 0, 0);
    EXPECT_FALSE(group.Update());
    EXPECT_EQ(group.mAttractors[1].mPosition.x, 1.0f);
    group.MarkDirty();
    EXPECT_TRUE(group.Update());
    EXPECT_EQ(group.mAttractors[1].mPosition.x, 9.0f);

    EXPECT_TRUE(group.RemoveMember(&b));
    EXPECT_FALSE(group.RemoveMember(&b));
    EXPECT_TRUE(group.Update());
    ASSERT_EQ(group.mAttractors.GetSize(), 1);
    EXPECT_EQ(group.mAttractors[0].mPosition.x, 9.0f);
}

// A rebuild empties every array first: a member that changed type leaves its old array.
TEST(ParticleAffectorGroupTest, ARebuildStartsFromNothing)
{
    ParticleAffectorSettings s = AffectorOfType(eParticleAffector_KillBox);
    ParticleAffectorSettings push = AffectorOfType(eParticleAffector_Force);
    ParticleAffectorGroup group;
    group.AddMember(&s);
    group.AddMember(&push);
    group.Update();
    EXPECT_EQ(group.mForce, Vector3(0, 0, 1));
    s.miType = eParticleAffector_CollisionCylinder;
    group.MarkDirty();
    group.Update();
    EXPECT_EQ(AffectorArrayCounts(group), (AffectorCounts{0, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(group.mForce, Vector3(0, 0, 1)) << "the force sum is rebuilt, not added to";
}

TEST(ParticleAffectorGroupTest, SimulationParamsHandOutFilledArraysInPlaceAndLeaveEmptyOnes)
{
    ParticleAffectorSettings sphere = AffectorOfType(eParticleAffector_CollisionSphere);
    ParticleAffectorSettings plane = AffectorOfType(eParticleAffector_KillPlane);
    ParticleAffectorGroup group;
    group.AddMember(&sphere);
    group.AddMember(&plane);
    group.Update();
    ParticleAffectorArrays arrays;
    const ParticleAttractorParams sentinel;
    arrays.mpAttractors = &sentinel;
    arrays.miAttractorCount = 7;
    group.GetSimulationParams(arrays);
    EXPECT_EQ(arrays.mpCollisionSpheres, group.mCollisionSpheres.mpStorage);
    EXPECT_EQ(arrays.miCollisionSphereCount, 1);
    EXPECT_EQ(arrays.mpKillPlanes, group.mKillPlanes.mpStorage);
    EXPECT_EQ(arrays.miKillCounterCount, 1);
    EXPECT_EQ(arrays.mpAttractors, &sentinel) << "an empty array leaves the caller's pair";
    EXPECT_EQ(arrays.miAttractorCount, 7);
    EXPECT_EQ(arrays.miCollisionBoxCount, 0);
}

} // namespace
