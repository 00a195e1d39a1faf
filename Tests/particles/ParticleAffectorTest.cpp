// The affector object without an agent: its setters and what they count as a change, its groups
// in the scene's registry, the registry's lifetime against the manager, and the manager's frame
// rebuilding the groups its buckets use.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "ParticleTestSupport.h"
#include "particles/ParticleAffector.h"
#include "particles/ParticleAffectorRegistry.h"
#include "particles/ParticleBucket.h"
#include "particles/ParticleManager.h"

using particletest::kDirect3DLikeDevice;
using particletest::ScopedDeviceTraits;

namespace
{

Set<Symbol> AffectorGroups(std::initializer_list<const char*> names)
{
    Set<Symbol> out;
    for (const char* name : names)
        out.insert(Symbol(name));
    return out;
}

// Settles the affector: its first update reports the set-up as a change.
void Settle(ParticleAffector& affector)
{
    affector.Update();
    ASSERT_FALSE(affector.IsChanged());
}

TEST(ParticleAffectorTest, SettersCountOnlyRealChanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::function<void(ParticleAffector&)> set;
        bool changed;
    };
    const std::vector<Case> cases = {
        {"same enable", [](ParticleAffector& a) { a.SetEnabled(true); }, false},
        {"disable", [](ParticleAffector& a) { a.SetEnabled(false); }, true},
        {"same type", [](ParticleAffector& a) { a.SetType(eParticleAffector_Attractor); }, false},
        {"other type", [](ParticleAffector& a) { a.SetType(eParticleAffector_KillBox); }, true},
        {"same strength", [](ParticleAffector& a) { a.SetForceStrength(1.0f); }, false},
        {"other strength", [](ParticleAffector& a) { a.SetForceStrength(1.5f); }, true},
        {"NaN strength", [nan](ParticleAffector& a) { a.SetAttractorStrength(nan); }, true},
        {"negative drain as the held 0", [](ParticleAffector& a) { a.SetAttractorLifeDrain(-2.0f); }, false},
        {"negative collider drain as 0", [](ParticleAffector& a) { a.SetColliderLifeDrain(-0.5f); }, false},
        {"max distance", [](ParticleAffector& a) { a.SetAttractorMaxDistance(0.0f); }, true},
        {"extents nudged below 1e-8", [](ParticleAffector& a) { a.SetKillExtents(Vector3(0.5f, 0.5f, 0.50005f)); },
         false},
        {"extents moved", [](ParticleAffector& a) { a.SetKillExtents(Vector3(0.5f, 0.5f, 0.6f)); }, true},
        {"size nudged", [](ParticleAffector& a) { a.SetColliderSize(Vector3(1.00005f, 1, 1)); }, false},
        {"size moved", [](ParticleAffector& a) { a.SetColliderSize(Vector3(2, 1, 1)); }, true},
        {"same kill inside", [](ParticleAffector& a) { a.SetKillInside(true); }, false},
        {"kill outside", [](ParticleAffector& a) { a.SetKillInside(false); }, true},
        {"bounce", [](ParticleAffector& a) { a.SetColliderBounce(-1.0f); }, true},
        {"same groups", [](ParticleAffector& a) { a.SetGroups(Set<Symbol>()); }, false},
        {"groups", [](ParticleAffector& a) { a.SetGroups(AffectorGroups({"fx"})); }, true},
        {"same placement", [](ParticleAffector& a) { a.SetPlacement(ParticleAffectorPlacement()); }, false},
    };
    for (const Case& c : cases)
    {
        ParticleAffector affector;
        Settle(affector);
        c.set(affector);
        EXPECT_EQ(affector.IsChanged(), c.changed) << c.name;
    }
}

TEST(ParticleAffectorTest, NegativeDrainsAreHeldAsZero)
{
    ParticleAffector affector;
    affector.SetAttractorLifeDrain(0.75f);
    affector.SetColliderLifeDrain(0.25f);
    affector.SetAttractorLifeDrain(-1.0f);
    affector.SetColliderLifeDrain(-1.0f);
    EXPECT_EQ(affector.GetSettings().mAttractorLifeDrain, 0.0f);
    EXPECT_EQ(affector.GetSettings().mColliderLifeDrain, 0.0f);
}

TEST(ParticleAffectorTest, GroupsAreLeftAndJoinedAsTheSetChanges)
{
    ParticleAffectorRegistry registry;
    ParticleAffector affector;
    affector.SetGroups(AffectorGroups({"a", "b"}));
    affector.SetRegistry(&registry);
    ParticleAffectorGroup* a = registry.FindGroup(Symbol("a"));
    ParticleAffectorGroup* b = registry.FindGroup(Symbol("b"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->mMembers.size(), 1u);
    EXPECT_EQ(registry.GetAffectors(), (std::vector<ParticleAffector*>{&affector}));

    affector.SetGroups(AffectorGroups({"b", "c"}));
    EXPECT_TRUE(a->mMembers.empty());
    EXPECT_EQ(b->mMembers.size(), 1u) << "staying in a group does not join it twice";
    ParticleAffectorGroup* c = registry.FindGroup(Symbol("c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mMembers.size(), 1u);
    EXPECT_EQ(registry.GetGroupCount(), 3u) << "groups outlive their members";

    affector.SetRegistry(nullptr);
    EXPECT_TRUE(b->mMembers.empty());
    EXPECT_TRUE(c->mMembers.empty());
    EXPECT_TRUE(registry.GetAffectors().empty());
}

TEST(ParticleAffectorTest, AChangeMarksEveryGroupOfTheAffectorAtItsUpdate)
{
    ParticleAffectorRegistry registry;
    ParticleAffector affector;
    affector.SetRegistry(&registry);
    affector.SetGroups(AffectorGroups({"a", "b"}));
    registry.UpdateAffectors();
    ParticleAffectorGroup* a = registry.FindGroup(Symbol("a"));
    ParticleAffectorGroup* b = registry.FindGroup(Symbol("b"));
    ParticleAffectorGroup* other = registry.GetGroup(Symbol("other"));
    EXPECT_FALSE(a->IsDirty());
    EXPECT_EQ(a->mAttractors.GetSize(), 1);

    ParticleAffectorPlacement moved;
    moved.mPosition = Vector3(3, 0, 0);
    affector.SetPlacement(moved);
    EXPECT_FALSE(a->IsDirty()) << "marked at the update, not by the setter";
    affector.Update();
    EXPECT_TRUE(a->IsDirty());
    EXPECT_TRUE(b->IsDirty());
    EXPECT_FALSE(other->IsDirty());
    registry.UpdateAffectors();
    EXPECT_EQ(a->mAttractors[0].mPosition, Vector3(3, 0, 0));
    EXPECT_EQ(b->mAttractors[0].mPosition, Vector3(3, 0, 0));
}

TEST(ParticleAffectorTest, TheManagersFrameRebuildsTheGroupItsBucketsUse)
{
    ScopedDeviceTraits device(kDirect3DLikeDevice);
    ParticleManager manager(nullptr);
    ParticleBucketKey key;
    key.mParticleGroup = Symbol("sparks");
    ParticleBucket* bucket = manager.GetBucket(key);
    ASSERT_NE(bucket, nullptr);
    ASSERT_EQ(bucket->mpAffectorGroup, GetParticleAffectorGroup(manager, Symbol("sparks")));
    ASSERT_NE(bucket->mpAffectorGroup, nullptr);

    ParticleAffector affector;
    affector.SetRegistry(GetParticleAffectorRegistry(&manager));
    affector.SetType(eParticleAffector_KillPlane);
    affector.SetGroups(AffectorGroups({"sparks"}));
    ParticleAffectorPlacement placement;
    placement.mPosition = Vector3(0, -2, 0);
    placement.mForward = Vector3(0, 1, 0);
    affector.SetPlacement(placement);
    EXPECT_EQ(bucket->mpAffectorGroup->mKillPlanes.GetSize(), 0);
    manager.Update(0.0f);
    ASSERT_EQ(bucket->mpAffectorGroup->mKillPlanes.GetSize(), 1);
    EXPECT_EQ(bucket->mpAffectorGroup->mKillPlanes[0].mNormal, Vector3(0, -1, 0));
    EXPECT_EQ(bucket->mpAffectorGroup->mKillPlanes[0].mDistance, -2.0f);

    affector.SetEnabled(false);
    manager.Update(0.0f);
    EXPECT_EQ(bucket->mpAffectorGroup->mKillPlanes.GetSize(), 0);
    affector.SetRegistry(nullptr);
}

// The manager may go first (a scene closing): its affectors then belong to nothing and can still
// be destroyed or changed safely.
TEST(ParticleAffectorTest, AnAffectorOutlivingItsManagerForgetsTheRegistry)
{
    auto affector = std::make_unique<ParticleAffector>();
    {
        ParticleManager manager(nullptr);
        affector->SetRegistry(GetParticleAffectorRegistry(&manager));
        affector->SetGroups(AffectorGroups({"fx"}));
        ASSERT_NE(FindParticleAffectorRegistry(&manager), nullptr);
    }
    affector->SetGroups(AffectorGroups({"other"}));
    affector->Update();
    EXPECT_EQ(affector->GetGroups(), AffectorGroups({"other"}));
    affector.reset();
}

TEST(ParticleAffectorTest, ARegistryIsMadeOncePerManagerAndGoesWithIt)
{
    auto manager = std::make_unique<ParticleManager>(nullptr);
    const ParticleManager* address = manager.get();
    EXPECT_EQ(FindParticleAffectorRegistry(address), nullptr);
    EXPECT_EQ(GetParticleAffectorRegistry(nullptr), nullptr);
    ParticleAffectorRegistry* registry = GetParticleAffectorRegistry(manager.get());
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(GetParticleAffectorRegistry(manager.get()), registry);
    ParticleAffectorGroup* group = GetParticleAffectorGroup(*manager, Symbol("g"));
    EXPECT_EQ(GetParticleAffectorGroup(*manager, Symbol("g")), group);
    EXPECT_NE(GetParticleAffectorGroup(*manager, Symbol("h")), group);
    manager.reset();
    EXPECT_EQ(FindParticleAffectorRegistry(address), nullptr);
}

} // namespace
