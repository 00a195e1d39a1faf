// The light instance: what the light module gives an agent, its keys' rules, its derived colour,
// its place in its scene and groups, its world position and its cached transform.

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "../SceneTestSupport.h"
#include "core/math/Quaternion.h"
#include "meta/EnumWrapperTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/light/LightInstance.h"
#include "scene/light/LightModule.h"
#include "scene/render/SceneRenderRecords.h"
#include "support/ModulePropertySetsSupport.h"
#include "support/TestFolderLocation.h"

namespace
{
class LightInstanceTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        WriteLightModuleDefaults(*ModuleSet(ModuleId::Light));
        mScene = mScenes.Make("lights.scene");
    }
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
        ModulePropertySetsTest::TearDown();
    }

    Agent* AddAgent(const char* name, bool withModule = true)
    {
        const std::string className = std::string("light_") + name + ".prop";
        Handle<PropertySet> classSet = scenetest::MakeClassSet(className.c_str());
        classSet.GetObject()->ClearParents(0);
        if (withModule && !AddModule(*classSet.GetObject(), ModuleId::Light))
            return nullptr;
        Agent* agent = scenetest::SceneHolder::AddAgent(mScene, name, classSet);
        if (agent != nullptr)
            SetupAgentModulesFully(agent);
        return agent;
    }
    static LightInstance* LightOf(Agent* agent) { return agent->GetNode()->GetObjData<LightInstance>(Symbol()); }
    template <class T>
    static void SetKey(Agent* agent, const char* key, const T& value)
    {
        PropertySet* props = agent->GetAgentProps();
        props->SetKeyValue(Symbol(key), value);
        props->CallPendingKeyCallbacks(true);
    }
    static Set<Symbol> Names(std::initializer_list<const char*> names)
    {
        Set<Symbol> set;
        for (const char* name : names)
            set.insert(Symbol(name));
        return set;
    }
    std::vector<LightInstance*> GroupLights(const char* name)
    {
        LightGroup* group = mScene->FindLightGroup(Symbol(name), false);
        std::vector<LightInstance*> lights;
        if (group)
            for (const Ptr<LightInstance>& light : group->mLights)
                lights.push_back(light.Get());
        return lights;
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
};

TEST_F(LightInstanceTest, AFreshLightHasTheModulesDefaults)
{
    Agent* plain = AddAgent("Plain", false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(LightOf(plain), nullptr);

    Agent* agent = AddAgent("Lamp");
    ASSERT_NE(agent, nullptr);
    LightInstance* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetAgent().Get(), agent);
    EXPECT_EQ(light->GetAgentName(), Symbol("Lamp"));
    EXPECT_EQ(light->mLightType.mLightType, LightType::ePointLight);
    EXPECT_EQ(light->mColor.r, 1.0f);
    EXPECT_EQ(light->mColor.a, 1.0f);
    EXPECT_EQ(light->mIntensity, 1.0f);
    EXPECT_EQ(light->mMinDistance, 0.01f);
    EXPECT_EQ(light->mMaxDistance, 2.0f);
    EXPECT_EQ(light->mShadowCascades, 1);
    EXPECT_EQ(light->mSpotOuterRadius, 0.9f);
    EXPECT_EQ(light->mCellBand0Color.r, 0.1f);
    EXPECT_TRUE(light->mbTurnedOn);
    EXPECT_FALSE(light->IsShadowCaster());
    EXPECT_EQ(light->mGroups, Names({"default"}));
    EXPECT_EQ(light->mFinalColor.r, 1.0f);
    EXPECT_EQ(light->mFinalColor.g, 1.0f);
    EXPECT_EQ(light->mFinalColor.b, 1.0f);
    EXPECT_EQ(light->mFinalColor.a, 0.0f);

    // In the scene's list, in its group, on its node.
    EXPECT_EQ(mScene->GetLights().GetHead(), light);
    EXPECT_EQ(GroupLights("default"), std::vector<LightInstance*>{light});
    EXPECT_EQ(light->GetNode(), agent->GetNode());
}

TEST_F(LightInstanceTest, TheFinalColourBlendsDarkToLightInLinearSpace)
{
    Agent* agent = AddAgent("ColourLamp");
    ASSERT_NE(agent, nullptr);
    LightInstance* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    SetKey(agent, "Light Color", Color(1.0f, 0.5f, 0.0f, 1.0f));
    SetKey(agent, "Light Intensity", 2.0f);
    SetKey(agent, "Light Dimmer", 0.5f);
    EXPECT_NEAR(light->mFinalColor.r, 1.0f, 1e-6f);
    EXPECT_NEAR(light->mFinalColor.g, 0.217638f, 1e-6f);
    EXPECT_EQ(light->mFinalColor.b, 0.0f);
    EXPECT_EQ(light->mFinalColor.a, 0.0f);

    SetKey(agent, "Light Color Dark", Color(0.5f, 0.5f, 0.5f, 1.0f));
    SetKey(agent, "Light Dimmer", 0.0f);
    // Only the dark colour remains, in linear space, times the intensity.
    EXPECT_NEAR(light->mFinalColor.r, 2.0f * std::pow(0.5f, 2.2f), 1e-6f);
    SetKey(agent, "Light Color Dark", Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(light->mFinalColor.r, 0.0f);
    SetKey(agent, "Light Color Correction", 0.25f);
    EXPECT_EQ(light->mFinalColor.a, 0.25f);
}

TEST_F(LightInstanceTest, KeysAreClampedAndNaNsNeverStored)
{
    Agent* agent = AddAgent("ClampedLamp");
    ASSERT_NE(agent, nullptr);
    LightInstance* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    struct Case
    {
        int32_t cascades;
        int32_t stored;
    };
    for (const Case c : {Case{0, 1}, Case{25, 10}, Case{-5, 1}, Case{1000000000, 10}, Case{4, 4}})
    {
        SetKey(agent, "Light Shadow Cascades", c.cascades);
        EXPECT_EQ(light->mShadowCascades, c.stored) << c.cascades;
    }
    SetKey(agent, "Light Wrap Around", -5.0f);
    EXPECT_EQ(light->mWrapAround, -0.999999f);
    SetKey(agent, "Light Wrap Around", 0.5f);
    EXPECT_EQ(light->mWrapAround, 0.5f);

    SetKey(agent, "Light Intensity", 3.0f);
    SetKey(agent, "Light Intensity", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(light->mIntensity, 3.0f);
    SetKey(agent, "Light Color", Color(std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(light->mColor.r, 1.0f);
    EXPECT_EQ(light->mFinalColor.r, 3.0f);

    LightType type;
    type.mLightType = LightType::ePointShadows;
    SetKey(agent, "Light Type", type);
    EXPECT_TRUE(light->IsShadowCaster());
    SetKey(agent, "Light Turned On", false);
    EXPECT_FALSE(light->IsShadowCaster());
    EnumLightCellBlendMode mode;
    mode.mVal = 3;
    SetKey(agent, "Cell Blend Mode", mode);
    EXPECT_EQ(light->mCellBlendMode, 3);
}

TEST_F(LightInstanceTest, WorldPositionFollowsTheKind)
{
    Agent* agent = AddAgent("Sun");
    ASSERT_NE(agent, nullptr);
    LightInstance* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    agent->GetNode()->SetWorldPosition(Vector3(0.0f, 5.0f, 0.0f));
    EXPECT_EQ(light->GetWorldPosition(), Vector3(0.0f, 5.0f, 0.0f));

    LightType type;
    type.mLightType = LightType::eDirectional;
    SetKey(agent, "Light Type", type);
    EXPECT_EQ(light->GetDirection(), Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(light->GetWorldPosition(), Vector3(0.0f, 5.0f, -1000.0f));

    // Turned to look along +X: 1000 units back along it.
    agent->GetNode()->SetWorldRotation(Quaternion(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
    const Vector3 turned = light->GetWorldPosition();
    EXPECT_NEAR(turned.x, -1000.0f, 1e-3f);
    EXPECT_NEAR(turned.y, 5.0f, 1e-4f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-3f);

    type.mLightType = 11; // of no kind
    SetKey(agent, "Light Type", type);
    EXPECT_EQ(light->GetWorldPosition(), Vector3::Zero);
    type.mLightType = LightType::eLightmapSpecular;
    SetKey(agent, "Light Type", type);
    EXPECT_EQ(light->GetWorldPosition(), Vector3(0.0f, 5.0f, 0.0f));
}

TEST_F(LightInstanceTest, TheCachedTransformIsRefreshedOnlyAfterTheNodeMoves)
{
    Agent* agent = AddAgent("MovingLamp");
    ASSERT_NE(agent, nullptr);
    LightInstance* light = LightOf(agent);
    ASSERT_NE(light, nullptr);
    light->GetGlobalTransform();
    EXPECT_FALSE(light->mbTransformDirty);

    agent->GetNode()->SetWorldPosition(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(light->mbTransformDirty);
    EXPECT_EQ(light->GetGlobalTransform().mTrans, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(light->mbTransformDirty);

    // Until the node moves again the cache is what is read.
    light->mCachedTransform.mTrans = Vector3(9.0f, 9.0f, 9.0f);
    EXPECT_EQ(light->GetGlobalTransform().mTrans, Vector3(9.0f, 9.0f, 9.0f));
    agent->GetNode()->SetWorldPosition(Vector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(light->GetGlobalTransform().mTrans, Vector3(4.0f, 5.0f, 6.0f));
}

TEST_F(LightInstanceTest, RegroupingLeavesAndRejoinsEveryNamedGroup)
{
    Agent* first = AddAgent("First");
    Agent* second = AddAgent("Second");
    ASSERT_NE(second, nullptr);
    LightInstance* a = LightOf(first);
    LightInstance* b = LightOf(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GroupLights("default"), (std::vector<LightInstance*>{a, b}));
    EXPECT_EQ(mScene->FindLightGroup(Symbol("rim"), false), nullptr);

    mScene->UpdateShadowLayers();
    SetKey(first, "Light Groups", Names({"default", "rim"}));
    EXPECT_EQ(a->mGroups, Names({"default", "rim"}));
    // A name in both sets moves the light to the end of that group; "rim" is made for it.
    EXPECT_EQ(GroupLights("default"), (std::vector<LightInstance*>{b, a}));
    EXPECT_EQ(GroupLights("rim"), std::vector<LightInstance*>{a});
    EXPECT_TRUE(mScene->mbShadowLayersDirty);

    SetKey(first, "Light Groups", Names({"rim"}));
    EXPECT_EQ(GroupLights("default"), std::vector<LightInstance*>{b});

    // A shadow caster shows in its groups' summary once it turns into one, and stops being an
    // active one when it is turned off.
    LightGroup* rim = mScene->FindLightGroup(Symbol("rim"), false);
    EXPECT_FALSE(rim->HasShadowLights());
    LightType type;
    type.mLightType = LightType::eDirectionalSceneShadows;
    SetKey(first, "Light Type", type);
    EXPECT_TRUE(rim->HasActiveShadowLights());
    SetKey(first, "Light Turned On", false);
    EXPECT_TRUE(rim->HasShadowLights());
    EXPECT_FALSE(rim->HasActiveShadowLights());
}

TEST_F(LightInstanceTest, DestroyingTheAgentTakesTheLightOutOfItsScene)
{
    Agent* first = AddAgent("Doomed");
    Agent* second = AddAgent("Survivor");
    ASSERT_NE(second, nullptr);
    LightInstance* b = LightOf(second);
    EXPECT_EQ(mScene->GetLights().GetCount(), 2);
    mScene->DestroyAgent(first);
    mScene->ProcessPendingAgentDeletes();
    EXPECT_EQ(mScene->GetLights().GetCount(), 1);
    EXPECT_EQ(mScene->GetLights().GetHead(), b);
    EXPECT_EQ(GroupLights("default"), std::vector<LightInstance*>{b});
    // Its callbacks went with it: the second light still follows its own keys.
    SetKey(second, "Light Intensity", 4.0f);
    EXPECT_EQ(b->mIntensity, 4.0f);
}

TEST_F(LightInstanceTest, TheModuleFileHoldsEveryKeyWithItsDefault)
{
    TempFolder temp("light_module_file");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<light module>/"));
    const Ptr<ResourceConcreteLocation> location(folder.Get());
    ASSERT_TRUE(RegisterLightProperties(location));
    EXPECT_TRUE(std::filesystem::exists(temp.mPath / "module_light.prop"));
    PropertySet read;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_light.prop"), read));
    EXPECT_EQ(read.GetNumKeys(false), 46);
    const float* minDistance = read.GetKeyValue<float>(Symbol("Light Min Distance"));
    ASSERT_NE(minDistance, nullptr);
    EXPECT_EQ(*minDistance, 0.01f);
    const LightType* type = read.GetKeyValue<LightType>(Symbol("Light Type"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->mLightType, LightType::ePointLight);
    const Set<Symbol>* groups = read.GetKeyValue<Set<Symbol>>(Symbol("Light Groups"));
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(*groups, Names({"default"}));
    const int32_t* cascades = read.GetKeyValue<int32_t>(Symbol("Light Shadow Cascades"));
    ASSERT_NE(cascades, nullptr);
    EXPECT_EQ(*cascades, 1);
}

TEST_F(LightInstanceTest, TheDescriptionListsTheToolsMembers)
{
    MetaClassDescription* d = GetMetaClassDescription<LightInstance>();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->GetName().c_str(), "LightInstance");
    const char* const names[] = {
        "mpAgent",         "mColor",           "mIntensity",          "mDiffuseIntensity", "mSpecularIntensity",
        "mCellBand0Color", "mCellBand1Color",  "mCellBand2Color",     "mCellBand3Color",   "mNPRSpecularIntensity",
        "mCellBlendMode",  "mCellBlendWeight", "mMaxDistance",        "mDimmer",           "mColorCorrection",
        "mLightType",      "mGroups",          "mbDynamicOnLightMap", "mLightBlendMask"};
    const MetaMemberDescription* member = d->mpFirstMember;
    for (const char* name : names)
    {
        ASSERT_NE(member, nullptr) << name;
        EXPECT_STREQ(member->mpName, name);
        member = member->mpNextMember;
    }
    EXPECT_EQ(member, nullptr);
    // Nothing is made through the description.
    EXPECT_EQ(d->New(), nullptr);
}
} // namespace
