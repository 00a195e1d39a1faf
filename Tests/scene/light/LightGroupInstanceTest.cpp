// The lighting update of light group instances: the candidates a group gathers for an object,
// the key lights and the fourth slot's strength, the spherical-harmonic lists, the special lights,
// the notices of changed lights, and the copy and move rules of the records.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "../SceneTestSupport.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "meta/MetaClassDescription.h"
#include "properties/GlobalPrefs.h"
#include "properties/GlobalPrefsObject.h"
#include "render/QXGFXResource.h"
#include "scene/Scene.h"
#include "scene/light/LightGroup.h"
#include "scene/light/LightGroupInstance.h"

namespace
{
class LightGroupInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override { mGroup = mScene.FindLightGroup(Symbol("lit"), true); }

    // A light of the group at the position (no agent: its cached transform is its place).
    LightInstance* Add(int32_t type, const Vector3& position, float minDistance = 0.01f, float maxDistance = 2.0f)
    {
        mLights.push_back(std::make_unique<LightInstance>());
        LightInstance* light = mLights.back().get();
        light->mLightType.mLightType = type;
        light->mCachedTransform.mTrans = position;
        light->mbTransformDirty = false;
        light->mMinDistance = minDistance;
        light->mMaxDistance = maxDistance;
        mGroup->AddLight(light);
        return light;
    }

    // The update of an object of the radius at the origin.
    void Update(float radius, bool bLegacy)
    {
        mInstance.mBoundingSphereRadius = radius;
        mInstance.UpdateLighting(mGroup, Transform(), 1.0f, bLegacy);
    }

    std::vector<LightInstance*> KeyLights() const
    {
        std::vector<LightInstance*> lights;
        for (const LightGroupInstance::KeyLightSlot& slot : mInstance.mKeyLights)
            if (slot.mpLight)
                lights.push_back(slot.mpLight);
        return lights;
    }
    static std::vector<LightInstance*> Lights(const DCArray<LightGroupInstance::SHLightEntry>& list)
    {
        std::vector<LightInstance*> lights;
        for (int32_t i = 0; i < list.GetSize(); ++i)
            lights.push_back(list[i].mpLight);
        return lights;
    }

    Scene mScene;
    std::vector<std::unique_ptr<LightInstance>> mLights;
    LightGroup* mGroup = nullptr;
    LightGroupInstance mInstance;
};

// The falloff and weight of the group's rating with legacy limits off, written out.
float Falloff(float x, float m, float M)
{
    const float range = std::max(M - m, 0.01f);
    const float v = 1.0f - std::max(x - m, 0.0f) / range;
    return v > 0.0f ? v * v : 0.0f;
}

float Weight(const LightInstance& light, float d, float R)
{
    const float h =
        (0.3f * light.mColor.r + 0.59f * light.mColor.g + 0.11f * light.mColor.b) * light.mIntensity * light.mDimmer;
    const float b =
        (light.mWrapAround >= 0.0f ? h + light.mWrapAround : h * 0.01f) + (light.mSpecularIntensity + 1.0f) * 0.5f;
    return (Falloff(d - R / 2, light.mMinDistance, light.mMaxDistance) +
            Falloff(d + R / 2, light.mMinDistance, light.mMaxDistance)) /
           2 * b;
}

TEST_F(LightGroupInstanceTest, LegacyLimitsKeepTheFirstThreeLightsThatHoldTheCentre)
{
    std::vector<LightInstance*> points;
    for (int i = 0; i < 6; ++i)
        points.push_back(Add(LightType::ePointLight, Vector3(0.1f * i, 0, 0), 5.0f, 10.0f));
    Add(LightType::ePointLightSimple, Vector3(0, 0, 0), 5.0f, 10.0f);
    Update(1.0f, true);
    // Weights count down the list (7, 6, 5 of seven lights): the first in list order stays first.
    const std::vector<LightInstance*> keys = KeyLights();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], points[0]);
    EXPECT_TRUE(std::is_permutation(keys.begin(), keys.end(), points.begin()));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mInstance.mKeyLights[i].mStrength, 1.0f) << i;
    // The other three left with the trim, and no extra light survives legacy limits.
    EXPECT_EQ(mInstance.mSHLights.GetSize(), 0);
}

Handle<PropertySet> LightLimitTestPrefs()
{
    return GetOrCreateCachePropertySet(Symbol("light_group_instance_test_prefs.prop"));
}

// The update without the limits given reads "Legacy Light Limits" (on by default): four lights
// holding the centre give three key lights under the limits and four without.
TEST_F(LightGroupInstanceTest, TheLegacyLimitsFollowThePreference)
{
    for (int i = 0; i < 4; ++i)
        Add(LightType::ePointLight, Vector3(0, 0, 0.1f * static_cast<float>(i)), 5.0f, 10.0f);
    mInstance.mBoundingSphereRadius = 1.0f;
    PropertySet* prefs = LightLimitTestPrefs().GetObject();
    ASSERT_NE(prefs, nullptr);
    SetGlobalPrefsGetter(&LightLimitTestPrefs);
    GlobalPrefsObjectBase::ReadAll();
    mInstance.UpdateLighting(mGroup, Transform(), 1.0f);
    EXPECT_EQ(KeyLights().size(), 3u);
    prefs->SetKeyValue(Symbol("Legacy Light Limits"), false);
    PropertySet::ProcessModifiedSets();
    mInstance.UpdateLighting(mGroup, Transform(), 1.0f);
    EXPECT_EQ(KeyLights().size(), 4u);
    prefs->SetKeyValue(Symbol("Legacy Light Limits"), true);
    PropertySet::ProcessModifiedSets();
    mInstance.UpdateLighting(mGroup, Transform(), 1.0f);
    EXPECT_EQ(KeyLights().size(), 3u);
    GlobalPrefsObjectBase::ReleaseAll(true);
    SetGlobalPrefsGetter(nullptr);
}

TEST_F(LightGroupInstanceTest, LegacyTiesAtTheEndLeaveTogether)
{
    LightInstance* inside = Add(LightType::ePointLight, Vector3(0, 0, 0), 1.0f, 3.0f);
    for (int i = 0; i < 3; ++i)
        Add(LightType::ePointLight, Vector3(i == 0 ? 3.5f : 0, i == 1 ? 3.5f : 0, i == 2 ? 3.5f : 0), 1.0f, 3.0f);
    Update(1.0f, true);
    EXPECT_EQ(KeyLights(), std::vector<LightInstance*>{inside});
    EXPECT_EQ(mInstance.mSHLights.GetSize(), 0);
}

TEST_F(LightGroupInstanceTest, TheFourthKeyLightFadesByItsLeadOverTheFifth)
{
    std::vector<LightInstance*> points;
    for (int i = 0; i < 5; ++i)
        points.push_back(Add(LightType::ePointLight, Vector3(0, 0, 0.5f + 0.5f * i), 0.1f, 4.0f));
    const float R = 0.5f;
    Update(R, false);
    ASSERT_EQ(KeyLights().size(), 4u);
    EXPECT_EQ(mInstance.mKeyLights[0].mpLight, points[0]);
    EXPECT_EQ(Lights(mInstance.mSHLights), std::vector<LightInstance*>{points[4]});
    float w[5];
    for (int i = 0; i < 5; ++i)
        w[i] = Weight(*points[i], 0.5f + 0.5f * i, R);
    ASSERT_GT(w[2], w[3]);
    ASSERT_GT(w[3], w[4]);
    const LightGroupInstance::KeyLightSlot* fourth = nullptr;
    for (const LightGroupInstance::KeyLightSlot& slot : mInstance.mKeyLights)
        if (slot.mpLight == points[3])
            fourth = &slot;
    ASSERT_NE(fourth, nullptr);
    EXPECT_FLOAT_EQ(fourth->mStrength, (w[3] - w[4]) / (w[2] - w[4]));
    for (const LightGroupInstance::KeyLightSlot& slot : mInstance.mKeyLights)
    {
        if (slot.mpLight != points[3])
        {
            EXPECT_EQ(slot.mStrength, 1.0f);
        }
    }
    // New slots and entries start at refresh 2, not cached.
    EXPECT_EQ(mInstance.mKeyLights[1].mRefresh, 2.0f);
    EXPECT_EQ(mInstance.mSHLights[0].mRefresh, 2.0f);
    EXPECT_FALSE(mInstance.mSHLights[0].mbCached);
}

// A large group takes its scratch memory from the thread rather than the stack: the same rules.
TEST_F(LightGroupInstanceTest, ALargeGroupKeepsFourKeyLightsAndListsTheRest)
{
    std::vector<LightInstance*> points;
    for (int i = 0; i < 40; ++i)
        points.push_back(Add(LightType::ePointLight, Vector3(0, 0, 0.05f * static_cast<float>(i)), 0.1f, 4.0f));
    Update(0.5f, false);
    EXPECT_EQ(mInstance.mKeyLights[0].mpLight, points[0]);
    EXPECT_EQ(KeyLights().size(), 4u);
    const std::vector<LightInstance*> listed = Lights(mInstance.mSHLights);
    EXPECT_EQ(listed, std::vector<LightInstance*>(points.begin() + 4, points.end()));
    Update(0.5f, true);
    EXPECT_EQ(KeyLights().size(), 3u);
    EXPECT_EQ(mInstance.mSHLights.GetSize(), 0);
}

TEST_F(LightGroupInstanceTest, AKeyLightRanksBeforeEveryLightWithoutIt)
{
    std::vector<LightInstance*> near;
    for (int i = 0; i < 4; ++i)
        near.push_back(Add(LightType::ePointLight, Vector3(0, 0, 0.1f * i), 1.0f, 4.0f));
    LightInstance* key = Add(LightType::ePointLight, Vector3(0, 0, 3.5f), 1.0f, 4.0f);
    key->mbKeyLight = true;
    Update(0.5f, false);
    EXPECT_EQ(mInstance.mKeyLights[0].mpLight, key);
    EXPECT_EQ(mInstance.mKeyLights[0].mStrength, 1.0f);
    EXPECT_EQ(KeyLights().size(), 4u);
    EXPECT_EQ(Lights(mInstance.mSHLights).size(), 1u);
}

TEST_F(LightGroupInstanceTest, TheFirstKeyLightWeighsTenTimesSoItHoldsItsPlace)
{
    LightInstance* weaker = Add(LightType::ePointLight, Vector3(0, 0, 1.0f), 0.1f, 4.0f);
    LightInstance* stronger = Add(LightType::ePointLight, Vector3(0, 0, 0.8f), 0.1f, 4.0f);
    mInstance.mKeyLights[0].mpLight = weaker;
    Update(0.0f, false);
    EXPECT_EQ(mInstance.mKeyLights[0].mpLight, weaker);
    EXPECT_EQ(mInstance.mKeyLights[1].mpLight, stronger);
    // Without the boost the stronger one leads.
    mInstance.Reset();
    Update(0.0f, false);
    EXPECT_EQ(mInstance.mKeyLights[0].mpLight, stronger);
}

TEST_F(LightGroupInstanceTest, ADarkOrTurnedOffLightIsIgnored)
{
    LightInstance* dark = Add(LightType::ePointLight, Vector3(0, 0, 0));
    dark->mDimmer = 0.0f;
    dark->mIntensity = 0.0f;
    dark->mColorCorrection = 0.0f;
    dark->UpdateFinalColor();
    LightInstance* off = Add(LightType::eDirectional, Vector3(0, 0, 0));
    off->mbTurnedOn = false;
    LightInstance* faint = Add(LightType::ePointLight, Vector3(0, 0, 0));
    faint->mIntensity = 0.0f;
    faint->mColorCorrection = 0.5f; // the alpha of its final colour keeps it
    faint->UpdateFinalColor();
    for (bool legacy : {true, false})
    {
        mInstance.Reset();
        Update(1.0f, legacy);
        EXPECT_EQ(KeyLights(), std::vector<LightInstance*>{faint}) << legacy;
        EXPECT_EQ(mInstance.mSHDirectionalLights.GetSize(), 0) << legacy;
    }
}

TEST_F(LightGroupInstanceTest, SpecialLightsAreTheNearestAndTheLastShadowLight)
{
    LightInstance* ambientFar = Add(LightType::eLocalAmbientLight, Vector3(5, 0, 0));
    LightInstance* ambientA = Add(LightType::eLocalAmbientLight, Vector3(0, 2, 0));
    LightInstance* ambientB = Add(LightType::eLocalAmbientLight, Vector3(0, 0, 2));
    LightInstance* specularFar = Add(LightType::eLightmapSpecular, Vector3(9, 0, 0));
    LightInstance* specular = Add(LightType::eLightmapSpecular, Vector3(1, 0, 0));
    LightInstance* directional = Add(LightType::eDirectional, Vector3(0, 0, 0));
    LightInstance* shadowA = Add(LightType::eDirectionalShadows, Vector3(0, 0, 0));
    LightInstance* shadowB = Add(LightType::ePointShadows, Vector3(0, 0, 0));
    Add(LightType::eGoboShadows, Vector3(0, 0, 0));
    (void)ambientFar, (void)specularFar, (void)shadowA;
    for (bool legacy : {true, false})
    {
        Update(1.0f, legacy);
        EXPECT_EQ(mInstance.mpLocalAmbientLight, ambientA) << legacy; // the earlier of two at the same distance
        EXPECT_EQ(mInstance.mpLightmapSpecularLight, specular) << legacy;
        EXPECT_EQ(mInstance.mpShadowLight, shadowB) << legacy;
        EXPECT_EQ(Lights(mInstance.mSHDirectionalLights), std::vector<LightInstance*>{directional}) << legacy;
        EXPECT_TRUE(KeyLights().empty()) << legacy;
        EXPECT_EQ(mInstance.mSHLights.GetSize(), 0) << legacy;
    }
    (void)ambientB;
}

TEST_F(LightGroupInstanceTest, ExtraLightsAndPointLightsBeyondTheKeysGoToTheList)
{
    std::vector<LightInstance*> points;
    for (int i = 0; i < 5; ++i)
        points.push_back(Add(LightType::ePointLight, Vector3(0, 0, 0.2f * i), 0.1f, 4.0f));
    LightInstance* simple = Add(LightType::ePointLightSimple, Vector3(0, 0, 1));
    LightInstance* falloff = Add(LightType::eLocalAmbientFalloff, Vector3(0, 1, 0));
    Add(LightType::ePointLightSimple, Vector3(0, 0, 10)); // out of reach
    LightInstance* d1 = Add(LightType::eDirectional, Vector3(0, 0, 0));
    LightInstance* d2 = Add(LightType::eDirectional, Vector3(0, 0, 0));
    d2->mIntensity = 3.0f;
    d2->UpdateFinalColor();
    Update(0.5f, false);
    EXPECT_EQ(Lights(mInstance.mSHLights), (std::vector<LightInstance*>{points[4], simple, falloff}));
    EXPECT_EQ(Lights(mInstance.mSHDirectionalLights), (std::vector<LightInstance*>{d2, d1}));
    // Legacy limits keep one directional light and no extra.
    mInstance.Reset();
    Update(0.5f, true);
    EXPECT_EQ(Lights(mInstance.mSHDirectionalLights), std::vector<LightInstance*>{d2});
    EXPECT_EQ(mInstance.mSHLights.GetSize(), 0);
}

TEST_F(LightGroupInstanceTest, TheSphereMovesWithTheOwnerAndItsRadiusScales)
{
    LightInstance* light = Add(LightType::ePointLight, Vector3(10, 0, 0), 0.1f, 2.0f);
    mInstance.mBoundingSphereCentre = Vector3(0, 0, 1);
    mInstance.mBoundingSphereRadius = 1.0f;
    // A quarter turn about y takes the centre's +z to +x: the centre lands at (9, 0, 0).
    Quaternion turn(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    const Transform world(turn, Vector3(8, 0, 0));
    ASSERT_NEAR(world.TransformPoint(Vector3(0, 0, 1)).x, 9.0f, 1e-5f);
    mInstance.UpdateLighting(mGroup, world, 1.0f, false);
    EXPECT_EQ(KeyLights(), std::vector<LightInstance*>{light});
    // Moved further: the light of reach 2 misses a sphere of radius 1 but reaches it scaled.
    const Transform further(turn, Vector3(5.95f, 0, 0));
    mInstance.UpdateLighting(mGroup, further, 1.0f, false);
    EXPECT_TRUE(KeyLights().empty());
    mInstance.UpdateLighting(mGroup, further, 1.1f, false);
    EXPECT_EQ(KeyLights(), std::vector<LightInstance*>{light});
}

TEST_F(LightGroupInstanceTest, WithoutAGroupEverythingEmpties)
{
    Add(LightType::ePointLight, Vector3(0, 0, 0));
    Add(LightType::eDirectional, Vector3(0, 0, 0));
    Add(LightType::eLocalAmbientLight, Vector3(0, 0, 0));
    Update(1.0f, false);
    ASSERT_FALSE(KeyLights().empty());
    mInstance.UpdateLighting(nullptr, Transform(), 1.0f, false);
    EXPECT_TRUE(KeyLights().empty());
    EXPECT_EQ(mInstance.mSHLights.GetSize(), 0);
    EXPECT_EQ(mInstance.mSHDirectionalLights.GetSize(), 0);
    EXPECT_EQ(mInstance.mpLocalAmbientLight, nullptr);
}

TEST_F(LightGroupInstanceTest, AChangedLightInACachedSlotKeepsItsPlaceAndIsRefreshed)
{
    std::vector<LightInstance*> points;
    for (int i = 0; i < 3; ++i)
        points.push_back(Add(LightType::ePointLight, Vector3(0, 0, 0.3f * i), 0.1f, 4.0f));
    mInstance.SetLightGroup(mGroup);
    Update(0.5f, false);
    ASSERT_EQ(KeyLights().size(), 3u);
    LightGroupInstance::KeyLightSlot& slot = mInstance.mKeyLights[2];
    LightInstance* held = slot.mpLight;
    slot.mbCached = true;
    mInstance.mbDirty = false;
    mInstance.mbChanged = false;

    mGroup->OnLightChanged(1, held);
    EXPECT_EQ(mInstance.mKeyLights[2].mpLight, held);
    EXPECT_EQ(mInstance.mKeyLights[2].mRefresh, 5.0f);
    EXPECT_FALSE(mInstance.mKeyLights[2].mbCached);
    EXPECT_TRUE(mInstance.mbChanged);
    EXPECT_TRUE(mInstance.mbDirty);
    // Only that slot: the others keep their refresh.
    EXPECT_EQ(mInstance.mKeyLights[0].mRefresh, 2.0f);

    // A light the instance does not hold only makes it dirty.
    auto stranger = std::make_unique<LightInstance>();
    mInstance.mbDirty = false;
    mInstance.mbChanged = false;
    mInstance.OnLightChanged(3, stranger.get());
    EXPECT_TRUE(mInstance.mbDirty);
    EXPECT_FALSE(mInstance.mbChanged);

    // Without a light every slot and entry is refreshed; a higher refresh stays.
    mInstance.mKeyLights[0].mRefresh = 7.0f;
    mInstance.OnLightChanged(1, nullptr);
    EXPECT_EQ(mInstance.mKeyLights[0].mRefresh, 7.0f);
    EXPECT_EQ(mInstance.mKeyLights[1].mRefresh, 5.0f);
    EXPECT_EQ(mInstance.mKeyLights[3].mRefresh, 5.0f);
}

TEST_F(LightGroupInstanceTest, SlotsAndEntriesCarryOverAndADroppedCachedOneMarksAChange)
{
    std::vector<LightInstance*> points;
    for (int i = 0; i < 6; ++i)
        points.push_back(Add(LightType::ePointLight, Vector3(0, 0, 0.4f * i), 0.1f, 4.0f));
    Update(0.5f, false);
    ASSERT_EQ(mInstance.mSHLights.GetSize(), 2);
    for (LightGroupInstance::KeyLightSlot& slot : mInstance.mKeyLights)
        slot.mRefresh = 3.0f;
    mInstance.mSHLights[0].mRefresh = 4.0f;
    mInstance.mSHLights[0].mbCached = true;
    LightInstance* firstSH = mInstance.mSHLights[0].mpLight;

    Update(0.5f, false);
    EXPECT_FALSE(mInstance.mbChanged); // nothing cached was dropped
    for (const LightGroupInstance::KeyLightSlot& slot : mInstance.mKeyLights)
        EXPECT_EQ(slot.mRefresh, 3.0f);
    ASSERT_EQ(mInstance.mSHLights[0].mpLight, firstSH);
    EXPECT_EQ(mInstance.mSHLights[0].mRefresh, 4.0f);
    EXPECT_TRUE(mInstance.mSHLights[0].mbCached);

    // The cached entry's light moves out of reach: its entry is left behind.
    firstSH->mCachedTransform.mTrans = Vector3(0, 0, 50);
    Update(0.5f, false);
    EXPECT_TRUE(mInstance.mbChanged);
    EXPECT_EQ(mInstance.mSHLights.GetSize(), 1);

    LightGroupInstance::SHLightEntry entry;
    LightInstance* remaining = mInstance.mSHLights[0].mpLight;
    EXPECT_TRUE(mInstance.TakeSHLight(remaining, entry));
    EXPECT_EQ(entry.mpLight, remaining);
    EXPECT_EQ(mInstance.mSHLights.GetSize(), 0);
    EXPECT_FALSE(mInstance.TakeSHLight(remaining, entry));
}

TEST(LightGroupInstanceRecordTest, ANewInstanceIsDirtyEmptyAndOfTheDefaultGroup)
{
    LightGroupInstance instance;
    EXPECT_EQ(instance.mGroupName, Symbol("default"));
    EXPECT_TRUE(instance.mbDirty);
    EXPECT_FALSE(instance.mbChanged);
    EXPECT_EQ(instance.mpLightGroup, nullptr);
    EXPECT_EQ(instance.GetKeyLightCount(), 0);
    EXPECT_EQ(instance.mBoundingBox.mMin.x, std::numeric_limits<float>::max());
    EXPECT_EQ(instance.mBoundingBox.mMax.z, -std::numeric_limits<float>::max());
    const LightGroupInstance::SHLightEntry entry;
    EXPECT_EQ(entry.mpLight, nullptr);
    EXPECT_EQ(entry.mRefresh, 0.0f);
    EXPECT_FALSE(entry.mbCached);
}

TEST(LightGroupInstanceRecordTest, ACopyStartsUnlinkedAndNeverUnlinksItsSource)
{
    Scene scene;
    LightGroup* group = scene.FindLightGroup(Symbol("copied"), true);
    auto light = std::make_unique<LightInstance>();
    group->AddLight(light.get());
    auto* resource = new QXGFXResource();
    resource->ModifyRefCount(1); // the test's own reference
    auto source = std::make_unique<LightGroupInstance>();
    source->mGroupName = Symbol("copied");
    source->mpRenderResource[0] = resource;
    source->SetLightGroup(group);
    source->UpdateLighting(group, Transform(), 1.0f, false);
    source->mbDirty = false;
    ASSERT_EQ(resource->GetRefCount(), 2);

    {
        LightGroupInstance copy(*source);
        EXPECT_EQ(resource->GetRefCount(), 3);
        EXPECT_EQ(copy.mGroupName, Symbol("copied"));
        EXPECT_EQ(copy.mKeyLights[0].mpLight, light.get());
        EXPECT_EQ(copy.mpLightGroup, nullptr);
        EXPECT_TRUE(copy.mbDirty); // no change reaches it until it is attached
        EXPECT_EQ(group->GetInstances().GetCount(), 1);
        EXPECT_FALSE(group->HasInstance(&copy));
        copy.SetLightGroup(group);
        EXPECT_EQ(group->GetInstances().GetCount(), 2);
    }
    // The copy left; the source stays attached with what it had.
    EXPECT_EQ(resource->GetRefCount(), 2);
    EXPECT_EQ(group->GetInstances().GetCount(), 1);
    EXPECT_TRUE(group->HasInstance(source.get()));
    EXPECT_EQ(source->mKeyLights[0].mpLight, light.get());
    EXPECT_FALSE(source->mbDirty);

    // Assigning detaches the target from its own group first; the source stays.
    Scene other;
    LightGroup* otherGroup = other.FindLightGroup(Symbol("other"), true);
    LightGroupInstance target;
    target.SetLightGroup(otherGroup);
    target = *source;
    EXPECT_EQ(otherGroup->GetInstances().GetCount(), 0);
    EXPECT_EQ(target.mpLightGroup, nullptr);
    EXPECT_EQ(target.mKeyLights[0].mpLight, light.get());
    EXPECT_EQ(resource->GetRefCount(), 3);
    EXPECT_TRUE(group->HasInstance(source.get()));

    // Destroying the source unlinks it and drops its references.
    source.reset();
    EXPECT_EQ(group->GetInstances().GetCount(), 0);
    EXPECT_EQ(resource->GetRefCount(), 2);
    target.mpRenderResource[0] = nullptr;
    resource->ModifyRefCount(-1);
}

TEST(LightGroupInstanceRecordTest, AnArrayOfInstancesKeepsThemInTheirGroupAsItGrowsAndShrinks)
{
    Scene scene;
    LightGroup* group = scene.FindLightGroup(Symbol("array"), true);
    DCArray<LightGroupInstance> instances;
    for (int i = 0; i < 9; ++i) // past two growths
    {
        LightGroupInstance* instance = instances.AddDefault();
        ASSERT_NE(instance, nullptr);
        instance->mRenderFlags = static_cast<uint32_t>(i);
        instance->SetLightGroup(group);
    }
    const auto check = [&] {
        EXPECT_EQ(group->GetInstances().GetCount(), instances.GetSize());
        for (int32_t i = 0; i < instances.GetSize(); ++i)
        {
            EXPECT_EQ(instances[i].mpLightGroup, group) << i;
            EXPECT_TRUE(group->HasInstance(&instances[i])) << i;
        }
    };
    check();
    instances.RemoveElement(3);
    check();
    EXPECT_EQ(instances[3].mRenderFlags, 4u);
    auto light = std::make_unique<LightInstance>();
    group->AddLight(light.get());
    for (int32_t i = 0; i < instances.GetSize(); ++i)
        instances[i].mbDirty = false;
    group->InvalidateInstances();
    for (int32_t i = 0; i < instances.GetSize(); ++i)
        EXPECT_TRUE(instances[i].mbDirty) << i;

    // Removing the only element of a one-element array runs its destructor once: it leaves.
    DCArray<LightGroupInstance> single;
    single.AddDefault()->SetLightGroup(group);
    EXPECT_EQ(group->GetInstances().GetCount(), 9);
    single.RemoveElement(0);
    EXPECT_EQ(group->GetInstances().GetCount(), 8);
    instances.Truncate(0);
    EXPECT_EQ(group->GetInstances().GetCount(), 0);
}

// The descriptions list no members and build objects through the records' own special members:
// an entry all zero, an instance of the default group whose copy starts unlinked.
TEST(LightGroupInstanceRecordTest, TheDescriptionsHoldObjectsOnly)
{
    MetaClassDescription* entry = FindMetaClassDescription(Symbol("LightGroupInstance::SHLightEntry"));
    MetaClassDescription* instance = FindMetaClassDescription(Symbol("LightGroupInstance"));
    ASSERT_EQ(entry, GetMetaClassDescription<LightGroupInstance::SHLightEntry>());
    ASSERT_EQ(instance, GetMetaClassDescription<LightGroupInstance>());
    EXPECT_NE(FindMetaClassDescription(Symbol("DCArray<LightGroupInstance>")), nullptr);
    EXPECT_NE(FindMetaClassDescription(Symbol("DCArray<LightGroupInstance::SHLightEntry>")), nullptr);
    EXPECT_EQ(entry->mpFirstMember, nullptr);
    EXPECT_EQ(instance->mpFirstMember, nullptr);
    EXPECT_EQ(entry->mClassSize, static_cast<int32_t>(sizeof(LightGroupInstance::SHLightEntry)));
    EXPECT_EQ(instance->mClassSize, static_cast<int32_t>(sizeof(LightGroupInstance)));

    alignas(LightGroupInstance::SHLightEntry) unsigned char entryBytes[sizeof(LightGroupInstance::SHLightEntry)];
    std::memset(entryBytes, 0xAB, sizeof(entryBytes));
    entry->Construct(entryBytes);
    const auto* made = reinterpret_cast<const LightGroupInstance::SHLightEntry*>(entryBytes);
    EXPECT_EQ(made->mpLight, nullptr);
    EXPECT_EQ(made->mRefresh, 0.0f);
    EXPECT_FALSE(made->mbCached);

    Scene scene;
    LightGroup* group = scene.FindLightGroup(Symbol("described"), true);
    auto* source = static_cast<LightGroupInstance*>(instance->New());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->mGroupName, Symbol("default"));
    source->SetLightGroup(group);
    alignas(LightGroupInstance) unsigned char copyBytes[sizeof(LightGroupInstance)];
    instance->CopyConstruct(copyBytes, source);
    auto* copy = reinterpret_cast<LightGroupInstance*>(copyBytes);
    EXPECT_EQ(copy->mpLightGroup, nullptr);
    EXPECT_EQ(group->GetInstances().GetCount(), 1);
    instance->Destroy(copy);
    EXPECT_TRUE(group->HasInstance(source));
    instance->Delete(source);
    EXPECT_EQ(group->GetInstances().GetCount(), 0);
}
} // namespace
