// Cinematic lights and light rigs: what the two modules give an agent, their keys' rules, the
// light's direction from its node, the rig's lazily resolved slots and the use counts that let a
// light and its rigs go in either order.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "core/math/Quaternion.h"
#include "meta/EnumWrapperTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/light/CinematicLight.h"
#include "scene/light/CinematicLightContainers.h"
#include "scene/light/CinematicLightModules.h"
#include "scene/light/CinematicLightRig.h"
#include "scene/light/LightManager.h"
#include "support/ModulePropertySetsSupport.h"
#include "support/TestFolderLocation.h"

namespace
{
constexpr int32_t kKey = CinematicLightRig::eSlot_Key;
constexpr int32_t kFill = CinematicLightRig::eSlot_Fill;
constexpr int32_t kRim = CinematicLightRig::eSlot_Rim;

// A turn about +Y.
Quaternion TurnAboutY(float radians)
{
    return Quaternion(0.0f, std::sin(radians * 0.5f), 0.0f, std::cos(radians * 0.5f));
}

class CinematicLightTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        WriteCinematicLightModuleDefaults(*ModuleSet(ModuleId::CinLight));
        WriteCinematicLightRigModuleDefaults(*ModuleSet(ModuleId::CinLightRig));
        // Runtime key values outlive a scene under its agents' names: each test has a scene of its own.
        const std::string scene =
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".scene";
        mScene = mScenes.Make(scene.c_str());
    }
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
        ModulePropertySetsTest::TearDown();
    }

    Agent* AddAgent(const char* name, ModuleId module)
    {
        const std::string className = std::string("cin_") + name + ".prop";
        Handle<PropertySet> classSet = scenetest::MakeClassSet(className.c_str());
        classSet.GetObject()->ClearParents(0);
        if (module != ModuleId::Count && !AddModule(*classSet.GetObject(), module))
            return nullptr;
        Agent* agent = scenetest::SceneHolder::AddAgent(mScene, name, classSet);
        if (agent != nullptr)
            SetupAgentModulesFully(agent);
        return agent;
    }
    CinematicLight* AddLight(const char* name)
    {
        Agent* agent = AddAgent(name, ModuleId::CinLight);
        return agent != nullptr ? LightOf(agent) : nullptr;
    }
    // A rig naming the key, fill and rim light agents ("" leaves a slot empty).
    CinematicLightRig* AddRig(const char* name, const char* key, const char* fill, const char* rim)
    {
        Agent* agent = AddAgent(name, ModuleId::CinLightRig);
        if (agent == nullptr)
            return nullptr;
        SetKey(agent, "CinRig - Light Agent Key", Symbol(key));
        SetKey(agent, "CinRig - Light Agent Fill", Symbol(fill));
        SetKey(agent, "CinRig - Light Agent Rim", Symbol(rim));
        return RigOf(agent);
    }
    static CinematicLight* LightOf(Agent* agent) { return agent->GetNode()->GetObjData<CinematicLight>(Symbol()); }
    static CinematicLightRig* RigOf(Agent* agent) { return agent->GetNode()->GetObjData<CinematicLightRig>(Symbol()); }
    template <class T>
    static void SetKey(Agent* agent, const char* key, const T& value)
    {
        PropertySet* props = agent->GetAgentProps();
        props->SetKeyValue(Symbol(key), value);
        props->CallPendingKeyCallbacks(true);
    }
    // The use count the light keeps for the rig, 0 without an entry.
    static int32_t UseCount(const CinematicLight* light, const CinematicLightRig* rig)
    {
        int32_t count = 0;
        for (int32_t i = 0; i < light->mRigs.GetSize(); ++i)
            if (light->mRigs[i].mpRig == rig)
                count += light->mRigs[i].mCount;
        return count;
    }
    void Destroy(Agent* agent)
    {
        mScene->DestroyAgent(agent);
        mScene->ProcessPendingAgentDeletes();
    }
    LightManager& Manager() { return *mScene->GetLightManager(); }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
};

TEST_F(CinematicLightTest, AnAgentInheritingTheModuleGetsALightWithItsDefaults)
{
    Agent* plain = AddAgent("Plain", ModuleId::Count);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(LightOf(plain), nullptr);
    EXPECT_EQ(RigOf(plain), nullptr);

    Agent* agent = AddAgent("Key", ModuleId::CinLight);
    ASSERT_NE(agent, nullptr);
    CinematicLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(RigOf(agent), nullptr);
    EXPECT_EQ(light->GetAgent(), agent);
    EXPECT_EQ(light->GetAgentName(), Symbol("Key"));
    EXPECT_EQ(light->mpScene, mScene);
    EXPECT_EQ(light->mpLightManager, mScene->GetLightManagerIfAny());
    EXPECT_EQ(light->GetNode(), agent->GetNode());
    EXPECT_EQ(light->mColor, Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(light->mIntensity, 1.0f);
    EXPECT_EQ(light->mDimmer, 1.0f);
    EXPECT_EQ(light->mIntensityDiffuse, 1.0f);
    EXPECT_EQ(light->mIntensitySpecular, 1.0f);
    EXPECT_EQ(light->mNPRBanding, 1.0f);
    EXPECT_EQ(light->mNPRBandThresholds, Vector3(0.1f, 0.3f, 0.6f));
    EXPECT_EQ(light->mShadowIntensity, 1.0f);
    EXPECT_EQ(light->mOpacity, 1.0f);
    EXPECT_EQ(light->mWrap, 0.0f);
    EXPECT_EQ(light->mSwitches, uint32_t{CinematicLight::eSwitch_Enabled});
    EXPECT_EQ(light->mHBAOParticipation, 0);
    // An unturned node shines along +Z.
    EXPECT_EQ(light->mDirection, Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(light->mRigs.GetSize(), 0);

    EXPECT_EQ(Manager().mCinematicLights.GetCount(), 1);
    EXPECT_EQ(Manager().FindCinematicLight(Symbol("Key")), light);
    EXPECT_EQ(Manager().FindCinematicLight(Symbol("Plain")), nullptr);
}

TEST_F(CinematicLightTest, AnAgentInheritingTheRigModuleGetsARigWithItsDefaults)
{
    Agent* agent = AddAgent("Rig", ModuleId::CinLightRig);
    ASSERT_NE(agent, nullptr);
    CinematicLightRig* rig = RigOf(agent);
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(LightOf(agent), nullptr);
    EXPECT_EQ(rig->GetAgentName(), Symbol("Rig"));
    EXPECT_EQ(rig->mpScene, mScene);
    EXPECT_EQ(rig->mpLightManager, mScene->GetLightManagerIfAny());
    for (int32_t slot = 0; slot < CinematicLightRig::kSlotCount; ++slot)
    {
        EXPECT_TRUE(rig->mLightAgentNames[slot].IsEmpty()) << slot;
        EXPECT_EQ(rig->mpLights[slot], nullptr) << slot;
    }
    EXPECT_EQ(rig->mIntensityEnvLight, 1.0f);
    EXPECT_EQ(rig->mIntensityCinLight, 1.0f);
    EXPECT_EQ(rig->mShadowMaxDistance, 10.0f);
    EXPECT_EQ(rig->mShadowSoftness, 0.3f);
    EXPECT_EQ(rig->mSwitches, 0u);
    EXPECT_EQ(Manager().mCinematicLightRigs.GetCount(), 1);
    EXPECT_EQ(Manager().FindCinematicLightRig(Symbol("Rig")), rig);
}

TEST_F(CinematicLightTest, TheLightsKeysStoreWhatDiffers)
{
    Agent* agent = AddAgent("Key", ModuleId::CinLight);
    ASSERT_NE(agent, nullptr);
    CinematicLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);

    SetKey(agent, "CinLight - Color", Color(1.0f, 0.5f, 0.25f, 0.5f));
    SetKey(agent, "CinLight - Intensity", 2.0f);
    SetKey(agent, "CinLight - Dimmer", 0.5f);
    SetKey(agent, "CinLight - Intensity Diffuse", 0.75f);
    SetKey(agent, "CinLight - Intensity Specular", 0.25f);
    SetKey(agent, "CinLight - NPR Banding", 3.0f);
    SetKey(agent, "CinLight - Shadow Intensity", 0.125f);
    SetKey(agent, "CinLight - Opacity", 0.625f);
    SetKey(agent, "CinLight - Wrap", 0.375f);
    EnumHBAOParticipationType forceOff;
    forceOff.mVal = 2;
    SetKey(agent, "CinLight - HBAO Participation Type", forceOff);
    EXPECT_EQ(light->mColor, Color(1.0f, 0.5f, 0.25f, 0.5f));
    EXPECT_EQ(light->mIntensity, 2.0f);
    EXPECT_EQ(light->mDimmer, 0.5f);
    EXPECT_EQ(light->mIntensityDiffuse, 0.75f);
    EXPECT_EQ(light->mIntensitySpecular, 0.25f);
    EXPECT_EQ(light->mNPRBanding, 3.0f);
    EXPECT_EQ(light->mShadowIntensity, 0.125f);
    EXPECT_EQ(light->mOpacity, 0.625f);
    EXPECT_EQ(light->mWrap, 0.375f);
    EXPECT_EQ(light->mHBAOParticipation, 2);

    SetKey(agent, "CinLight - Enabled", false);
    EXPECT_FALSE(light->IsEnabled());
    SetKey(agent, "CinLight - Enabled", true);
    EXPECT_TRUE(light->IsEnabled());

    // The band thresholds move only by a squared distance of at least 1e-8.
    SetKey(agent, "CinLight - NPR Band Thresholds", Vector3(0.1f, 0.3f, 0.60005f));
    EXPECT_EQ(light->mNPRBandThresholds, Vector3(0.1f, 0.3f, 0.6f));
    SetKey(agent, "CinLight - NPR Band Thresholds", Vector3(0.1f, 0.3f, 0.6002f));
    EXPECT_EQ(light->mNPRBandThresholds, Vector3(0.1f, 0.3f, 0.6002f));
}

TEST_F(CinematicLightTest, TheRigsKeysStoreTheirValues)
{
    Agent* agent = AddAgent("Rig", ModuleId::CinLightRig);
    ASSERT_NE(agent, nullptr);
    CinematicLightRig* rig = RigOf(agent);
    ASSERT_NE(rig, nullptr);
    SetKey(agent, "CinRig - Light Agent Key", Symbol("K"));
    SetKey(agent, "CinRig - Light Agent Fill", Symbol("F"));
    SetKey(agent, "CinRig - Light Agent Rim", Symbol("R"));
    SetKey(agent, "CinRig - Intensity EnvLight", 0.5f);
    SetKey(agent, "CinRig - Intensity CinLight", 2.0f);
    SetKey(agent, "CinRig - Shadow Max Distance", 25.0f);
    SetKey(agent, "CinRig - Shadow Softness", 0.75f);
    SetKey(agent, "CinRig - Shadow Enable", true);
    EXPECT_EQ(rig->mLightAgentNames[kKey], Symbol("K"));
    EXPECT_EQ(rig->mLightAgentNames[kFill], Symbol("F"));
    EXPECT_EQ(rig->mLightAgentNames[kRim], Symbol("R"));
    EXPECT_EQ(rig->mIntensityEnvLight, 0.5f);
    EXPECT_EQ(rig->mIntensityCinLight, 2.0f);
    EXPECT_EQ(rig->mShadowMaxDistance, 25.0f);
    EXPECT_EQ(rig->mShadowSoftness, 0.75f);
    EXPECT_TRUE(rig->AreShadowsEnabled());
    SetKey(agent, "CinRig - Shadow Enable", false);
    EXPECT_FALSE(rig->AreShadowsEnabled());
}

TEST_F(CinematicLightTest, TheDirectionFollowsTheNodesWorldRotation)
{
    Agent* parent = AddAgent("Arm", ModuleId::Count);
    Agent* agent = AddAgent("Key", ModuleId::CinLight);
    ASSERT_TRUE(parent && agent);
    CinematicLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);

    // A quarter turn about +Y takes +Z to +X.
    agent->GetNode()->SetWorldRotation(TurnAboutY(1.5707964f));
    EXPECT_NEAR(light->mDirection.x, 1.0f, 1e-6f);
    EXPECT_NEAR(light->mDirection.y, 0.0f, 1e-6f);
    EXPECT_NEAR(light->mDirection.z, 0.0f, 1e-6f);

    // Through the parent: the world rotation is what counts.
    agent->GetNode()->SetWorldRotation(Quaternion());
    agent->GetNode()->SetParent(parent->GetNode(), true);
    parent->GetNode()->SetWorldRotation(TurnAboutY(3.1415927f));
    EXPECT_NEAR(light->mDirection.x, 0.0f, 1e-6f);
    EXPECT_NEAR(light->mDirection.z, -1.0f, 1e-6f);
}

TEST_F(CinematicLightTest, ATurnBelowTheThresholdKeepsTheStoredDirection)
{
    Agent* agent = AddAgent("Key", ModuleId::CinLight);
    ASSERT_NE(agent, nullptr);
    CinematicLight* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    // 5e-5 radians moves the direction by a squared 2.5e-9, below 1e-8.
    agent->GetNode()->SetWorldRotation(TurnAboutY(5e-5f));
    EXPECT_EQ(light->mDirection, Vector3(0.0f, 0.0f, 1.0f));
    // 2e-4 radians moves it by a squared 4e-8.
    agent->GetNode()->SetWorldRotation(TurnAboutY(2e-4f));
    EXPECT_NEAR(light->mDirection.x, 2e-4f, 1e-7f);
    EXPECT_NE(light->mDirection, Vector3(0.0f, 0.0f, 1.0f));
}

TEST_F(CinematicLightTest, ALightSetUpOnATurnedNodeStartsWithItsDirection)
{
    Agent* agent = AddAgent("Key", ModuleId::CinLight);
    ASSERT_NE(agent, nullptr);
    agent->GetNode()->SetWorldRotation(TurnAboutY(1.5707964f));
    auto* light = new CinematicLight();
    light->Init(agent);
    EXPECT_NEAR(light->mDirection.x, 1.0f, 1e-6f);
    EXPECT_NEAR(light->mDirection.z, 0.0f, 1e-6f);
    delete light;
}

TEST_F(CinematicLightTest, SlotsResolveOnlyWhenAskedAndFindLightsMadeLater)
{
    CinematicLightRig* rig = AddRig("Rig", "Key", "Fill", "");
    ASSERT_NE(rig, nullptr);
    // No light yet: the slots stay empty and nothing is kept.
    EXPECT_EQ(rig->GetLight(kKey), nullptr);
    EXPECT_EQ(rig->mpLights[kKey], nullptr);

    CinematicLight* key = AddLight("Key");
    CinematicLight* fill = AddLight("Fill");
    ASSERT_TRUE(key && fill);
    // Nothing is resolved until a slot is asked for.
    EXPECT_EQ(rig->mpLights[kKey], nullptr);
    EXPECT_EQ(rig->mpLights[kFill], nullptr);
    EXPECT_EQ(UseCount(key, rig), 0);

    EXPECT_EQ(rig->GetLight(kKey), key);
    EXPECT_EQ(rig->mpLights[kKey], key);
    EXPECT_EQ(rig->mpLights[kFill], nullptr);
    EXPECT_EQ(UseCount(key, rig), 1);
    // Asking again keeps the resolved light and counts nothing more.
    EXPECT_EQ(rig->GetLight(kKey), key);
    EXPECT_EQ(UseCount(key, rig), 1);
    EXPECT_EQ(rig->GetLight(kFill), fill);
    EXPECT_EQ(rig->GetLight(kRim), nullptr);

    // Another name clears the slot; the next request looks the new name up.
    SetKey(rig->GetAgent(), "CinRig - Light Agent Key", Symbol("Fill"));
    EXPECT_EQ(rig->mpLights[kKey], nullptr);
    EXPECT_EQ(UseCount(key, rig), 0);
    EXPECT_EQ(rig->GetLight(kKey), fill);
    EXPECT_EQ(UseCount(fill, rig), 2);
}

TEST_F(CinematicLightTest, SlotsOutOfRangeOrEmptyOrWithoutAManagerGiveNull)
{
    CinematicLightRig* rig = AddRig("Rig", "Key", "", "");
    CinematicLight* key = AddLight("Key");
    ASSERT_TRUE(rig && key);
    EXPECT_EQ(rig->GetLight(-1), nullptr);
    EXPECT_EQ(rig->GetLight(CinematicLightRig::kSlotCount), nullptr);
    EXPECT_EQ(rig->GetLight(kFill), nullptr);
    rig->SetLightAgent(-1, Symbol("Key"));
    rig->SetLightAgent(CinematicLightRig::kSlotCount, Symbol("Key"));

    CinematicLightRig loose;
    loose.SetLightAgent(kKey, Symbol("Key"));
    EXPECT_EQ(loose.GetLight(kKey), nullptr);
    loose.SetShadowEnable(true);
    EXPECT_EQ(loose.GetShadowLight(), nullptr);
    EXPECT_EQ(key->mRigs.GetSize(), 0);
}

TEST_F(CinematicLightTest, ALightNamedInTwoSlotsOfOneRigCountsBoth)
{
    CinematicLightRig* rig = AddRig("Rig", "Key", "Key", "");
    CinematicLight* key = AddLight("Key");
    ASSERT_TRUE(rig && key);
    ASSERT_EQ(rig->GetLight(kKey), key);
    ASSERT_EQ(rig->GetLight(kFill), key);
    ASSERT_EQ(key->mRigs.GetSize(), 1);
    EXPECT_EQ(key->mRigs[0].mpRig, rig);
    EXPECT_EQ(key->mRigs[0].mCount, 2);

    SetKey(rig->GetAgent(), "CinRig - Light Agent Fill", Symbol("Other"));
    ASSERT_EQ(key->mRigs.GetSize(), 1);
    EXPECT_EQ(key->mRigs[0].mCount, 1);
    SetKey(rig->GetAgent(), "CinRig - Light Agent Key", Symbol("Other"));
    EXPECT_EQ(key->mRigs.GetSize(), 0);
    // The same name again changes nothing.
    SetKey(rig->GetAgent(), "CinRig - Light Agent Key", Symbol("Other"));
    EXPECT_EQ(rig->mLightAgentNames[kKey], Symbol("Other"));
}

TEST_F(CinematicLightTest, ALightUsedByTwoRigsLosesOnlyTheRigThatGoes)
{
    CinematicLightRig* first = AddRig("First", "Key", "", "");
    CinematicLightRig* second = AddRig("Second", "", "", "Key");
    CinematicLight* key = AddLight("Key");
    ASSERT_TRUE(first && second && key);
    ASSERT_EQ(first->GetLight(kKey), key);
    ASSERT_EQ(second->GetLight(kRim), key);
    ASSERT_EQ(key->mRigs.GetSize(), 2);

    Destroy(second->GetAgent());
    ASSERT_EQ(key->mRigs.GetSize(), 1);
    EXPECT_EQ(key->mRigs[0].mpRig, first);
    EXPECT_EQ(key->mRigs[0].mCount, 1);
    EXPECT_EQ(Manager().mCinematicLightRigs.GetCount(), 1);
}

TEST_F(CinematicLightTest, TheShadowLightIsTheFirstResolvingSlotWhenShadowsAreOn)
{
    CinematicLightRig* rig = AddRig("Rig", "Key", "Fill", "Rim");
    CinematicLight* key = AddLight("Key");
    CinematicLight* fill = AddLight("Fill");
    CinematicLight* rim = AddLight("Rim");
    ASSERT_TRUE(rig && key && fill && rim);
    EXPECT_EQ(rig->GetShadowLight(), nullptr);
    SetKey(rig->GetAgent(), "CinRig - Shadow Enable", true);
    EXPECT_EQ(rig->GetShadowLight(), key);

    // Only the rim light present.
    Destroy(key->GetAgent());
    Destroy(fill->GetAgent());
    EXPECT_EQ(rig->GetShadowLight(), rim);
    // An empty name is skipped, not an end.
    SetKey(rig->GetAgent(), "CinRig - Light Agent Key", Symbol());
    EXPECT_EQ(rig->GetShadowLight(), rim);
    SetKey(rig->GetAgent(), "CinRig - Shadow Enable", false);
    EXPECT_EQ(rig->GetShadowLight(), nullptr);
}

TEST_F(CinematicLightTest, TheRigAdjustsTheMeshsLightingFlags)
{
    struct Row
    {
        float mCinematic;
        float mEnvironment;
        uint32_t mFirstIn, mSecondIn;
        uint32_t mFirstOut, mSecondOut;
    };
    const Row rows[] = {
        {1.0f, 1.0f, 0x1, 0xFF, 0x21, 0xFF},
        {0.0f, 1.0f, 0x1, 0xFF, 0x1, 0xFF},
        {1.0f, 0.0f, 0x0, 0xFF, 0x20, 0xAF},
        {0.000001f, 0.000001f, 0x0, 0x50, 0x0, 0x50},
        {0.000002f, 0.0000005f, 0x20, 0x51, 0x20, 0x01},
        {-1.0f, -1.0f, 0x4, 0x10, 0x4, 0x0},
    };
    CinematicLightRig rig;
    for (const Row& row : rows)
    {
        rig.SetIntensityCinLight(row.mCinematic);
        rig.SetIntensityEnvLight(row.mEnvironment);
        uint32_t first = row.mFirstIn;
        uint32_t second = row.mSecondIn;
        rig.AdjustPassFlags(first, second);
        EXPECT_EQ(first, row.mFirstOut) << row.mCinematic << " " << row.mEnvironment;
        EXPECT_EQ(second, row.mSecondOut) << row.mCinematic << " " << row.mEnvironment;
    }
}

TEST_F(CinematicLightTest, DestroyingALightAgentClearsTheRigsSlotsUntilAnotherLightHasTheName)
{
    CinematicLightRig* first = AddRig("First", "Key", "", "");
    CinematicLightRig* second = AddRig("Second", "", "Key", "Key");
    CinematicLight* key = AddLight("Key");
    ASSERT_TRUE(first && second && key);
    ASSERT_EQ(first->GetLight(kKey), key);
    ASSERT_EQ(second->GetLight(kFill), key);
    ASSERT_EQ(second->GetLight(kRim), key);

    Destroy(key->GetAgent());
    EXPECT_EQ(first->mpLights[kKey], nullptr);
    EXPECT_EQ(second->mpLights[kFill], nullptr);
    EXPECT_EQ(second->mpLights[kRim], nullptr);
    EXPECT_EQ(first->GetLight(kKey), nullptr);
    EXPECT_EQ(Manager().mCinematicLights.GetCount(), 0);

    CinematicLight* again = AddLight("Key");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(first->GetLight(kKey), again);
    EXPECT_EQ(second->GetLight(kRim), again);
    EXPECT_EQ(UseCount(again, first), 1);
    EXPECT_EQ(UseCount(again, second), 1);
}

TEST_F(CinematicLightTest, ARigGoingFirstLeavesItsLightsWithoutItsEntry)
{
    CinematicLightRig* rig = AddRig("Rig", "Key", "Key", "Rim");
    CinematicLight* key = AddLight("Key");
    CinematicLight* rim = AddLight("Rim");
    ASSERT_TRUE(rig && key && rim);
    ASSERT_EQ(rig->GetLight(kKey), key);
    ASSERT_EQ(rig->GetLight(kFill), key);
    ASSERT_EQ(rig->GetLight(kRim), rim);
    Destroy(rig->GetAgent());
    EXPECT_EQ(key->mRigs.GetSize(), 0);
    EXPECT_EQ(rim->mRigs.GetSize(), 0);
    // The lights go afterwards with nothing left to tell.
    Destroy(key->GetAgent());
    Destroy(rim->GetAgent());
    EXPECT_EQ(Manager().mCinematicLights.GetCount(), 0);
}

TEST_F(CinematicLightTest, ARenamedLightGivesBackTheSlotThatNamedItsOldName)
{
    CinematicLightRig* rig = AddRig("Rig", "Key", "", "");
    CinematicLight* key = AddLight("Key");
    ASSERT_TRUE(rig && key);
    ASSERT_EQ(rig->GetLight(kKey), key);
    ASSERT_EQ(UseCount(key, rig), 1);

    key->GetAgent()->Rename("Renamed");
    ASSERT_EQ(key->GetAgentName(), Symbol("Renamed"));
    // The slot names "Key", which no light answers to now: the renamed light no longer counts the
    // slot, so that it cannot tell a rig that has gone.
    EXPECT_EQ(rig->GetLight(kKey), nullptr);
    EXPECT_EQ(rig->mpLights[kKey], nullptr);
    EXPECT_EQ(UseCount(key, rig), 0);
    Destroy(rig->GetAgent());
    Destroy(key->GetAgent());
    EXPECT_EQ(Manager().mCinematicLights.GetCount(), 0);
}

TEST_F(CinematicLightTest, TheLightManagersShutdownLetsBothSidesGo)
{
    CinematicLightRig* rig = AddRig("Rig", "Key", "", "");
    Agent* keyAgent = AddAgent("Key", ModuleId::CinLight);
    ASSERT_TRUE(rig && keyAgent);
    CinematicLight* key = LightOf(keyAgent);
    ASSERT_EQ(rig->GetLight(kKey), key);

    Manager().Shutdown();
    EXPECT_EQ(Manager().mCinematicLights.GetCount(), 0);
    EXPECT_EQ(Manager().mCinematicLightRigs.GetCount(), 0);
    EXPECT_EQ(key->mpLightManager, nullptr);
    EXPECT_EQ(key->GetAgent(), nullptr);
    EXPECT_EQ(key->GetNode(), nullptr);
    EXPECT_EQ(key->mRigs.GetSize(), 0);
    EXPECT_EQ(rig->mpLightManager, nullptr);
    EXPECT_EQ(rig->mpLights[kKey], nullptr);
    EXPECT_EQ(rig->GetLight(kKey), nullptr);
    // The keys no longer reach them.
    SetKey(keyAgent, "CinLight - Intensity", 5.0f);
    EXPECT_EQ(key->mIntensity, 1.0f);
    EXPECT_FALSE(keyAgent->GetAgentProps()->RemoveAllCallbacks(key, Symbol()));
    key->Shutdown(); // a second time does nothing
    rig->Shutdown();
}

TEST_F(CinematicLightTest, KeysAreBoundInTheModulesOrder)
{
    Agent* lightAgent = AddAgent("Key", ModuleId::CinLight);
    Agent* rigAgent = AddAgent("Rig", ModuleId::CinLightRig);
    ASSERT_TRUE(lightAgent && rigAgent);
    // The module's keys in the order of the agent's callback records, oldest first.
    auto boundKeys = [](Agent* agent, const std::vector<std::string>& moduleKeys) {
        std::vector<std::string> keys;
        PropertySet* props = agent->GetAgentProps();
        PropertySet::KeyCallbacks* record = props->FindKeyCallbacks(Symbol(moduleKeys.front().c_str()));
        while (record != nullptr && record->mpOlder != nullptr)
            record = record->mpOlder;
        for (; record != nullptr; record = record->mpNewer)
            for (const std::string& key : moduleKeys)
                if (record->mKey == Symbol(key.c_str()))
                    keys.push_back(key);
        return keys;
    };
    const std::vector<std::string> lightKeys = {
        "CinLight - Color",
        "CinLight - Intensity",
        "CinLight - Dimmer",
        "CinLight - Intensity Diffuse",
        "CinLight - Intensity Specular",
        "CinLight - NPR Banding",
        "CinLight - NPR Band Thresholds",
        "CinLight - Shadow Intensity",
        "CinLight - Opacity",
        "CinLight - Wrap",
        "CinLight - Enabled",
        "CinLight - HBAO Participation Type",
    };
    const std::vector<std::string> rigKeys = {
        "CinRig - Light Agent Key",     "CinRig - Light Agent Fill",   "CinRig - Light Agent Rim",
        "CinRig - Intensity EnvLight",  "CinRig - Intensity CinLight", "CinRig - Shadow Enable",
        "CinRig - Shadow Max Distance", "CinRig - Shadow Softness",
    };
    EXPECT_EQ(boundKeys(lightAgent, lightKeys), lightKeys);
    EXPECT_EQ(boundKeys(rigAgent, rigKeys), rigKeys);
}

TEST_F(CinematicLightTest, TheModuleFilesHoldEveryKeyWithItsDefault)
{
    TempFolder temp("cin_light_modules");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<cin light modules>/"));
    const Ptr<ResourceConcreteLocation> location(folder.Get());
    ASSERT_TRUE(RegisterCinematicLightModule(location));
    ASSERT_TRUE(RegisterCinematicLightRigModule(location));
    EXPECT_TRUE(std::filesystem::exists(temp.mPath / "module_cin_light.prop"));
    EXPECT_TRUE(std::filesystem::exists(temp.mPath / "module_cin_lightrig.prop"));

    PropertySet light;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_cin_light.prop"), light));
    EXPECT_EQ(light.GetNumKeys(false), 12);
    const Color* color = light.GetKeyValue<Color>(Symbol("CinLight - Color"));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(*color, Color(1.0f, 1.0f, 1.0f, 1.0f));
    const Vector3* thresholds = light.GetKeyValue<Vector3>(Symbol("CinLight - NPR Band Thresholds"));
    ASSERT_NE(thresholds, nullptr);
    EXPECT_EQ(*thresholds, Vector3(0.1f, 0.3f, 0.6f));
    const float* wrap = light.GetKeyValue<float>(Symbol("CinLight - Wrap"));
    ASSERT_NE(wrap, nullptr);
    EXPECT_EQ(*wrap, 0.0f);
    const bool* enabled = light.GetKeyValue<bool>(Symbol("CinLight - Enabled"));
    ASSERT_NE(enabled, nullptr);
    EXPECT_TRUE(*enabled);
    const auto* hbao = light.GetKeyValue<EnumHBAOParticipationType>(Symbol("CinLight - HBAO Participation Type"));
    ASSERT_NE(hbao, nullptr);
    EXPECT_EQ(hbao->mVal, 0);

    PropertySet rig;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_cin_lightrig.prop"), rig));
    EXPECT_EQ(rig.GetNumKeys(false), 8);
    const Symbol* fill = rig.GetKeyValue<Symbol>(Symbol("CinRig - Light Agent Fill"));
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(fill->IsEmpty());
    const bool* shadows = rig.GetKeyValue<bool>(Symbol("CinRig - Shadow Enable"));
    ASSERT_NE(shadows, nullptr);
    EXPECT_FALSE(*shadows);
    const float* distance = rig.GetKeyValue<float>(Symbol("CinRig - Shadow Max Distance"));
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(*distance, 10.0f);
    const float* softness = rig.GetKeyValue<float>(Symbol("CinRig - Shadow Softness"));
    ASSERT_NE(softness, nullptr);
    EXPECT_EQ(*softness, 0.3f);
}

TEST_F(CinematicLightTest, TheDescriptionsMakeDetachedCopies)
{
    MetaClassDescription* lightType = GetMetaClassDescription<CinematicLight>();
    MetaClassDescription* rigType = GetMetaClassDescription<CinematicLightRig>();
    MetaClassDescription* entries = GetMetaClassDescription<DCArray<CinematicLight::LightRigEntry>>();
    ASSERT_TRUE(lightType && rigType && entries);
    EXPECT_STREQ(lightType->GetName().c_str(), "CinematicLight");
    EXPECT_STREQ(rigType->GetName().c_str(), "CinematicLightRig");
    EXPECT_STREQ(entries->GetName().c_str(), "DCArray<CinematicLight::LightRigEntry>");
    EXPECT_STREQ(GetMetaClassDescription<CinematicLight::LightRigEntry>()->GetName().c_str(),
                 "CinematicLight::LightRigEntry");
    EXPECT_EQ(lightType->mpFirstMember, nullptr);
    EXPECT_EQ(rigType->mpFirstMember, nullptr);
    EXPECT_EQ(GetMetaClassDescription<CinematicLight::LightRigEntry>()->mpFirstMember, nullptr);

    CinematicLightRig* rig = AddRig("Rig", "Key", "", "");
    CinematicLight* key = AddLight("Key");
    ASSERT_TRUE(rig && key);
    ASSERT_EQ(rig->GetLight(kKey), key);
    SetKey(key->GetAgent(), "CinLight - Intensity", 3.0f);

    void* lightCopy = lightType->New();
    ASSERT_NE(lightCopy, nullptr);
    lightType->Destroy(lightCopy);
    lightType->CopyConstruct(lightCopy, key);
    auto* copy = static_cast<CinematicLight*>(lightCopy);
    EXPECT_EQ(copy->mIntensity, 3.0f);
    EXPECT_EQ(copy->mpScene, mScene);
    EXPECT_EQ(copy->GetAgent(), nullptr);
    EXPECT_EQ(copy->GetNode(), nullptr);
    EXPECT_EQ(copy->mpLightManager, nullptr);
    EXPECT_EQ(copy->mRigs.GetSize(), 0);
    lightType->Delete(lightCopy);

    void* rigCopy = rigType->New();
    ASSERT_NE(rigCopy, nullptr);
    rigType->Destroy(rigCopy);
    rigType->CopyConstruct(rigCopy, rig);
    auto* copiedRig = static_cast<CinematicLightRig*>(rigCopy);
    EXPECT_EQ(copiedRig->mLightAgentNames[kKey], Symbol("Key"));
    EXPECT_EQ(copiedRig->mpLights[kKey], nullptr);
    EXPECT_EQ(copiedRig->GetLight(kKey), nullptr);
    rigType->Delete(rigCopy);

    // The originals are untouched by their copies' going.
    EXPECT_EQ(Manager().mCinematicLights.GetCount(), 1);
    EXPECT_EQ(Manager().mCinematicLightRigs.GetCount(), 1);
    EXPECT_EQ(UseCount(key, rig), 1);
    EXPECT_EQ(rig->GetLight(kKey), key);
}
} // namespace
