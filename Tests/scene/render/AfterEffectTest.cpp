// The after-effect module: agents inheriting "module_after_effect.prop" get one AfterEffect that
// mirrors "Selectable", in a global list newest first, gone with the agent; the module file's
// default.

#include <filesystem>

#include "../SceneTestSupport.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "scene/agent/AgentModules.h"
#include "scene/render/AfterEffect.h"
#include "support/ModulePropertySetsSupport.h"
#include "support/TestFolderLocation.h"

namespace
{
class AfterEffectTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        ModuleSet(ModuleId::AfterEffect)->SetKeyValue(Symbol("Selectable"), false);
        // A scene of the test's own name: the agents' runtime property sets are cached by scene and
        // agent name, and a set another test changed would hand its values on.
        mScene = mScenes.Make(scenetest::PerTestSceneName("after_effect").c_str());
    }
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
        EXPECT_EQ(GetAfterEffectList().mCount, 0);
        ModulePropertySetsTest::TearDown();
    }

    // An agent whose class set inherits the module (or not), its modules set up.
    Agent* AddAgent(const char* name, bool withModule)
    {
        const std::string className = std::string("after_effect_") + name + ".prop";
        Handle<PropertySet> classSet = scenetest::MakeClassSet(className.c_str());
        classSet.GetObject()->ClearParents(0);
        if (withModule && !AddModule(*classSet.GetObject(), ModuleId::AfterEffect))
            return nullptr;
        Agent* agent = scenetest::SceneHolder::AddAgent(mScene, name, classSet);
        if (agent != nullptr)
            SetupAllAgentModules(agent);
        return agent;
    }
    static AfterEffect* EffectOf(Agent* agent) { return agent->GetNode()->GetObjData<AfterEffect>(Symbol()); }
    static void SetSelectable(Agent* agent, bool value)
    {
        PropertySet* props = agent->GetAgentProps();
        props->SetKeyValue(Symbol("Selectable"), value);
        props->CallPendingKeyCallbacks(true);
    }
    void Destroy(Agent* agent)
    {
        mScene->DestroyAgent(agent);
        mScene->ProcessPendingAgentDeletes();
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
};

TEST_F(AfterEffectTest, OnlyAgentsInheritingTheModuleGetOneAtTheFrontOfTheList)
{
    const int32_t before = GetAfterEffectList().mCount;
    Agent* plain = AddAgent("Plain", false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(EffectOf(plain), nullptr);
    EXPECT_EQ(GetAfterEffectList().mCount, before);

    Agent* first = AddAgent("First", true);
    Agent* second = AddAgent("Second", true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    AfterEffect* a = EffectOf(first);
    AfterEffect* b = EffectOf(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->mpAgent.Get(), first);
    EXPECT_FALSE(a->mSelectable);
    EXPECT_EQ(GetAfterEffectList().mCount, before + 2);
    EXPECT_EQ(GetAfterEffectList().mpHead, b);
    EXPECT_EQ(b->mpNext, a);
    EXPECT_EQ(a->mpPrev, b);
}

TEST_F(AfterEffectTest, TheAgentsSelectableKeyReachesOnlyItsOwnObject)
{
    Agent* first = AddAgent("First", true);
    Agent* second = AddAgent("Second", true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    SetSelectable(first, true);
    EXPECT_TRUE(EffectOf(first)->mSelectable);
    EXPECT_FALSE(EffectOf(second)->mSelectable);
    SetSelectable(first, false);
    EXPECT_FALSE(EffectOf(first)->mSelectable);

    // A set inheriting true starts true: the callback fired once when the object was made.
    ModuleSet(ModuleId::AfterEffect)->SetKeyValue(Symbol("Selectable"), true);
    Agent* third = AddAgent("Third", true);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(EffectOf(third)->mSelectable);
}

TEST_F(AfterEffectTest, DestroyingTheAgentTakesItsObjectOffTheList)
{
    Agent* first = AddAgent("First", true);
    Agent* second = AddAgent("Second", true);
    Agent* third = AddAgent("Third", true);
    ASSERT_NE(third, nullptr);
    AfterEffect* a = EffectOf(first);
    AfterEffect* c = EffectOf(third);
    const int32_t count = GetAfterEffectList().mCount;
    Destroy(second);
    EXPECT_EQ(GetAfterEffectList().mCount, count - 1);
    EXPECT_EQ(c->mpNext, a);
    EXPECT_EQ(a->mpPrev, c);
    Destroy(third);
    EXPECT_EQ(GetAfterEffectList().mpHead, a);
    EXPECT_EQ(a->mpPrev, nullptr);
    // The survivor still follows its key.
    SetSelectable(first, true);
    EXPECT_TRUE(a->mSelectable);
}

TEST_F(AfterEffectTest, TheModuleFileHoldsSelectableFalse)
{
    TempFolder temp("after_effect_module");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<after effect module>/"));
    const Ptr<ResourceConcreteLocation> location(folder.Get());
    ASSERT_TRUE(RegisterAfterEffectModule(location));
    EXPECT_TRUE(std::filesystem::exists(temp.mPath / "module_after_effect.prop"));
    PropertySet read;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_after_effect.prop"), read));
    const bool* selectable = read.GetKeyValue<bool>(Symbol("Selectable"));
    ASSERT_NE(selectable, nullptr);
    EXPECT_FALSE(*selectable);
    EXPECT_EQ(read.GetNumKeys(false), 1);
}
} // namespace
