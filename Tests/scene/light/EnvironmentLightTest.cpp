// The environment light module: what it gives an agent (and what baking takes away), its keys'
// rules and announcements, its place in the light manager's lists, its shadow cache, node
// following and tile membership, its shut-down and its copies.

#include <cmath>
#include <filesystem>
#include <limits>

#include "../SceneTestSupport.h"
#include "meta/EnumWrapperTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "render/config/RenderFeatures.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/light/EnvLightShadowCaches.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/EnvironmentLightModule.h"
#include "scene/light/EnvironmentTile.h"
#include "scene/light/LightEnvAssignment.h"
#include "scene/light/LightManager.h"
#include "support/ModulePropertySetsSupport.h"
#include "support/TestFolderLocation.h"

namespace
{
constexpr float kDegrees = 0.017453292f;

// An assignment of a render object, counting what it hears.
class CountingEnvLightAssignment : public LightEnvAssignment
{
public:
    CountingEnvLightAssignment(LightManager* pManager, int32_t group)
    {
        mpLightManager = pManager;
        mGroupIndex = group;
        pManager->AddAssignment(this);
    }
    void OnLightChanged() override { ++mHeard; }
    int32_t mHeard = 0;
};

template <class Enum>
Enum MakeEnvLightEnum(int32_t value)
{
    Enum e;
    e.mVal = value;
    return e;
}

class EnvironmentLightTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        WriteEnvironmentLightModuleDefaults(*ModuleSet(ModuleId::EnvLight));
        ModuleSet(ModuleId::EnvTile);
        if (!RenderFeatures::Exists())
        {
            RenderFeatures::Create();
            mbMadeFeatures = true;
        }
        mQualityBefore = RenderFeatures::GetQualityLevel();
        RenderFeatures::SetQualityLevel(eRenderQuality_High);
        mScene = mScenes.Make("env_lights.scene");
    }
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
        if (mQualityBefore >= 0)
            RenderFeatures::SetQualityLevel(mQualityBefore);
        if (mbMadeFeatures)
            RenderFeatures::Destroy();
        ModulePropertySetsTest::TearDown();
    }

    // An agent whose class set inherits the modules asked for. Agent property sets outlive their
    // agents under their names, so each test names its own.
    Agent* AddAgent(const char* baseName, bool light, bool tile = false, bool setup = true)
    {
        const std::string unique =
            std::string(baseName) + "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const char* name = unique.c_str();
        const std::string className = std::string("env_light_") + name + ".prop";
        Handle<PropertySet> classSet = scenetest::MakeClassSet(className.c_str());
        classSet.GetObject()->ClearParents(0);
        if (light && !AddModule(*classSet.GetObject(), ModuleId::EnvLight))
            return nullptr;
        if (tile && !AddModule(*classSet.GetObject(), ModuleId::EnvTile))
            return nullptr;
        Agent* agent = scenetest::SceneHolder::AddAgent(mScene, name, classSet);
        if (agent != nullptr && setup)
            SetupAllAgentModules(agent);
        return agent;
    }
    // A light agent whose keys hold the values before its module sets up.
    template <class... Keys>
    Agent* AddLightWith(const char* name, Keys... keys)
    {
        Agent* agent = AddAgent(name, true, false, false);
        if (agent == nullptr)
            return nullptr;
        (keys(*agent->GetAgentProps()), ...);
        SetupAllAgentModules(agent);
        return agent;
    }
    static EnvironmentLight* LightOf(Agent* agent) { return agent->GetNode()->GetObjData<EnvironmentLight>(Symbol()); }
    static EnvironmentTile* TileOf(Agent* agent) { return agent->GetNode()->GetObjData<EnvironmentTile>(Symbol()); }
    static void PutUnder(Agent* child, Agent* parent) { child->GetNode()->SetParent(parent->GetNode(), false, true); }
    template <class T>
    static void SetKey(Agent* agent, const char* key, const T& value)
    {
        PropertySet* props = agent->GetAgentProps();
        props->SetKeyValue(Symbol(key), value);
        props->CallPendingKeyCallbacks(true);
    }
    LightManager* Manager() { return mScene->GetLightManager(); }
    int32_t ListOf(EnvironmentLight* light)
    {
        for (int32_t list = 0; list < LightManager::kEnvironmentLightListCount; ++list)
            for (EnvironmentLight* l = Manager()->mLightLists[list].GetHead(); l != nullptr;
                 l = LinkedList<EnvironmentLight, 0>::Next(l))
                if (l == light)
                    return list;
        return -1;
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    bool mbMadeFeatures = false;
    int32_t mQualityBefore = -1;
};

// A key to set before set-up.
template <class T>
auto LightKey(const char* key, T value)
{
    return [key, value](PropertySet& props) { props.SetKeyValue(Symbol(key), value); };
}

TEST_F(EnvironmentLightTest, TheModuleFileHoldsItsKeysAndDefaults)
{
    TempFolder temp("env_light_module");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<env light module>/"));
    const Ptr<ResourceConcreteLocation> location(folder.Get());
    ASSERT_TRUE(RegisterEnvironmentLightModule(location));
    ASSERT_TRUE(std::filesystem::exists(temp.mPath / "module_env_light.prop"));
    PropertySet read;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_env_light.prop"), read));
    EXPECT_EQ(read.GetNumKeys(false), 29);

    size_t count = 0;
    const EnvironmentLightKeyRow* rows = GetEnvironmentLightKeyRows(count);
    ASSERT_EQ(count, 29u);
    EXPECT_EQ(*rows[0].mpKey, Symbol("__QXLightEnvInternalData__"));
    EXPECT_EQ(*rows[1].mpKey, Symbol("EnvLight - Type"));
    EXPECT_EQ(*rows[28].mpKey, Symbol("EnvLight - HBAO Participation Type"));
    for (size_t i = 0; i < count; ++i)
        EXPECT_TRUE(read.ExistKey(*rows[i].mpKey, false)) << rows[i].mpKey->AsString();

    ASSERT_NE(read.GetKeyValue<EnumQXLightEnvMobility>(Symbol("EnvLight - Mobility")), nullptr);
    EXPECT_EQ(read.GetKeyValue<EnumQXLightEnvMobility>(Symbol("EnvLight - Mobility"))->mVal, 1);
    ASSERT_NE(read.GetKeyValue<float>(Symbol("EnvLight - Distance Falloff")), nullptr);
    EXPECT_EQ(*read.GetKeyValue<float>(Symbol("EnvLight - Distance Falloff")), 2.0f);
    ASSERT_NE(read.GetKeyValue<FlagsQXLightEnvGroupSet>(Symbol("EnvLight - Groups")), nullptr);
    EXPECT_EQ(read.GetKeyValue<FlagsQXLightEnvGroupSet>(Symbol("EnvLight - Groups"))->mFlags.mFlags, 0x1u);
    ASSERT_NE(read.GetKeyValue<Vector3>(Symbol("EnvLight - NPR Band Thresholds")), nullptr);
    EXPECT_EQ(*read.GetKeyValue<Vector3>(Symbol("EnvLight - NPR Band Thresholds")), Vector3(0.1f, 0.3f, 0.6f));
    ASSERT_NE(read.GetKeyValue<QXLightEnvInternalData>(Symbol("__QXLightEnvInternalData__")), nullptr);
    EXPECT_EQ(read.GetKeyValue<QXLightEnvInternalData>(Symbol("__QXLightEnvInternalData__"))->mStationaryLightIndex,
              -1);
}

TEST_F(EnvironmentLightTest, AFreshLightTakesTheModulesDefaultsAndJoinsTheStationaryList)
{
    Agent* plain = AddAgent("Plain", false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(LightOf(plain), nullptr);

    Agent* agent = AddAgent("Lamp", true);
    ASSERT_NE(agent, nullptr);
    EnvironmentLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->mpAgent, agent);
    EXPECT_EQ(light->mpScene, mScene);
    EXPECT_EQ(light->mpLightManager, mScene->GetLightManagerIfAny());
    EXPECT_EQ(light->GetName(), agent->GetNameSymbol());
    EXPECT_NE(light->GetName(), Symbol());
    EXPECT_EQ(light->GetNode(), agent->GetNode());
    const EnvLightData& data = light->mData;
    EXPECT_EQ(data.mType, eLightEnvType_Point);
    EXPECT_EQ(data.mMobility, eLightEnvMobility_Stationary);
    EXPECT_EQ(data.mColor, Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(data.mIntensity, 1.0f);
    EXPECT_EQ(data.mRadius, 5.0f);
    EXPECT_EQ(data.mDistanceFalloff, 2.0f);
    EXPECT_FLOAT_EQ(data.mSpotAngleInner, 5.0f * kDegrees);
    EXPECT_FLOAT_EQ(data.mSpotAngleOuter, 45.0f * kDegrees);
    EXPECT_FLOAT_EQ(data.mShadowSoftness, 0.3f);
    EXPECT_EQ(data.mGroupMask, 0x1u);
    // Enabled, tile visible (no tile), enabled in its group; no LOD bit.
    EXPECT_EQ(data.mStateBits, 0x7u);
    EXPECT_EQ(ListOf(light), 1);
    EXPECT_EQ(Manager()->mLocalLightCount, 1);
    // Not Moveable: the light holds its node fixed.
    EXPECT_TRUE(light->IsStatic());
    EXPECT_TRUE(agent->GetNode()->IsStatic());
    EXPECT_EQ(light->mpShadowCache, nullptr);
}

TEST_F(EnvironmentLightTest, BakingTakesAwayStaticAndLevelOfDetailedLocalLights)
{
    struct Row
    {
        const char* mpName;
        int32_t mQuality;
        int32_t mType;
        int32_t mMobility;
        uint32_t mLOD;
        bool mbMade;
    };
    const Row rows[] = {
        {"StaticPointLow", eRenderQuality_Mid, eLightEnvType_Point, eLightEnvMobility_Static, 0, false},
        {"StationaryPointLow", eRenderQuality_Mid, eLightEnvType_Point, eLightEnvMobility_Stationary, 0, true},
        {"StaticSpotLow", eRenderQuality_Mid, eLightEnvType_Spot, eLightEnvMobility_Static, 0, false},
        {"StaticKeyLow", eRenderQuality_Mid, eLightEnvType_DirectionalKey, eLightEnvMobility_Static, 0x70000, true},
        {"StaticAmbientLow", eRenderQuality_Mid, eLightEnvType_Ambient, eLightEnvMobility_Static, 0, true},
        {"LODMediumAtMedium", eRenderQuality_Mid, eLightEnvType_Point, eLightEnvMobility_Moveable, 0x20000, false},
        {"LODHighAtMedium", eRenderQuality_Mid, eLightEnvType_Point, eLightEnvMobility_Moveable, 0x10000, true},
        {"LODLowAtMid2", eRenderQuality_Mid2, eLightEnvType_Spot, eLightEnvMobility_Moveable, 0x40000, false},
        // Quality 0 without the scene's bake switch bakes nothing.
        {"StaticPointHigh", eRenderQuality_High, eLightEnvType_Point, eLightEnvMobility_Static, 0x10000, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mpName);
        RenderFeatures::SetQualityLevel(row.mQuality);
        ASSERT_EQ(RenderFeatures::GetQualityLevel(), row.mQuality);
        Agent* agent =
            AddLightWith(row.mpName, LightKey("EnvLight - Type", MakeEnvLightEnum<EnumQXLightEnvType>(row.mType)),
                         LightKey("EnvLight - Mobility", MakeEnvLightEnum<EnumQXLightEnvMobility>(row.mMobility)),
                         LightKey("EnvLight - LOD Active", QXLightEnvLOD(row.mLOD)));
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(LightOf(agent) != nullptr, row.mbMade);
    }
}

TEST_F(EnvironmentLightTest, ClampedKeysStayInTheirRanges)
{
    Agent* agent = AddAgent("Lamp", true);
    ASSERT_NE(agent, nullptr);
    EnvironmentLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char* mpKey;
        float mValue;
        float mStored;
        const float* mpField;
    };
    const EnvLightData& d = light->mData;
    const Row rows[] = {
        {"EnvLight - Distance Falloff", 0.0f, 0.00001f, &d.mDistanceFalloff},
        {"EnvLight - Distance Falloff", 50.0f, 10.0f, &d.mDistanceFalloff},
        {"EnvLight - Distance Falloff", nan, 0.00001f, &d.mDistanceFalloff},
        {"EnvLight - Spot Angle Outer", 200.0f, 179.0f * kDegrees, &d.mSpotAngleOuter},
        {"EnvLight - Spot Angle Outer", 0.0f, 0.1f * kDegrees, &d.mSpotAngleOuter},
        {"EnvLight - Spot Angle Inner", nan, 0.1f * kDegrees, &d.mSpotAngleInner},
        {"EnvLight - Spot Angle Inner", 90.0f, 90.0f * kDegrees, &d.mSpotAngleInner},
        {"EnvLight - Shadow Softness", -1.0f, 0.0f, &d.mShadowSoftness},
        {"EnvLight - Shadow Softness", 500.0f, 100.0f, &d.mShadowSoftness},
        {"EnvLight - Shadow Softness", nan, 0.0f, &d.mShadowSoftness},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.mpKey) + " " + std::to_string(row.mValue));
        SetKey(agent, row.mpKey, row.mValue);
        EXPECT_FLOAT_EQ(*row.mpField, row.mStored);
    }
    EXPECT_NEAR(179.0f * kDegrees, 3.1241f, 1e-4f);
}

// Game data may store any type under a key: a value of another type is not read as the key's.
TEST_F(EnvironmentLightTest, AKeyHoldingAValueOfAnotherTypeIsIgnored)
{
    Agent* agent = AddAgent("Lamp", true);
    ASSERT_NE(agent, nullptr);
    EnvironmentLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    CountingEnvLightAssignment group0(Manager(), 0);
    SetKey(agent, "EnvLight - Color", true);
    SetKey(agent, "EnvLight - Radius", String("far"));
    SetKey(agent, "EnvLight - Type", int32_t(eLightEnvType_DirectionalKey));
    SetKey(agent, "__QXLightEnvInternalData__", int32_t(5));
    SetKey(agent, "EnvLight - Groups", 0.5f);
    EXPECT_EQ(light->mData.mColor, Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(light->mData.mRadius, 5.0f);
    EXPECT_EQ(light->mData.mType, eLightEnvType_Point);
    EXPECT_EQ(ListOf(light), 1);
    EXPECT_EQ(light->mInternalData.mStationaryLightIndex, -1);
    EXPECT_EQ(light->mData.mGroupMask, 0x1u);
    EXPECT_EQ(group0.mHeard, 0);
    // The right type again is heard.
    SetKey(agent, "EnvLight - Radius", 8.0f);
    EXPECT_EQ(light->mData.mRadius, 8.0f);
    EXPECT_EQ(group0.mHeard, 1);
}

TEST_F(EnvironmentLightTest, ChangesReachTheAssignmentsOfTheLightsGroupsOnly)
{
    Agent* agent = AddAgent("Lamp", true);
    ASSERT_NE(agent, nullptr);
    EnvironmentLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    CountingEnvLightAssignment group0(Manager(), 0);
    CountingEnvLightAssignment group3(Manager(), 3);

    SetKey(agent, "EnvLight - Color", Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(light->mData.mColor, Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(group0.mHeard, 1);
    EXPECT_EQ(group3.mHeard, 0);

    // The value it holds already: nothing is announced.
    SetKey(agent, "EnvLight - Color", Color(1.0f, 0.0f, 0.0f, 1.0f));
    SetKey(agent, "EnvLight - Intensity", 1.0f);
    SetKey(agent, "EnvLight - NPR Band Thresholds", Vector3(0.1f, 0.3f, 0.60001f));
    EXPECT_EQ(group0.mHeard, 1);

    // Keys that only store.
    SetKey(agent, "EnvLight - Priority", int32_t(7));
    SetKey(agent, "EnvLight - Shadow Gobo", Symbol("gobo"));
    SetKey(agent, "EnvLight - Shadow Near Clip", 0.5f);
    EXPECT_EQ(light->mData.mPriority, 7);
    EXPECT_EQ(light->mShadowGobo, Symbol("gobo"));
    EXPECT_EQ(light->mData.mShadowNearClip, 0.5f);
    EXPECT_EQ(group0.mHeard, 1);

    SetKey(agent, "EnvLight - Groups", FlagsQXLightEnvGroupSet(0x1 | 0x8));
    EXPECT_EQ(group0.mHeard, 1);
    SetKey(agent, "EnvLight - Radius", 7.0f);
    EXPECT_EQ(group0.mHeard, 2);
    EXPECT_EQ(group3.mHeard, 1);

    // No group: later changes reach no assignment.
    SetKey(agent, "EnvLight - Groups", FlagsQXLightEnvGroupSet(0));
    SetKey(agent, "EnvLight - Intensity", 3.0f);
    SetKey(agent, "EnvLight - Enabled", false);
    EXPECT_EQ(light->mData.mIntensity, 3.0f);
    EXPECT_EQ(light->mData.mStateBits & EnvLightData::kStateEnabled, 0u);
    EXPECT_EQ(group0.mHeard, 2);
    EXPECT_EQ(group3.mHeard, 1);
}

TEST_F(EnvironmentLightTest, SwitchesFollowTheirKeys)
{
    Agent* agent = AddAgent("Lamp", true);
    ASSERT_NE(agent, nullptr);
    EnvironmentLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    SetKey(agent, "EnvLight - Enabled Group", false);
    EXPECT_EQ(light->mData.mStateBits, 0x3u);
    SetKey(agent, "EnvLight - LOD Active", QXLightEnvLOD(0x20000 | 0x40000 | 0x8));
    EXPECT_EQ(light->mData.mStateBits, 0x60003u);
    SetKey(agent, "EnvLight - LOD Active", QXLightEnvLOD(0x10000));
    EXPECT_EQ(light->mData.mStateBits, 0x10003u);
    SetKey(agent, "EnvLight - Enabled", false);
    SetKey(agent, "EnvLight - Enabled Group", true);
    EXPECT_EQ(light->mData.mStateBits, 0x10006u);
}

TEST_F(EnvironmentLightTest, TypeAndMobilityMoveTheLightBetweenTheManagersLists)
{
    Agent* agent = AddAgent("Lamp", true);
    ASSERT_NE(agent, nullptr);
    EnvironmentLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    CountingEnvLightAssignment group0(Manager(), 0);
    struct Step
    {
        const char* mpKey;
        int32_t mValue;
        int32_t mList;
        int32_t mLocalCount;
    };
    const Step steps[] = {
        {"EnvLight - Mobility", eLightEnvMobility_Moveable, 2, 1},
        {"EnvLight - Mobility", eLightEnvMobility_Static, 0, 1},
        {"EnvLight - Type", eLightEnvType_Spot, 0, 1},
        {"EnvLight - Type", eLightEnvType_DirectionalKey, 3, 0},
        {"EnvLight - Type", eLightEnvType_DirectionalAmbient, 4, 0},
        {"EnvLight - Type", eLightEnvType_Ambient, 4, 0},
        {"EnvLight - Type", 9, -1, 0},
        {"EnvLight - Type", eLightEnvType_Point, 0, 1},
    };
    int32_t heard = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::string(step.mpKey) + " " + std::to_string(step.mValue));
        if (std::string(step.mpKey) == "EnvLight - Type")
            SetKey(agent, step.mpKey, MakeEnvLightEnum<EnumQXLightEnvType>(step.mValue));
        else
            SetKey(agent, step.mpKey, MakeEnvLightEnum<EnumQXLightEnvMobility>(step.mValue));
        EXPECT_EQ(ListOf(light), step.mList);
        EXPECT_EQ(Manager()->mLocalLightCount, step.mLocalCount);
        // Registering again announces.
        EXPECT_EQ(group0.mHeard, ++heard);
    }
    SetKey(agent, "EnvLight - Mobility", MakeEnvLightEnum<EnumQXLightEnvMobility>(eLightEnvMobility_Moveable));
    EXPECT_FALSE(agent->GetNode()->IsStatic());
    SetKey(agent, "EnvLight - Mobility", MakeEnvLightEnum<EnumQXLightEnvMobility>(eLightEnvMobility_Stationary));
    EXPECT_TRUE(agent->GetNode()->IsStatic());
}

TEST_F(EnvironmentLightTest, TheShadowCacheFollowsTheLightsKind)
{
    Agent* agent =
        AddLightWith("Spot", LightKey("EnvLight - Type", MakeEnvLightEnum<EnumQXLightEnvType>(eLightEnvType_Spot)));
    ASSERT_NE(agent, nullptr);
    EnvironmentLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    // No shadows: no cache of either kind.
    EXPECT_EQ(light->GetLocalShadowCache(), nullptr);
    SetKey(agent, "EnvLight - Shadow Type", MakeEnvLightEnum<EnumQXLightEnvShadowType>(eLightEnvShadowType_Static));
    EnvLightLocalShadowCache* local = light->GetLocalShadowCache();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(light->GetLocalShadowCache(), local);
    EXPECT_EQ(light->GetCascadeShadowCache(), nullptr);
    EXPECT_EQ(light->mpShadowCache, local);
    EXPECT_EQ(local->mSlot.PackedState(), 0xFF0000u);

    // To a directional key light: the local cache goes; the cascade cache waits to be asked for.
    SetKey(agent, "EnvLight - Type", MakeEnvLightEnum<EnumQXLightEnvType>(eLightEnvType_DirectionalKey));
    EXPECT_EQ(light->mpShadowCache, nullptr);
    EXPECT_EQ(light->GetLocalShadowCache(), nullptr);
    EnvLightCascadeShadowCache* cascade = light->GetCascadeShadowCache();
    ASSERT_NE(cascade, nullptr);
    for (const Matrix4& matrix : cascade->mCascadeMatrices)
        EXPECT_EQ(matrix, Matrix4());
    for (const ShadowCacheSlot& slot : cascade->mCascadeSlots)
        EXPECT_EQ(slot.PackedState(), 0xFF0000u);

    SetKey(agent, "EnvLight - Shadow Type", MakeEnvLightEnum<EnumQXLightEnvShadowType>(eLightEnvShadowType_None));
    EXPECT_EQ(light->mpShadowCache, nullptr);
    EXPECT_EQ(light->GetCascadeShadowCache(), nullptr);
    SetKey(agent, "EnvLight - Shadow Type", MakeEnvLightEnum<EnumQXLightEnvShadowType>(eLightEnvShadowType_Dynamic));
    SetKey(agent, "EnvLight - Type", MakeEnvLightEnum<EnumQXLightEnvType>(eLightEnvType_Ambient));
    EXPECT_EQ(light->GetLocalShadowCache(), nullptr);
    EXPECT_EQ(light->GetCascadeShadowCache(), nullptr);
}

TEST_F(EnvironmentLightTest, ShadowResetsEmptyTheLocalCacheOnlyOnRealChanges)
{
    Agent* agent = AddLightWith(
        "Spot", LightKey("EnvLight - Type", MakeEnvLightEnum<EnumQXLightEnvType>(eLightEnvType_Spot)),
        LightKey("EnvLight - Shadow Type", MakeEnvLightEnum<EnumQXLightEnvShadowType>(1)),
        LightKey("EnvLight - Mobility", MakeEnvLightEnum<EnumQXLightEnvMobility>(eLightEnvMobility_Moveable)));
    ASSERT_NE(agent, nullptr);
    EnvironmentLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    EnvLightLocalShadowCache* cache = light->GetLocalShadowCache();
    ASSERT_NE(cache, nullptr);
    auto fill = [cache] {
        cache->mFrameKeys.assign({1, 2});
        cache->mFrameCount = 2;
        cache->mCachedKeys.assign({3});
        cache->mCachedCount = 1;
    };
    auto untouched = [cache] { return cache->mFrameCount == 2 && cache->mCachedCount == 1; };
    auto fullyReset = [cache] {
        return cache->mFrameCount == 0 && cache->mFrameKeys.empty() && cache->mCachedCount == 0 &&
               cache->mCachedKeys.empty();
    };

    struct Change
    {
        const char* mpName;
        void (*mpApply)(Agent* agent);
        bool mbResets;
    };
    const Change changes[] = {
        {"same radius", [](Agent* a) { SetKey(a, "EnvLight - Radius", 5.0f); }, false},
        {"radius", [](Agent* a) { SetKey(a, "EnvLight - Radius", 6.0f); }, true},
        {"same outer angle", [](Agent* a) { SetKey(a, "EnvLight - Spot Angle Outer", 45.0f); }, false},
        {"outer angle", [](Agent* a) { SetKey(a, "EnvLight - Spot Angle Outer", 30.0f); }, true},
        {"inner angle", [](Agent* a) { SetKey(a, "EnvLight - Spot Angle Inner", 10.0f); }, false},
        {"depth bias", [](Agent* a) { SetKey(a, "EnvLight - Shadow Depth Bias", 0.4f); }, true},
        {"groups", [](Agent* a) { SetKey(a, "EnvLight - Groups", FlagsQXLightEnvGroupSet(0x2)); }, true},
        {"colour", [](Agent* a) { SetKey(a, "EnvLight - Color", Color(0.5f, 0.5f, 0.5f, 1.0f)); }, false},
        {"enabled", [](Agent* a) { SetKey(a, "EnvLight - Enabled", false); }, true},
        {"LOD active", [](Agent* a) { SetKey(a, "EnvLight - LOD Active", QXLightEnvLOD(0x10000)); }, true},
        {"moved", [](Agent* a) { a->GetNode()->SetWorldPosition(Vector3(1.0f, 2.0f, 3.0f)); }, true},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.mpName);
        fill();
        change.mpApply(agent);
        ASSERT_EQ(light->mpShadowCache, cache);
        EXPECT_TRUE(change.mbResets ? fullyReset() : untouched());
    }

    // A move named by a tile root above resets only this frame's part.
    fill();
    light->OnNodeInvalidated(agent->GetNode());
    EXPECT_EQ(cache->mFrameCount, 0);
    EXPECT_TRUE(cache->mFrameKeys.empty());
    EXPECT_EQ(cache->mCachedCount, 1);
}

TEST_F(EnvironmentLightTest, TheLightFollowsItsNode)
{
    Agent* agent = AddLightWith(
        "Lamp", LightKey("EnvLight - Mobility", MakeEnvLightEnum<EnumQXLightEnvMobility>(eLightEnvMobility_Moveable)));
    ASSERT_NE(agent, nullptr);
    EnvironmentLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    CountingEnvLightAssignment group0(Manager(), 0);
    const Quaternion turn(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    agent->GetNode()->SetWorldTransform(Transform(turn, Vector3(0.5f, 1.0f, -2.0f)));
    EXPECT_EQ(light->mData.mPosition, Vector3(0.5f, 1.0f, -2.0f));
    EXPECT_EQ(light->mData.mRotation, turn);
    EXPECT_EQ(group0.mHeard, 1);

    // Moving the parent moves the light.
    Agent* holder = AddAgent("Holder", false);
    ASSERT_NE(holder, nullptr);
    PutUnder(agent, holder);
    holder->GetNode()->SetWorldPosition(Vector3(10.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(light->mData.mPosition.x, 10.5f);
    EXPECT_GE(group0.mHeard, 2);
}

TEST_F(EnvironmentLightTest, ALightBelowATileFollowsTheTileAgentsVisibility)
{
    Agent* tileAgent = AddAgent("Tile", false, true);
    Agent* other = AddAgent("OtherTile", false, true);
    Agent* agent = AddAgent("Lamp", true);
    ASSERT_TRUE(tileAgent && other && agent);
    EnvironmentLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    SetKey(tileAgent, "Runtime: Visible", false);
    SetKey(other, "Runtime: Visible", true);

    PutUnder(agent, tileAgent);
    EXPECT_EQ(light->mpTile, TileOf(tileAgent));
    EXPECT_EQ(light->GetTile(), TileOf(tileAgent));
    EXPECT_EQ(light->mData.mStateBits & EnvironmentLight::kSwitchTileVisible, 0u);
    SetKey(tileAgent, "Runtime: Visible", true);
    EXPECT_NE(light->mData.mStateBits & EnvironmentLight::kSwitchTileVisible, 0u);
    SetKey(tileAgent, "Runtime: Visible", false);
    EXPECT_EQ(light->mData.mStateBits & EnvironmentLight::kSwitchTileVisible, 0u);

    // To another tile: the first one's key no longer reaches the light.
    PutUnder(agent, other);
    EXPECT_EQ(light->mpTile, TileOf(other));
    EXPECT_NE(light->mData.mStateBits & EnvironmentLight::kSwitchTileVisible, 0u);
    SetKey(tileAgent, "Runtime: Visible", false);
    EXPECT_NE(light->mData.mStateBits & EnvironmentLight::kSwitchTileVisible, 0u);

    // Out of every tile: visible.
    SetKey(other, "Runtime: Visible", false);
    agent->GetNode()->Detach(false, true);
    EXPECT_EQ(light->mpTile, nullptr);
    EXPECT_NE(light->mData.mStateBits & EnvironmentLight::kSwitchTileVisible, 0u);
    SetKey(other, "Runtime: Visible", true);
    SetKey(other, "Runtime: Visible", false);
    EXPECT_NE(light->mData.mStateBits & EnvironmentLight::kSwitchTileVisible, 0u);
}

TEST_F(EnvironmentLightTest, SetUpTakesTheTileWithoutBindingItsVisibility)
{
    Agent* outer = AddAgent("Outer", false, true);
    Agent* inner = AddAgent("Inner", false, true);
    Agent* agent = AddAgent("Lamp", true, false, false);
    ASSERT_TRUE(outer && inner && agent);
    SetKey(inner, "Runtime: Visible", false);
    PutUnder(inner, outer);
    PutUnder(agent, inner);
    SetupAllAgentModules(agent);
    EnvironmentLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    // The nearer tile.
    EXPECT_EQ(light->mpTile, TileOf(inner));
    // Kept as set-up leaves it: visible, and the tile agent's key is not heard.
    EXPECT_NE(light->mData.mStateBits & EnvironmentLight::kSwitchTileVisible, 0u);
    SetKey(inner, "Runtime: Visible", true);
    SetKey(inner, "Runtime: Visible", false);
    EXPECT_NE(light->mData.mStateBits & EnvironmentLight::kSwitchTileVisible, 0u);
}

TEST_F(EnvironmentLightTest, DestroyingTheTilesAgentLeavesTheLightWithoutATile)
{
    Agent* tileAgent = AddAgent("Tile", false, true);
    Agent* agent = AddAgent("Lamp", true);
    ASSERT_TRUE(tileAgent && agent);
    EnvironmentLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    SetKey(tileAgent, "Runtime: Visible", false);
    PutUnder(agent, tileAgent);
    ASSERT_EQ(light->mData.mStateBits & EnvironmentLight::kSwitchTileVisible, 0u);
    mScene->DestroyAgent(tileAgent);
    mScene->ProcessPendingAgentDeletes();
    EXPECT_EQ(light->mpTile, nullptr);
    EXPECT_NE(light->mData.mStateBits & EnvironmentLight::kSwitchTileVisible, 0u);
}

// A light two nodes below a tile is not told when the tile goes: its visibility callback on the
// tile agent's keys must still go when the light does, or the next "Runtime: Visible" calls into
// a destroyed light.
TEST_F(EnvironmentLightTest, ALightLeavesTheTileAgentsKeysAfterTheTileHasGone)
{
    Agent* tileAgent = AddAgent("Tile", false, true);
    Agent* middle = AddAgent("Middle", false);
    Agent* agent = AddAgent("Lamp", true);
    ASSERT_TRUE(tileAgent && middle && agent);
    SetKey(tileAgent, "Runtime: Visible", true);
    PutUnder(middle, tileAgent);
    PutUnder(agent, middle);
    EnvironmentLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    EnvironmentTile* tile = TileOf(tileAgent);
    ASSERT_EQ(light->mpTile, tile);
    const MethodOptimizedImpl<EnvironmentLight, bool> pattern(light, &EnvironmentLight::SetTileVisible);
    PropertySet* tileProps = tileAgent->GetAgentProps();
    ASSERT_TRUE(tileProps->HasKeyCallback(Symbol("Runtime: Visible"), &pattern));

    // The light manager shuts the tile down (the scene going): only the middle node is detached.
    tile->Shutdown();
    EXPECT_EQ(light->GetTile(), nullptr);
    mScene->DestroyAgent(agent);
    mScene->ProcessPendingAgentDeletes();
    EXPECT_FALSE(tileProps->HasKeyCallback(Symbol("Runtime: Visible"), &pattern));
}

TEST_F(EnvironmentLightTest, ShuttingDownLeavesTheManagerTheKeysAndTheNode)
{
    Agent* agent =
        AddLightWith("Spot", LightKey("EnvLight - Type", MakeEnvLightEnum<EnumQXLightEnvType>(eLightEnvType_Spot)),
                     LightKey("EnvLight - Shadow Type", MakeEnvLightEnum<EnumQXLightEnvShadowType>(2)));
    ASSERT_NE(agent, nullptr);
    EnvironmentLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->GetLocalShadowCache(), nullptr);
    light->Shutdown();
    EXPECT_EQ(light->mpShadowCache, nullptr);
    EXPECT_EQ(light->mpAgent, nullptr);
    EXPECT_EQ(light->mpLightManager, nullptr);
    EXPECT_EQ(light->GetNode(), nullptr);
    EXPECT_FALSE(agent->GetNode()->IsStatic());
    EXPECT_EQ(ListOf(light), -1);
    EXPECT_EQ(Manager()->mLocalLightCount, 0);
    SetKey(agent, "EnvLight - Intensity", 4.0f);
    EXPECT_EQ(light->mData.mIntensity, 1.0f);
    light->Shutdown(); // again: nothing happens
    EXPECT_EQ(Manager()->mLocalLightCount, 0);

    // Destroying an agent takes its light out of the manager.
    Agent* other = AddAgent("Other", true);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(Manager()->mLightLists[1].GetCount(), 1);
    mScene->DestroyAgent(other);
    mScene->ProcessPendingAgentDeletes();
    EXPECT_EQ(Manager()->mLightLists[1].GetCount(), 0);
}

TEST_F(EnvironmentLightTest, ACopyTakesTheSettingsButNeitherTheCacheNorTheBindings)
{
    Agent* agent =
        AddLightWith("Spot", LightKey("EnvLight - Type", MakeEnvLightEnum<EnumQXLightEnvType>(eLightEnvType_Spot)),
                     LightKey("EnvLight - Shadow Type", MakeEnvLightEnum<EnumQXLightEnvShadowType>(1)),
                     LightKey("EnvLight - Shadow Gobo", Symbol("gobo")));
    ASSERT_NE(agent, nullptr);
    EnvironmentLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->GetLocalShadowCache(), nullptr);
    MetaClassDescription* description = GetMetaClassDescription<EnvironmentLight>();
    ASSERT_NE(description->mpVTable, nullptr);
    ASSERT_NE(description->mpVTable->mpCopyConstruct, nullptr);
    alignas(EnvironmentLight) unsigned char storage[sizeof(EnvironmentLight)];
    description->mpVTable->mpCopyConstruct(storage, light);
    auto* copy = reinterpret_cast<EnvironmentLight*>(storage);
    EXPECT_EQ(copy->mData.mType, eLightEnvType_Spot);
    EXPECT_EQ(copy->mShadowGobo, Symbol("gobo"));
    EXPECT_EQ(copy->mpAgent, agent);
    EXPECT_EQ(copy->mpLightManager, light->mpLightManager);
    EXPECT_EQ(copy->mpShadowCache, nullptr);
    EXPECT_EQ(copy->GetNode(), nullptr);
    EXPECT_EQ(ListOf(copy), -1);
    description->mpVTable->mpDestroy(copy);
    // The original is untouched.
    EXPECT_EQ(ListOf(light), 1);
    EXPECT_EQ(Manager()->mLocalLightCount, 1);
    EXPECT_NE(light->mpShadowCache, nullptr);
    SetKey(agent, "EnvLight - Intensity", 4.0f);
    EXPECT_EQ(light->mData.mIntensity, 4.0f);
}
} // namespace
