// Triggers: entry and exit callbacks in their three forms, the states of a pair, the module keys,
// and callbacks that destroy what the update is walking.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "address/ResourceAddress.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "resources/HandleObjectInfo.h"
#include "scene/agent/Node.h"
#include "scene/functions/AgentScriptArguments.h"
#include "scene/logic/Trigger.h"
#include "scene/select/Selectable.h"
#include "script/host/ScriptManager.h"
#include "support/TestFolderLocation.h"

#include "lua.hpp"

namespace
{
// The agent a script names, for the log of the test functions: its name, or "nil".
int luaTriggerTestName(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    lua_pushstring(L, agent ? agent->GetName().c_str() : "nil");
    return 1;
}

// What the test may destroy from a callback.
Agent* gTriggerTestDoomedAgent = nullptr;
Agent* gTriggerTestDoomedTriggerAgent = nullptr;

// Destroys the agent registered above, and removes the trigger of the second one.
int luaTriggerTestDestroy(lua_State* L)
{
    lua_settop(L, 0);
    if (gTriggerTestDoomedAgent)
    {
        Ptr<Agent> doomed = gTriggerTestDoomedAgent;
        gTriggerTestDoomedAgent = nullptr;
        DestroyAgent(doomed);
    }
    if (Agent* owner = gTriggerTestDoomedTriggerAgent)
    {
        gTriggerTestDoomedTriggerAgent = nullptr;
        owner->GetNode()->RemoveObjData<Trigger>(Symbol());
    }
    return 0;
}

const char kTriggerTestScript[] = R"(
calls = {}
local function note(text) calls[#calls + 1] = text end
function HeroEnteredDoor() note('HeroEnteredDoor()') end
function HeroExitedDoor() note('HeroExitedDoor()') end
function HeroEnteredGate() note('HeroEnteredGate()') end
function DoorEnteredGate() note('DoorEnteredGate()') end
function GateEnteredDoor() note('GateEnteredDoor()') end
function f(...)
  local names = {}
  for i = 1, select('#', ...) do names[i] = TriggerTestName((select(i, ...))) end
  note('f(' .. table.concat(names, ', ') .. ')')
end
function g(...) note('g') end
function Destroy(...) note('Destroy') TriggerTestDestroy() end
)";
} // namespace

class TriggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BootScripting(false, false);
        lua_State* L = GetLuaState();
        ASSERT_NE(L, nullptr);
        lua_register(L, "TriggerTestName", &luaTriggerTestName);
        lua_register(L, "TriggerTestDestroy", &luaTriggerTestDestroy);
        ASSERT_TRUE(ScriptManager::ExecuteForResults(kTriggerTestScript).GetSize() == 0);
        mSelectableClass = scenetest::MakeClassSet("trigger_test_selectable.prop");
        WriteSelectableModuleDefaults(*mSelectableClass.GetObject());
        mTriggerClass = scenetest::MakeClassSet("trigger_test_trigger.prop");
        WriteSelectableModuleDefaults(*mTriggerClass.GetObject());
        WriteTriggerModuleDefaults(*mTriggerClass.GetObject());
        mScene = MakeActiveScene("trigger_test.scene");
    }
    void TearDown() override
    {
        gTriggerTestDoomedAgent = nullptr;
        gTriggerTestDoomedTriggerAgent = nullptr;
        mScenes = scenetest::SceneHolder();
        EXPECT_EQ(Trigger::List().GetCount(), 0);
        EXPECT_EQ(Selectable::List().GetCount(), 0);
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
        ShutdownScripting();
    }

    Scene* MakeActiveScene(const char* name)
    {
        Scene* scene = mScenes.Make(name);
        scene->mbActive = true;
        return scene;
    }

    // An agent with a selectable box (the unit box of the module defaults) at the position.
    Agent* AddMover(Scene* scene, const char* name, const Vector3& position)
    {
        return AddBoxAgent(scene, name, position, mSelectableClass);
    }
    Agent* AddBoxAgent(Scene* scene, const char* name, const Vector3& position, const Handle<PropertySet>& classSet)
    {
        Agent* agent = scenetest::SceneHolder::AddAgent(scene, name, classSet);
        if (!agent)
            return nullptr;
        // The runtime set outlives the agent: what an earlier test wrote there goes, so that the
        // class defaults apply.
        for (const char* key : {"Extents Min", "Extents Max", "Game Selectable", "Trigger Entered Callback",
                                "Trigger Exited Callback", "Trigger Target Name", "Trigger Enabled"})
            agent->GetRuntimeProps()->RemoveKey(Symbol(key));
        agent->GetNode()->SetWorldPosition(position);
        Selectable* selectable = new Selectable();
        selectable->AttachToAgent(agent);
        agent->GetNode()->AddObjData(Symbol(), selectable);
        return agent;
    }

    // A trigger agent (its box from the trigger defaults) at the position with the keys given.
    Agent* AddTrigger(Scene* scene, const char* name, const Vector3& position, const char* entered = "",
                      const char* exited = "", const char* target = "")
    {
        Agent* agent = AddBoxAgent(scene, name, position, mTriggerClass);
        if (!agent)
            return nullptr;
        PropertySet* props = agent->GetAgentProps();
        props->SetKeyValue(Symbol("Trigger Entered Callback"), String(entered));
        props->SetKeyValue(Symbol("Trigger Exited Callback"), String(exited));
        props->SetKeyValue(Symbol("Trigger Target Name"), String(target));
        props->CallPendingKeyCallbacks(true);
        Trigger* trigger = new Trigger();
        trigger->AttachToAgent(agent);
        agent->GetNode()->AddObjData(Symbol(), trigger);
        return agent;
    }

    static Trigger* TriggerOf(Agent* agent) { return agent->GetNode()->GetObjData<Trigger>(Symbol()); }
    static Selectable* SelectableOf(Agent* agent) { return agent->GetNode()->GetObjData<Selectable>(Symbol()); }

    template <class T>
    static void SetKey(Agent* agent, const char* key, const T& value)
    {
        PropertySet* props = agent->GetAgentProps();
        props->SetKeyValue(Symbol(key), value);
        props->CallPendingKeyCallbacks(true);
    }

    // The script functions called since the last look, joined by "; ".
    static std::string TakeCalls()
    {
        const std::string calls = scenetest::FirstScriptResult("return table.concat(calls, '; ')");
        scenetest::FirstScriptResult("calls = {}");
        return calls;
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    Handle<PropertySet> mSelectableClass;
    Handle<PropertySet> mTriggerClass;
};

TEST_F(TriggerTest, CallbackFormsAreCalledOncePerStay)
{
    struct Case
    {
        const char* entered;
        const char* exited;
        const char* target;
        const char* onEntry;
        const char* onExit;
    };
    const Case cases[] = {
        {"", "", "", "HeroEnteredDoor()", "HeroExitedDoor()"},
        {"f", "f", "", "f(Hero, Door)", "f(Hero, Door)"},
        {"f", "f", "Hero", "f(Door)", "f(Door)"},
        // A name under which no function exists records the entry and calls nothing.
        {"missing", "", "", "", "HeroExitedDoor()"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.entered) + "/" + c.target);
        Agent* door = AddTrigger(mScene, "Door", Vector3(0, 0, 0), c.entered, c.exited, c.target);
        Agent* hero = AddMover(mScene, "Hero", Vector3(5, 0, 0));
        ASSERT_TRUE(door && hero);
        Trigger::UpdateAll();
        EXPECT_EQ(TakeCalls(), "");

        hero->GetNode()->SetWorldPosition(Vector3(0.8f, 0, 0));
        Trigger::UpdateAll();
        EXPECT_EQ(TakeCalls(), c.onEntry);
        EXPECT_TRUE(TriggerOf(door)->IsInside(SelectableOf(hero)));
        // Staying inside, even moving about, raises nothing more.
        hero->GetNode()->SetWorldPosition(Vector3(0.2f, 0, 0.1f));
        Trigger::UpdateAll();
        Trigger::UpdateAll();
        EXPECT_EQ(TakeCalls(), "");

        hero->GetNode()->SetWorldPosition(Vector3(0, 0, 3));
        Trigger::UpdateAll();
        EXPECT_EQ(TakeCalls(), c.onExit);
        EXPECT_EQ(TriggerOf(door)->GetInsideCount(), 0);
        mScenes = scenetest::SceneHolder();
        mScene = MakeActiveScene("trigger_test.scene");
    }
}

TEST_F(TriggerTest, PairStatesFollowVisibilityEnablingTargetsAndScenes)
{
    Agent* door = AddTrigger(mScene, "Door", Vector3(0, 0, 0));
    Agent* hero = AddMover(mScene, "Hero", Vector3(0, 0, 0));
    Scene* elsewhere = MakeActiveScene("trigger_test_elsewhere.scene");
    Agent* stranger = AddMover(elsewhere, "Hero", Vector3(0, 0, 0));
    ASSERT_TRUE(door && hero && stranger);
    Trigger* trigger = TriggerOf(door);

    struct Step
    {
        const char* what;
        void (*act)(Agent* door, Agent* hero, Scene* scene);
        const char* calls;
        int insideAfter;
    };
    const Step steps[] = {
        // The agent of the other scene, although named alike, is never tested.
        {"enter", [](Agent*, Agent*, Scene*) {}, "HeroEnteredDoor()", 1},
        {"hide", [](Agent*, Agent* hero, Scene*) { hero->SetHidden(true); }, "HeroExitedDoor()", 0},
        {"show", [](Agent*, Agent* hero, Scene*) { hero->SetHidden(false); }, "HeroEnteredDoor()", 1},
        {"disable and leave",
         [](Agent* door, Agent* hero, Scene*) {
             SetKey(door, "Trigger Enabled", false);
             hero->GetNode()->SetWorldPosition(Vector3(9, 0, 0));
         },
         "", 1},
        {"enable", [](Agent* door, Agent*, Scene*) { SetKey(door, "Trigger Enabled", true); }, "HeroExitedDoor()", 0},
        {"scene inactive",
         [](Agent*, Agent* hero, Scene* scene) {
             scene->mbActive = false;
             hero->GetNode()->SetWorldPosition(Vector3(0, 0, 0));
         },
         "", 0},
        {"scene active", [](Agent*, Agent*, Scene* scene) { scene->mbActive = true; }, "HeroEnteredDoor()", 1},
        // A target that names nobody tests nothing, and the recorded entry stays.
        {"target nobody",
         [](Agent* door, Agent* hero, Scene*) {
             SetKey(door, "Trigger Target Name", String("Nobody"));
             hero->GetNode()->SetWorldPosition(Vector3(9, 0, 0));
         },
         "", 1},
        {"target hero", [](Agent* door, Agent*, Scene*) { SetKey(door, "Trigger Target Name", String("Hero")); },
         "HeroExitedDoor()", 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act(door, hero, mScene);
        Trigger::UpdateAll();
        EXPECT_EQ(TakeCalls(), step.calls);
        EXPECT_EQ(trigger->GetInsideCount(), step.insideAfter);
        EXPECT_FALSE(trigger->IsInside(SelectableOf(stranger)));
    }
}

TEST_F(TriggerTest, TriggersSeeEachOtherInCreationOrder)
{
    Agent* door = AddTrigger(mScene, "Door", Vector3(0, 0, 0));
    Agent* gate = AddTrigger(mScene, "Gate", Vector3(0.5f, 0, 0));
    Agent* hero = AddMover(mScene, "Hero", Vector3(0.3f, 0, 0));
    ASSERT_TRUE(door && gate && hero);
    Trigger::UpdateAll();
    // Game selectables lead the selectable list; the triggers' boxes follow in creation order.
    EXPECT_EQ(TakeCalls(), "HeroEnteredDoor(); GateEnteredDoor(); HeroEnteredGate(); DoorEnteredGate()");
}

TEST_F(TriggerTest, CallbacksMayDestroyTheEnteringAgentAndTriggers)
{
    enum Who
    {
        kNobody,
        kHero,
        kDoor,
        kGate,
    };
    struct Case
    {
        const char* what;
        Who doomedAgent;
        Who doomedTrigger;
        const char* calls;
        int triggersLost;
    };
    // Door's callback runs first and destroys; Gate, made later, calls only what is left to call.
    const Case cases[] = {
        {"the entering agent", kHero, kNobody, "Destroy", 0},
        {"the entering agent and the other trigger", kHero, kGate, "Destroy", 1},
        {"the running trigger", kNobody, kDoor, "Destroy; HeroEnteredGate()", 1},
        {"the running trigger's agent", kDoor, kNobody, "Destroy; HeroEnteredGate()", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Agent* door = AddTrigger(mScene, "Door", Vector3(0, 0, 0), "Destroy");
        Agent* gate = AddTrigger(mScene, "Gate", Vector3(0.5f, 0, 0));
        Agent* hero = AddMover(mScene, "Hero", Vector3(0.3f, 0, 0));
        ASSERT_TRUE(door && gate && hero);
        // Gate's box starts beyond Door's, so that only the hero enters either.
        SetKey(gate, "Extents Min", Vector3(0.2f, 0.0f, -0.5f));
        Agent* const agents[] = {nullptr, hero, door, gate};
        gTriggerTestDoomedAgent = agents[c.doomedAgent];
        gTriggerTestDoomedTriggerAgent = agents[c.doomedTrigger];
        const int triggersBefore = Trigger::List().GetCount();

        Trigger::UpdateAll();
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(Trigger::List().GetCount(), triggersBefore - c.triggersLost);
        // The next frame walks what is left.
        Trigger::UpdateAll();
        EXPECT_EQ(TakeCalls(), "");
        mScenes = scenetest::SceneHolder();
        mScene = MakeActiveScene("trigger_test.scene");
    }
}

TEST_F(TriggerTest, ForgettingEmptiesInsideSetsWithoutCallbacks)
{
    Agent* door = AddTrigger(mScene, "Door", Vector3(0, 0, 0));
    Agent* gate = AddTrigger(mScene, "Gate", Vector3(0, 0, 0.2f));
    Agent* hero = AddMover(mScene, "Hero", Vector3(0, 0, 0));
    ASSERT_TRUE(door && gate && hero);
    Trigger::UpdateAll();
    TakeCalls();
    ASSERT_EQ(TriggerOf(door)->GetInsideCount(), 2);

    // Forgetting an agent spares its own trigger's set.
    Trigger::ForgetAgent(gate);
    EXPECT_EQ(TriggerOf(door)->GetInsideCount(), 1);
    EXPECT_EQ(TriggerOf(gate)->GetInsideCount(), 2);
    TriggerOf(gate)->RemoveSelectable(SelectableOf(hero));
    EXPECT_EQ(TriggerOf(gate)->GetInsideCount(), 1);
    Trigger::ForgetAllInside();
    EXPECT_EQ(TriggerOf(door)->GetInsideCount(), 0);
    EXPECT_EQ(TriggerOf(gate)->GetInsideCount(), 0);
    EXPECT_EQ(TakeCalls(), "");
    // A dead selectable leaves the set as well.
    Trigger::UpdateAll();
    TakeCalls();
    Ptr<Agent> doomed = hero;
    DestroyAgent(doomed);
    EXPECT_EQ(TriggerOf(door)->GetInsideCount(), 1);
    EXPECT_EQ(TakeCalls(), "");
}

TEST_F(TriggerTest, KeysBindTheFieldsAndCopiesKeepOnlySettings)
{
    Agent* door = AddTrigger(mScene, "Door", Vector3(0, 0, 0), "In", "Out", "Hero");
    ASSERT_NE(door, nullptr);
    Trigger* trigger = TriggerOf(door);
    EXPECT_EQ(trigger->GetAgent(), door);
    EXPECT_STREQ(trigger->mEnteredCallback.c_str(), "In");
    EXPECT_STREQ(trigger->mExitedCallback.c_str(), "Out");
    EXPECT_STREQ(trigger->mTargetName.c_str(), "Hero");
    EXPECT_TRUE(trigger->mbEnabled);
    SetKey(door, "Trigger Enabled", false);
    SetKey(door, "Trigger Exited Callback", String("Gone"));
    EXPECT_FALSE(trigger->mbEnabled);
    EXPECT_STREQ(trigger->mExitedCallback.c_str(), "Gone");

    Trigger copy(*trigger);
    EXPECT_EQ(copy.GetAgent(), nullptr);
    EXPECT_EQ(copy.mpWeakPointerSlot, nullptr);
    EXPECT_STREQ(copy.mEnteredCallback.c_str(), "In");
    EXPECT_FALSE(copy.mbEnabled);
    EXPECT_EQ(Trigger::List().GetCount(), 1);

    // The description lists exactly the four settings.
    MetaClassDescription* d = GetMetaClassDescription<Trigger>();
    ASSERT_NE(d, nullptr);
    std::vector<std::string> names;
    for (MetaMemberDescription* m = d->mpFirstMember; m; m = m->mpNextMember)
        names.push_back(m->mpName);
    EXPECT_EQ(names, (std::vector<std::string>{"mEnteredCallback", "mExitedCallback", "mTargetName", "mbEnabled"}));
}

TEST_F(TriggerTest, ModuleSetupGivesTriggerAgentsATriggerWithTheModuleDefaults)
{
    // The module files as the game data would give them: sets in memory under their names, the
    // trigger's under the selectable's.
    ASSERT_TRUE(LoadModulePropertySets());
    Handle<PropertySet>& selectableModule = GetModulePropertyHandle(ModuleId::Selectable);
    Handle<PropertySet>& triggerModule = GetModulePropertyHandle(ModuleId::Trigger);
    for (Handle<PropertySet>* module : {&selectableModule, &triggerModule})
    {
        HandleObjectInfo* record = module->GetHandleObjectInfo();
        ASSERT_NE(record, nullptr);
        if (!record->GetObject())
            record->SetObject(GetMetaClassDescription<PropertySet>()->New());
    }
    ASSERT_TRUE(selectableModule.GetObject() && triggerModule.GetObject());
    WriteSelectableModuleDefaults(*selectableModule.GetObject());
    triggerModule.GetObject()->AddParent(selectableModule, false, false, false, false);
    WriteTriggerModuleDefaults(*triggerModule.GetObject());
    Handle<PropertySet> doorClass = scenetest::MakeClassSet("trigger_test_door_class.prop");
    doorClass.GetObject()->AddParent(triggerModule, false, false, false, false);

    Agent* door = scenetest::SceneHolder::AddAgent(mScene, "ModuleDoor", doorClass);
    Agent* plain = scenetest::SceneHolder::AddAgent(mScene, "Plain", mSelectableClass);
    ASSERT_TRUE(door && plain);
    for (Agent* agent : {door, plain})
    {
        SetupSelectableModule(agent);
        SetupTriggerModule(agent);
    }
    SetupTriggerModule(nullptr);

    EXPECT_EQ(Trigger::List().GetCount(), 1);
    Trigger* trigger = TriggerOf(door);
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->mbEnabled);
    EXPECT_TRUE(trigger->mEnteredCallback.empty() && trigger->mTargetName.empty());
    Selectable* box = SelectableOf(door);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->mbGameSelectable);
    EXPECT_EQ(box->mBoundingBox.mMin, Vector3(-0.5f, 0.0f, -0.5f));
    EXPECT_EQ(box->mBoundingBox.mMax, Vector3(0.5f, 0.25f, 0.5f));
    EXPECT_EQ(TriggerOf(plain), nullptr);
    ReleaseModulePropertySets();
}

TEST(TriggerModuleFile, RegisteringWritesTheDefaultsUnderTheSelectableModule)
{
    TempFolder temp("trigger_module");
    Ptr<ResourceConcreteLocation> folder(new TestFolderLocation(temp.mPath));
    const String fileName(GetModulePropertyFileRow(ModuleId::Trigger).mpFileName);
    EXPECT_STREQ(fileName.c_str(), "module_trigger.prop");
    // The selectable module's set is had first, as when the module files are written in order.
    Handle<PropertySet> selectableModule;
    selectableModule.SetObject(ResourceAddress(GetModulePropertyFileRow(ModuleId::Selectable).mpFileName),
                               GetMetaClassDescription<PropertySet>());
    ASSERT_NE(selectableModule.GetHandleObjectInfo(), nullptr);
    if (!selectableModule.GetHandleObjectInfo()->GetObject())
        selectableModule.GetHandleObjectInfo()->SetObject(GetMetaClassDescription<PropertySet>()->New());
    ASSERT_TRUE(RegisterTriggerModule(folder));

    PropertySet written;
    ASSERT_TRUE(ReadPrefsFile(folder, fileName, written));
    PropertySet expected;
    WriteTriggerModuleDefaults(expected);
    EXPECT_EQ(written.GetNumKeys(false), 8);
    EXPECT_TRUE(written.HasAllKeysOf(expected));
    ASSERT_NE(written.GetKeyValue<bool>(Symbol("Game Selectable")), nullptr);
    EXPECT_FALSE(*written.GetKeyValue<bool>(Symbol("Game Selectable")));
    ASSERT_NE(written.GetKeyValue<Vector3>(Symbol("Extents Max")), nullptr);
    EXPECT_EQ(*written.GetKeyValue<Vector3>(Symbol("Extents Max")), Vector3(0.5f, 0.25f, 0.5f));
    ASSERT_EQ(written.GetParentList().size(), 1u);
    EXPECT_EQ(written.GetParentList().front().mhParent.GetObjectName(), Symbol("module_selectable.prop"));
    EXPECT_FALSE(RegisterTriggerModule(Ptr<ResourceConcreteLocation>()));
}
