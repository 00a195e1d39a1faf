// Light groups: membership and its notices, the summary of the lights' kinds, the mesh roles and
// the need for shadows, shadow layers, and what a group's end does to its instances.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/object/WeakPtr.h"
#include "render/QXGFXResource.h"
#include "scene/Scene.h"
#include "scene/light/LightGroup.h"
#include "scene/light/LightGroupInstance.h"
#include "scene/light/ShadowLayer.h"
#include "scene/render/SceneRenderRecords.h"
#include "support/SceneTestMesh.h"

namespace
{
std::unique_ptr<LightInstance> MakeLight(int32_t type, bool bTurnedOn = true)
{
    auto light = std::make_unique<LightInstance>();
    light->mLightType.mLightType = type;
    light->mbTurnedOn = bTurnedOn;
    return light;
}

std::vector<LightInstance*> Members(const LightGroup& group)
{
    std::vector<LightInstance*> lights;
    for (const Ptr<LightInstance>& light : group.mLights)
        lights.push_back(light.Get());
    return lights;
}

TEST(LightGroupTest, JoiningAndLeavingStaleTheSummaryAndTellEveryInstance)
{
    Scene scene;
    LightGroup* group = scene.FindLightGroup(Symbol("hall"), true);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->mFlags, 0u);
    EXPECT_EQ(group->mShadowLayerIndex, 0);
    LightGroupInstance first, second;
    first.SetLightGroup(group);
    second.SetLightGroup(group);
    EXPECT_EQ(group->GetInstances().GetCount(), 2);
    auto a = MakeLight(LightType::ePointLight);
    auto b = MakeLight(LightType::eDirectional);

    const auto settle = [&] {
        first.mbDirty = second.mbDirty = false;
        scene.mbShadowLayersDirty = false;
        group->UpdateFlags();
    };
    settle();
    group->AddLight(a.get());
    group->AddLight(b.get());
    group->AddLight(a.get()); // a light may join twice
    EXPECT_EQ(Members(*group), (std::vector<LightInstance*>{a.get(), b.get(), a.get()}));
    EXPECT_TRUE(group->mFlags & LightGroup::kFlagStale);
    EXPECT_TRUE(scene.mbShadowLayersDirty);
    EXPECT_TRUE(first.mbDirty && second.mbDirty);
    EXPECT_TRUE(group->ContainsLight(b.get()));

    // Leaving takes every element holding the light.
    settle();
    group->RemoveLight(a.get());
    EXPECT_EQ(Members(*group), std::vector<LightInstance*>{b.get()});
    EXPECT_TRUE(group->mFlags & LightGroup::kFlagStale);
    EXPECT_TRUE(scene.mbShadowLayersDirty);
    EXPECT_TRUE(first.mbDirty && second.mbDirty);

    // A light that is not a member changes nothing.
    settle();
    group->RemoveLight(a.get());
    EXPECT_FALSE(group->mFlags & LightGroup::kFlagStale);
    EXPECT_FALSE(scene.mbShadowLayersDirty);
    EXPECT_FALSE(first.mbDirty || second.mbDirty);

    // A change notice below level 3 reaches the instances but leaves the summary alone.
    group->OnLightChanged(2, b.get());
    EXPECT_FALSE(group->mFlags & LightGroup::kFlagStale);
    EXPECT_FALSE(scene.mbShadowLayersDirty);
    EXPECT_TRUE(first.mbDirty && second.mbDirty);
    settle();
    group->OnLightChanged(3, b.get());
    EXPECT_TRUE(group->mFlags & LightGroup::kFlagStale);
    EXPECT_TRUE(scene.mbShadowLayersDirty);
    settle();
    group->InvalidateInstances();
    EXPECT_TRUE(first.mbDirty && second.mbDirty);

    first.Detach();
    EXPECT_EQ(group->GetInstances().GetCount(), 1);
    EXPECT_EQ(first.mpLightGroup, nullptr);
}

TEST(LightGroupTest, TheSummaryNamesTheKindsOfItsLights)
{
    struct Case
    {
        int32_t type;
        bool bTurnedOn;
        uint32_t flags;
    };
    const Case cases[] = {
        {LightType::eDirectional, true, 0x4},
        {LightType::ePointLight, true, 0x2},
        {LightType::ePointLight, false, 0x2}, // on or off, it is a point light of the group
        {LightType::eLocalAmbientLight, true, 0x8},
        {LightType::eDirectionalShadows, true, 0x30},
        {LightType::eDirectionalShadows, false, 0x10},
        {LightType::ePointShadows, true, 0x30},
        {LightType::eGoboShadows, true, 0x30},
        {LightType::eGoboColor, false, 0x10},
        {LightType::ePointLightSimple, true, 0x2},
        {LightType::eLocalAmbientFalloff, true, 0x2},
        {LightType::eDirectionalSceneShadows, true, 0x30},
        {LightType::eLightmapSpecular, true, 0x2},
        {11, true, 0x0},
        {-1, true, 0x0},
    };
    for (const Case& c : cases)
    {
        Scene scene;
        LightGroup* group = scene.FindLightGroup(Symbol("kinds"), true);
        auto light = MakeLight(c.type, c.bTurnedOn);
        group->AddLight(light.get());
        group->UpdateFlags();
        EXPECT_EQ(group->mFlags, c.flags) << c.type << " " << c.bTurnedOn;
        EXPECT_EQ(group->HasPointLights(), (c.flags & 0x2) != 0) << c.type;
        EXPECT_EQ(group->HasShadowLights(), (c.flags & 0x10) != 0) << c.type;
        EXPECT_EQ(group->HasActiveShadowLights(), (c.flags & 0x20) != 0) << c.type;
    }

    // The summary is rebuilt from zero: a light turned off since stops counting as active, but
    // only once the group heard of it at level 3.
    Scene scene;
    LightGroup* group = scene.FindLightGroup(Symbol("kinds"), true);
    auto caster = MakeLight(LightType::ePointShadows);
    auto point = MakeLight(LightType::ePointLight);
    group->AddLight(caster.get());
    group->AddLight(point.get());
    EXPECT_EQ((group->UpdateFlags(), group->mFlags), 0x32u);
    caster->mbTurnedOn = false;
    EXPECT_TRUE(group->HasActiveShadowLights());
    group->OnLightChanged(3, caster.get());
    EXPECT_FALSE(group->HasActiveShadowLights());
    EXPECT_EQ(group->mFlags, 0x12u);
}

TEST(LightGroupTest, ShadowsAreNeededForAnActiveCasterAndSomeoneToReceiveThem)
{
    struct Case
    {
        const char* name;
        bool bCasterOn;
        bool bReceiver;
        bool bLitMeshReceives;
        bool bNeeds;
    };
    const Case cases[] = {
        {"receiver", true, true, false, true},
        {"lit mesh receiving", true, false, true, true},
        {"lit mesh not receiving", true, false, false, false},
        {"caster off", false, true, true, false},
    };
    for (const Case& c : cases)
    {
        Scene scene;
        LightGroup* group = scene.FindLightGroup(Symbol("shadows"), true);
        auto caster = MakeLight(LightType::eDirectionalSceneShadows, c.bCasterOn);
        group->AddLight(caster.get());
        RenderObject_Mesh lit, receiver, castingMesh;
        lit.mbReceiveShadows = c.bLitMeshReceives;
        group->AddMesh(LightGroup::eMeshRole_Lit, &lit);
        group->AddMesh(LightGroup::eMeshRole_ShadowCaster, &castingMesh);
        if (c.bReceiver)
            group->AddMesh(LightGroup::eMeshRole_ShadowReceiver, &receiver);
        EXPECT_EQ(group->NeedsShadows(), c.bNeeds) << c.name;
        group->RemoveMesh(LightGroup::eMeshRole_Lit, &lit);
        group->RemoveMesh(LightGroup::eMeshRole_ShadowReceiver, &receiver);
        EXPECT_FALSE(group->NeedsShadows()) << c.name;
    }

    // A mesh is held once per role; a role outside the three changes nothing; each change marks
    // the scene's lights dirty.
    Scene scene;
    LightGroup* group = scene.FindLightGroup(Symbol("roles"), true);
    RenderObject_Mesh mesh;
    scene.mbShadowLayersDirty = false;
    group->AddMesh(LightGroup::eMeshRole_Lit, &mesh);
    EXPECT_TRUE(scene.mbShadowLayersDirty);
    group->AddMesh(LightGroup::eMeshRole_Lit, &mesh);
    group->AddMesh(3, &mesh);
    group->AddMesh(-1, &mesh);
    EXPECT_EQ(group->mMeshes[0].size(), 1u);
    EXPECT_TRUE(group->mMeshes[1].empty() && group->mMeshes[2].empty());
    scene.mbShadowLayersDirty = false;
    group->RemoveMesh(LightGroup::eMeshRole_Lit, &mesh);
    EXPECT_TRUE(scene.mbShadowLayersDirty);
    EXPECT_TRUE(group->mMeshes[0].empty());
}

TEST(LightGroupTest, AShadowLayerMatchesExactlyTheGroupsCasters)
{
    Scene scene;
    auto casterA = MakeLight(LightType::eDirectionalShadows);
    auto casterB = MakeLight(LightType::ePointShadows);
    auto off = MakeLight(LightType::ePointShadows, false);
    auto point = MakeLight(LightType::ePointLight);
    LightGroup* group = scene.FindLightGroup(Symbol("layered"), true);
    for (LightInstance* light : {casterA.get(), point.get(), off.get(), casterB.get()})
        group->AddLight(light);

    ShadowLayer layer;
    EXPECT_FALSE(layer.MatchesGroup(*group));
    layer.AddGroupLights(*group);
    EXPECT_EQ(layer.mLights.size(), 2u); // the turned-off caster and the point light stay out
    EXPECT_TRUE(layer.MatchesGroup(*group));

    // A layer with one more light, or one fewer, does not match.
    ShadowLayer wider = layer;
    wider.mLights.insert(Ptr<LightInstance>(point.get()));
    EXPECT_FALSE(wider.MatchesGroup(*group));
    ShadowLayer narrower = layer;
    narrower.RemoveLight(casterB.get());
    EXPECT_FALSE(narrower.MatchesGroup(*group));
    narrower.RemoveLight(casterB.get()); // not there any more: nothing
    EXPECT_EQ(narrower.mLights.size(), 1u);

    // A caster listed twice counts twice against the layer's size.
    group->AddLight(casterA.get());
    EXPECT_FALSE(layer.MatchesGroup(*group));
}

TEST(LightGroupTest, AGroupsEndResetsItsInstancesAndClearsItsWeakPointers)
{
    Scene scene;
    LightGroup* group = scene.FindLightGroup(Symbol("doomed"), true);
    auto light = MakeLight(LightType::ePointLight);
    group->AddLight(light.get());
    LightGroupInstance instance;
    instance.SetLightGroup(group);
    instance.UpdateLighting(group, Transform(), 1.0f, false);
    ASSERT_EQ(instance.mKeyLights[0].mpLight, light.get());
    instance.mbDirty = false;
    WeakPtr<LightGroup> weak(group);
    ASSERT_EQ(weak.Get(), group);

    scene.DeleteLightGroups();
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_EQ(instance.mpLightGroup, nullptr);
    EXPECT_EQ(instance.mKeyLights[0].mpLight, nullptr);
    EXPECT_TRUE(instance.mbDirty);
    EXPECT_EQ(scene.FindLightGroup(Symbol("doomed"), false), nullptr);
}
} // namespace
