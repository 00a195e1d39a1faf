// The small modules of the light environment: light probes and environments (their module files,
// what they give an agent, their keys, their registration and shut-down, the choice of a group's
// environment), the agent state module's file, and the light environment's flag-set descriptions.

#include <filesystem>
#include <string>

#include "../SceneTestSupport.h"
#include "containers/Map.h"
#include "meta/MetaClassDescription.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyContainers.h"
#include "properties/PropertyFileIO.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/light/AgentStateModule.h"
#include "scene/light/Environment.h"
#include "scene/light/LightEnvFlagSets.h"
#include "scene/light/LightManager.h"
#include "scene/light/LightProbe.h"
#include "support/ModulePropertySetsSupport.h"
#include "support/TestFolderLocation.h"

namespace
{
class LightEnvModulesTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        WriteLightProbeModuleDefaults(*ModuleSet(ModuleId::LightProbe));
        WriteEnvironmentModuleDefaults(*ModuleSet(ModuleId::Environment));
        WriteStateModuleDefaults(*ModuleSet(ModuleId::AgentState));
        mScene = mScenes.Make("light_env_modules.scene");
    }
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
        ModulePropertySetsTest::TearDown();
    }

    // An agent inheriting the module, named for the test (agent property sets outlive their agents
    // under their names), its keys set before its modules are.
    template <class... Keys>
    Agent* AddAgent(const char* baseName, ModuleId module, Keys... keys)
    {
        const std::string name =
            std::string(baseName) + "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Handle<PropertySet> classSet = scenetest::MakeClassSet(("light_env_" + name + ".prop").c_str());
        classSet.GetObject()->ClearParents(0);
        if (module != ModuleId::Count && !AddModule(*classSet.GetObject(), module))
            return nullptr;
        Agent* agent = scenetest::SceneHolder::AddAgent(mScene, name.c_str(), classSet);
        if (agent == nullptr)
            return nullptr;
        (keys(*agent->GetAgentProps()), ...);
        SetupAllAgentModules(agent);
        return agent;
    }
    template <class T>
    static void SetKey(Agent* agent, const char* key, const T& value)
    {
        PropertySet* props = agent->GetAgentProps();
        props->SetKeyValue(Symbol(key), value);
        props->CallPendingKeyCallbacks(true);
    }
    static Ptr<ResourceConcreteLocation> Folder(TempFolder& temp)
    {
        Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<light env modules>/"));
        return Ptr<ResourceConcreteLocation>(folder.Get());
    }
    LightManager* Manager() { return mScene->GetLightManager(); }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
};

template <class T>
auto ModuleKey(const char* key, T value)
{
    return [key, value](PropertySet& props) { props.SetKeyValue(Symbol(key), value); };
}

TEST_F(LightEnvModulesTest, TheModuleFilesHoldTheirKeysAndDefaults)
{
    TempFolder temp("light_env_module_files");
    const Ptr<ResourceConcreteLocation> location = Folder(temp);
    ASSERT_TRUE(RegisterLightProbeModule(location));
    ASSERT_TRUE(RegisterEnvironmentModule(location));
    ASSERT_TRUE(RegisterStateModule(location));

    PropertySet probe;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_lightprobe.prop"), probe));
    EXPECT_EQ(probe.GetNumKeys(false), 6);
    ASSERT_NE(probe.GetKeyValue<Vector3>(Symbol("LightProbe - Extents Min")), nullptr);
    EXPECT_EQ(*probe.GetKeyValue<Vector3>(Symbol("LightProbe - Extents Min")), Vector3(-1.0f, -1.0f, -1.0f));
    ASSERT_NE(probe.GetKeyValue<float>(Symbol("LightProbe - Lightmap Resolution Scale")), nullptr);
    EXPECT_EQ(*probe.GetKeyValue<float>(Symbol("LightProbe - Lightmap Resolution Scale")), 1.0f);
    ASSERT_NE(probe.GetKeyValue<bool>(Symbol("LightProbe - Export Reflection DDS")), nullptr);

    PropertySet environment;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_environment.prop"), environment));
    EXPECT_EQ(environment.GetNumKeys(false), 16);
    ASSERT_NE(environment.GetKeyValue<float>(Symbol("Env - Fog KeyLight Power")), nullptr);
    EXPECT_EQ(*environment.GetKeyValue<float>(Symbol("Env - Fog KeyLight Power")), 8.0f);
    ASSERT_NE(environment.GetKeyValue<int32_t>(Symbol("Env - Priority")), nullptr);
    ASSERT_NE(environment.GetKeyValue<FlagsQXLightEnvGroupSet>(Symbol("Env - Groups")), nullptr);
    EXPECT_EQ(environment.GetKeyValue<FlagsQXLightEnvGroupSet>(Symbol("Env - Groups"))->mFlags.mFlags, 0x1u);

    PropertySet state;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_agent_state.prop"), state));
    EXPECT_EQ(state.GetNumKeys(false), 2);
    ASSERT_NE(state.GetKeyValue<String>(Symbol("Current State")), nullptr);
    EXPECT_TRUE(state.GetKeyValue<String>(Symbol("Current State"))->empty());
    using StateMap = Map<String, PropertySet>;
    ASSERT_NE(state.GetKeyValue<StateMap>(Symbol("States")), nullptr);
    EXPECT_EQ(state.GetKeyValue<StateMap>(Symbol("States"))->size(), 0u);
}

TEST_F(LightEnvModulesTest, AProbeMirrorsItsKeysAndLeavesTheManagerWhenItsAgentGoes)
{
    Agent* none = AddAgent("Plain", ModuleId::Count);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetNode()->GetObjData<LightProbe>(Symbol()), nullptr);

    Agent* agent = AddAgent("Probe", ModuleId::LightProbe, ModuleKey("LightProbe - Enable Probes", true));
    ASSERT_NE(agent, nullptr);
    auto* probe = agent->GetNode()->GetObjData<LightProbe>(Symbol());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->mpAgent, agent);
    EXPECT_EQ(probe->mpScene, mScene);
    EXPECT_EQ(probe->GetAgentName(), agent->GetNameSymbol());
    EXPECT_EQ(probe->mExtentsMin, Vector3(-1.0f, -1.0f, -1.0f));
    EXPECT_EQ(probe->mExtentsMax, Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(probe->mLightmapResolutionScale, 1.0f);
    EXPECT_TRUE(probe->mbEnableProbes);
    EXPECT_FALSE(probe->mbExtentsReflection);
    ASSERT_EQ(Manager()->mLightProbes.GetCount(), 1);
    EXPECT_EQ(Manager()->mLightProbes.GetHead(), probe);

    SetKey(agent, "LightProbe - Extents Max", Vector3(4.0f, 5.0f, 6.0f));
    SetKey(agent, "LightProbe - Export Reflection DDS", true);
    EXPECT_EQ(probe->mExtentsMax, Vector3(4.0f, 5.0f, 6.0f));
    EXPECT_TRUE(probe->mbExportReflectionDDS);

    mScene->DestroyAgent(agent);
    mScene->ProcessPendingAgentDeletes();
    EXPECT_EQ(Manager()->mLightProbes.GetCount(), 0);
}

TEST_F(LightEnvModulesTest, KeysHoldingValuesOfAnotherTypeAreIgnored)
{
    Agent* probeAgent = AddAgent("Probe", ModuleId::LightProbe);
    Agent* fog = AddAgent("Fog", ModuleId::Environment);
    ASSERT_TRUE(probeAgent && fog);
    auto* probe = probeAgent->GetNode()->GetObjData<LightProbe>(Symbol());
    auto* environment = fog->GetNode()->GetObjData<Environment>(Symbol());
    ASSERT_TRUE(probe && environment);
    SetKey(probeAgent, "LightProbe - Extents Max", true);
    SetKey(fog, "Env - Fog Color", int32_t(3));
    SetKey(fog, "Env - Enabled", 0.0f);
    EXPECT_EQ(probe->mExtentsMax, Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(environment->mFogColor, Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(environment->IsEnabled());
}

TEST_F(LightEnvModulesTest, AnEnvironmentTakesTheDefaultsAndItsSwitchesFollowTheirKeys)
{
    Agent* agent = AddAgent("Fog", ModuleId::Environment);
    ASSERT_NE(agent, nullptr);
    auto* environment = agent->GetNode()->GetObjData<Environment>(Symbol());
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment->mSwitches, Environment::kSwitchEnabled);
    EXPECT_EQ(environment->mPriority, 0);
    EXPECT_EQ(environment->mGroups, 0x1u);
    EXPECT_EQ(environment->mFogColor, Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(environment->mFogKeyLightPower, 8.0f);
    EXPECT_EQ(environment->mFogDensity, 1.0f);
    ASSERT_EQ(Manager()->mEnvironments.GetCount(), 1);

    SetKey(agent, "Env - Fog KeyLight Override Color", true);
    EXPECT_EQ(environment->mSwitches, Environment::kSwitchEnabled | Environment::kSwitchKeyLightFogOwnColor);
    SetKey(agent, "Env - Fog Enabled", true);
    SetKey(agent, "Env - Fog KeyLight Enabled", true);
    SetKey(agent, "Env - Enabled", false);
    EXPECT_EQ(environment->mSwitches, 0xEu);
    SetKey(agent, "Env - Fog Height", 3.5f);
    SetKey(agent, "Env - Groups", FlagsQXLightEnvGroupSet(0x10000));
    EXPECT_EQ(environment->mFogHeight, 3.5f);
    EXPECT_EQ(environment->mGroups, 0x10000u);

    environment->Shutdown();
    EXPECT_EQ(Manager()->mEnvironments.GetCount(), 0);
    EXPECT_EQ(environment->mpAgent, nullptr);
    SetKey(agent, "Env - Fog Height", 1.0f);
    EXPECT_EQ(environment->mFogHeight, 3.5f);
    environment->Shutdown();
}

TEST_F(LightEnvModulesTest, EachGroupTakesTheEnabledEnvironmentOfHighestPriority)
{
    using Groups = FlagsQXLightEnvGroupSet;
    Agent* low = AddAgent("Low", ModuleId::Environment, ModuleKey("Env - Groups", Groups(0x1 | 0x2 | 0x10000)));
    Agent* high = AddAgent("High", ModuleId::Environment, ModuleKey("Env - Priority", int32_t(5)),
                           ModuleKey("Env - Groups", Groups(0x2)));
    Agent* tie = AddAgent("Tie", ModuleId::Environment, ModuleKey("Env - Groups", Groups(0x1)));
    Agent* off = AddAgent("Off", ModuleId::Environment, ModuleKey("Env - Priority", int32_t(100)),
                          ModuleKey("Env - Enabled", false), ModuleKey("Env - Groups", Groups(0x1 | 0x4)));
    ASSERT_TRUE(low && high && tie && off);
    auto of = [](Agent* agent) { return agent->GetNode()->GetObjData<Environment>(Symbol()); };
    const LinkedList<Environment, 0>& list = Manager()->mEnvironments;
    EXPECT_EQ(ChooseEnvironmentForGroup(list, 0), of(low)); // tie: the first registered keeps it
    EXPECT_EQ(ChooseEnvironmentForGroup(list, 1), of(high));
    EXPECT_EQ(ChooseEnvironmentForGroup(list, 2), nullptr); // only a disabled one
    EXPECT_EQ(ChooseEnvironmentForGroup(list, 16), of(low));
    EXPECT_EQ(ChooseEnvironmentForGroup(list, 5), nullptr);
    EXPECT_EQ(ChooseEnvironmentForGroup(list, -1), nullptr);
    EXPECT_EQ(ChooseEnvironmentForGroup(list, 40), nullptr);

    SetKey(tie, "Env - Priority", int32_t(1));
    EXPECT_EQ(ChooseEnvironmentForGroup(list, 0), of(tie));
    SetKey(off, "Env - Enabled", true);
    EXPECT_EQ(ChooseEnvironmentForGroup(list, 0), of(off));
    EXPECT_EQ(ChooseEnvironmentForGroup(list, 2), of(off));
}

TEST_F(LightEnvModulesTest, TheAgentStateModuleMakesNoObject)
{
    Agent* agent = AddAgent("Stateful", ModuleId::AgentState);
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(AgentHasModule(agent, ModuleId::AgentState));
    EXPECT_EQ(agent->GetNode()->GetObjDataCount(), 0);
    ASSERT_NE(agent->GetAgentProps()->GetKeyValue<String>(Symbol("Current State")), nullptr);
}

TEST_F(LightEnvModulesTest, ACopyIsRegisteredNowhere)
{
    Agent* agent = AddAgent("Probe", ModuleId::LightProbe);
    Agent* fog = AddAgent("Fog", ModuleId::Environment, ModuleKey("Env - Priority", int32_t(3)));
    ASSERT_TRUE(agent && fog);
    auto* probe = agent->GetNode()->GetObjData<LightProbe>(Symbol());
    auto* environment = fog->GetNode()->GetObjData<Environment>(Symbol());
    ASSERT_TRUE(probe && environment);
    {
        LightProbe probeCopy(*probe);
        Environment environmentCopy(*environment);
        EXPECT_EQ(probeCopy.mExtentsMax, probe->mExtentsMax);
        EXPECT_EQ(environmentCopy.mPriority, 3);
        EXPECT_EQ(environmentCopy.mpAgent, fog);
    }
    EXPECT_EQ(Manager()->mLightProbes.GetCount(), 1);
    EXPECT_EQ(Manager()->mEnvironments.GetCount(), 1);
    SetKey(fog, "Env - Priority", int32_t(4));
    EXPECT_EQ(environment->mPriority, 4);
}

// The flag sets are described with their named bits, highest first in the walk.
TEST(LightEnvFlagSetsTest, TheDescriptionsNameTheirBits)
{
    struct Row
    {
        MetaClassDescription* mpDescription;
        const char* mpName;
        std::vector<std::pair<std::string, int32_t>> mBits;
    };
    const Row rows[] = {
        {GetMetaClassDescription<FlagsQXLightEnvGroupSet>(),
         "FlagsQXLightEnvGroupSet",
         {{"Ambient", 0x10000},
          {"Group5", 0x20},
          {"Group4", 0x10},
          {"Group3", 0x8},
          {"Group2", 0x4},
          {"Group1", 0x2},
          {"Group0", 0x1}}},
        {GetMetaClassDescription<QXLightEnvLOD>(),
         "QXLightEnvLOD",
         {{"LOD on Low Quality", 0x40000}, {"LOD on Medium Quality", 0x20000}, {"LOD on High Quality", 0x10000}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mpName);
        ASSERT_NE(row.mpDescription, nullptr);
        EXPECT_STREQ(row.mpDescription->GetName().c_str(), row.mpName);
        EXPECT_EQ(row.mpDescription->mClassSize, 4);
        MetaMemberDescription* member = row.mpDescription->mpFirstMember;
        ASSERT_NE(member, nullptr);
        EXPECT_STREQ(member->mpName, "mFlags");
        EXPECT_EQ(member->mFlags, static_cast<uint32_t>(MetaMemberDescription::eFlag_FlagSet));
        EXPECT_EQ(member->mpNextMember, nullptr);
        std::vector<std::pair<std::string, int32_t>> bits;
        for (MetaEnumDescription* bit = member->mpEnumDescriptions; bit != nullptr; bit = bit->mpNext)
            bits.emplace_back(bit->mpEnumName, bit->mEnumIntValue);
        EXPECT_EQ(bits, row.mBits);
    }
}
} // namespace
