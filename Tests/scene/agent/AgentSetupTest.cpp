// Agent set-up: the starting visibility, the per-frame processing of new agents, placement through
// "Scene: Location Info", hiding what is attached, and the module registry.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "properties/EnginePropertyKeys.h"
#include "resources/ObjCacheMgr.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/LocationInfo.h"

using scenetest::SceneHolder;

namespace
{
class AgentSetupTest : public ::testing::Test
{
protected:
    void SetUp() override { mScene = mScenes.Make("setup.scene"); }
    void TearDown() override
    {
        mScenes = SceneHolder();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
        EXPECT_EQ(Agent::NewAgents().GetCount(), 0);
    }

    bool RuntimeVisible(Agent* agent)
    {
        const bool* value = agent->GetRuntimeProps()->GetKeyValue<bool>(PropertyKeys::RuntimeVisible);
        EXPECT_NE(value, nullptr);
        return value && *value;
    }

    SceneHolder mScenes;
    Scene* mScene = nullptr;
};

TEST_F(AgentSetupTest, TheStartingVisibilityComesFromTheChainOrDefaultsToVisible)
{
    struct Case
    {
        const char* name;
        int runtimeVisible;  // -1: absent
        int startVisibility; // -1: removed from the scene properties
        bool expected;
    };
    const Case cases[] = {
        {"Kept", 0, 1, false},
        {"Started", -1, 0, false},
        {"Default", -1, -1, true},
        {"Shown", -1, 1, true},
    };
    for (const Case& c : cases)
    {
        Scene::AgentInfo* info = mScene->AddAgentInfo(c.name, Handle<PropertySet>());
        if (c.startVisibility < 0)
            info->mAgentSceneProps.RemoveKey(PropertyKeys::SceneStartVisibility);
        else
            info->mAgentSceneProps.SetKeyValue(PropertyKeys::SceneStartVisibility, c.startVisibility == 1);
        Agent* agent = mScene->CreateAgentFromInfo(info, false);
        if (c.runtimeVisible >= 0)
            agent->GetRuntimeProps()->SetKeyValue(PropertyKeys::RuntimeVisible, c.runtimeVisible == 1);
        agent->InitRuntimeVisible();
        EXPECT_EQ(RuntimeVisible(agent), c.expected) << c.name;
    }
}

TEST_F(AgentSetupTest, UpdateAgentsSetsUpAgentsOfLiveScenesAndAttachesThem)
{
    Scene::AgentInfo* tableInfo = mScene->AddAgentInfo("Table", Handle<PropertySet>());
    Scene::AgentInfo* cupInfo = mScene->AddAgentInfo("Cup", Handle<PropertySet>());
    LocationInfo onTable;
    onTable.mAttachmentAgent = "Table";
    onTable.mInitialLocalTransform.mTrans = Vector3(0, 1, 0);
    cupInfo->mAgentSceneProps.SetKeyValue(PropertyKeys::SceneLocationInfo, onTable);
    cupInfo->mAgentSceneProps.SetKeyValue(PropertyKeys::SceneStartVisibility, false);
    Agent* table = mScene->CreateAgentFromInfo(tableInfo, false);
    Agent* cup = mScene->CreateAgentFromInfo(cupInfo, false);
    table->GetNode()->mLocalXform.mTrans = Vector3(5, 0, 0);
    EXPECT_TRUE(cup->GetRuntimeProps()->IsMyParent(cupInfo->mAgentSceneProps.GetHandle(), false));
    EXPECT_NE(cup->GetRuntimeProps()->GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo), nullptr);
    // Every agent has sets of its own.
    EXPECT_NE(cup->GetAgentProps(), cup->GetRuntimeProps());
    EXPECT_NE(cup->GetRuntimeProps(), table->GetRuntimeProps());

    // An agent of a scene still being added waits.
    Scene* adding = mScenes.Make("adding.scene");
    adding->mbAsync = true;
    Agent* waiting = SceneHolder::AddAgent(adding, "Waiter");

    EXPECT_EQ(Agent::NewAgents().GetCount(), 3);
    UpdateAgents();
    EXPECT_EQ(Agent::NewAgents().GetCount(), 1);
    EXPECT_EQ(Agent::NewAgents().GetHead(), waiting);
    EXPECT_TRUE(RuntimeVisible(waiting)); // its visibility is set all the same

    EXPECT_EQ(cup->GetNode()->mpParent, table->GetNode());
    EXPECT_EQ(cup->GetWorldPosition(), Vector3(5, 1, 0));
    EXPECT_TRUE(cup->IsHidden());
    EXPECT_FALSE(table->IsHidden());

    // A later change of the visibility through the agent set reaches the agent.
    cup->GetAgentProps()->SetKeyValue(PropertyKeys::RuntimeVisible, true);
    PropertySet::ProcessModifiedSets();
    EXPECT_FALSE(cup->IsHidden());
    adding->mbAsync = false;
    UpdateAgents();
}

TEST_F(AgentSetupTest, AttachingKeepsTheWorldTransformOnlyWhenAsked)
{
    Agent* shelf = SceneHolder::AddAgent(mScene, "Shelf");
    Agent* book = SceneHolder::AddAgent(mScene, "Book");
    UpdateAgents();
    shelf->GetNode()->SetWorldPosition(Vector3(0, 2, 0));
    book->GetNode()->SetWorldPosition(Vector3(1, 0, 0));

    book->AttachToNode(shelf->GetNode(), true);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(book->GetNode()->mpParent, shelf->GetNode());
    EXPECT_EQ(book->GetWorldPosition(), Vector3(1, 0, 0));
    const LocationInfo* location = book->GetRuntimeProps()->GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->mAttachmentAgent, String("Shelf"));

    book->Detach(false);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(book->GetNode()->mpParent, nullptr);
    // Without keeping the world, the stored transform (relative to the shelf) is now the world one.
    EXPECT_EQ(book->GetWorldPosition(), Vector3(1, -2, 0));
}

TEST_F(AgentSetupTest, ALocationChangeWithinTheTolerancesDoesNotMoveAPlacedNode)
{
    Agent* shelf = SceneHolder::AddAgent(mScene, "Shelf");
    Agent* book = SceneHolder::AddAgent(mScene, "Book");
    LocationInfo value;
    value.mAttachmentAgent = "Shelf";
    value.mInitialLocalTransform.mTrans = Vector3(0, 1, 0);
    book->OnLocationInfoChanged(value);
    ASSERT_EQ(book->GetNode()->mpParent, shelf->GetNode());

    struct Case
    {
        Transform change;
        bool moves;
    };
    const Case cases[] = {
        {Transform(Quaternion(0.001f, 0, 0, 1), Vector3(0, 1.0000005f, 0)), false},
        {Transform(Quaternion(0.0011f, 0, 0, 1), Vector3(0, 1, 0)), true},
        {Transform(Quaternion(), Vector3(0, 1.000002f, 0)), true},
    };
    for (const Case& c : cases)
    {
        book->GetNode()->mLocalXform = Transform(Quaternion(), Vector3(0, 1, 0));
        LocationInfo moved = value;
        moved.mInitialLocalTransform = c.change;
        book->OnLocationInfoChanged(moved);
        EXPECT_EQ(book->GetNode()->mLocalXform == c.change, c.moves) << c.change.mRot.x << " " << c.change.mTrans.y;
    }
}

TEST_F(AgentSetupTest, HidingAnAgentHidesWhatIsAttachedToItsBones)
{
    Agent* horse = SceneHolder::AddAgent(mScene, "Horse");
    Agent* rider = SceneHolder::AddAgent(mScene, "Rider");
    Agent* hat = SceneHolder::AddAgent(mScene, "Hat");
    Agent* bystander = SceneHolder::AddAgent(mScene, "Bystander");
    UpdateAgents();
    Ptr<Node> saddle = Node::Create();
    saddle->SetAgent(horse);
    saddle->SetParent(horse->GetNode(), false);
    rider->GetNode()->SetParent(saddle, false);
    hat->GetNode()->SetParent(rider->GetNode(), false);

    horse->SetHidden(true);
    horse->SetHiddenRecursive(true);
    EXPECT_TRUE(rider->IsHidden());
    EXPECT_TRUE(hat->IsHidden());
    EXPECT_FALSE(RuntimeVisible(rider));
    EXPECT_FALSE(RuntimeVisible(hat));
    EXPECT_FALSE(bystander->IsHidden());

    horse->SetHiddenRecursive(false);
    EXPECT_FALSE(rider->IsHidden());
    EXPECT_TRUE(RuntimeVisible(hat));
    rider->GetNode()->Detach(false);
}

// Records which module steps ran, in order.
std::vector<std::string> gAgentSetupTestSteps;
void RecordDialogSetup(Agent* agent)
{
    gAgentSetupTestSteps.push_back(std::string("dialog:") + agent->GetName().c_str());
}
void RecordCameraSetup(Agent* agent)
{
    gAgentSetupTestSteps.push_back(std::string("camera:") + agent->GetName().c_str());
}

TEST_F(AgentSetupTest, ModuleStepsRunInTableOrderForAgentsThatHaveTheModule)
{
    const std::vector<ModuleId> core = GetAgentModuleSetupOrder(ModuleSetupPass::Core);
    const std::vector<ModuleId> other = GetAgentModuleSetupOrder(ModuleSetupPass::Other);
    ASSERT_EQ(core.size(), 7u);
    EXPECT_EQ(core.front(), ModuleId::Scene);
    EXPECT_EQ(core.back(), ModuleId::Renderable);
    ASSERT_EQ(other.size(), 35u);
    EXPECT_EQ(other[12], ModuleId::LipSync); // both lip-sync kinds key on one file
    EXPECT_EQ(other[13], ModuleId::LipSync);
    EXPECT_EQ(other[30], ModuleId::EnvTile);

    // The dialog module's file as the game data would give it: a loaded set under its name.
    ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("module_dialog.prop"), ResourceAddress::eScheme_Locator),
                                  GetMetaClassDescription<PropertySet>()->New(),
                                  GetMetaClassDescription<PropertySet>());
    ASSERT_TRUE(LoadModulePropertySets());
    Handle<PropertySet>& dialog = GetModulePropertyHandle(ModuleId::Dialog);
    ASSERT_NE(dialog.GetObject(), nullptr);
    Handle<PropertySet> character = scenetest::MakeClassSet("setup_test_character.prop");
    character.GetObject()->AddParent(dialog, false, false, false, false);
    Agent* talker = SceneHolder::AddAgent(mScene, "Talker", character);
    Agent* prop = SceneHolder::AddAgent(mScene, "Prop");
    EXPECT_TRUE(AgentHasModule(talker, ModuleId::Dialog));
    EXPECT_FALSE(AgentHasModule(prop, ModuleId::Dialog));
    EXPECT_FALSE(AgentHasModule(talker, ModuleId::Camera));

    gAgentSetupTestSteps.clear();
    SetAgentModuleSetup(ModuleId::Dialog, &RecordDialogSetup);
    SetAgentModuleSetup(ModuleId::Camera, &RecordCameraSetup);
    UpdateAgents();
    EXPECT_EQ(gAgentSetupTestSteps, std::vector<std::string>{"dialog:Talker"});
    SetAgentModuleSetup(ModuleId::Dialog, nullptr);
    SetAgentModuleSetup(ModuleId::Camera, nullptr);

    // The renderable set-up has nothing pending without mesh objects: done in its first step.
    AgentSetupState state;
    EXPECT_TRUE(talker->StepSetup(state));
    EXPECT_TRUE(state.mbStarted);
    character.GetObject()->ClearParents(0);
    ReleaseModulePropertySets();
    EXPECT_EQ(GetModulePropertyHandle(ModuleId::Dialog).GetHandleObjectInfo(), nullptr);
}
} // namespace

namespace
{
// Modules of the second pass around the dialog module in the set-up order, chosen among those the
// scene layer installs no set-up for, and what their set-ups do to the later one's set-up.
ModuleId gEarlyModule = ModuleId::Count;
ModuleId gLateModule = ModuleId::Count;
void RecordLateSetup(Agent* agent)
{
    gAgentSetupTestSteps.push_back(std::string("late:") + agent->GetName().c_str());
}
void RecordEarlyAndInstallLate(Agent* agent)
{
    gAgentSetupTestSteps.push_back(std::string("early:") + agent->GetName().c_str());
    SetAgentModuleSetup(gLateModule, &RecordLateSetup);
}
void RecordEarlyAndRemoveLate(Agent* agent)
{
    gAgentSetupTestSteps.push_back(std::string("early:") + agent->GetName().c_str());
    SetAgentModuleSetup(gLateModule, nullptr);
}

bool UsableAroundDialog(ModuleId id)
{
    const ModuleId installedByScenes[] = {ModuleId::Camera, ModuleId::Trigger, ModuleId::Scene, ModuleId::Selectable,
                                          ModuleId::Dialog};
    return std::find(std::begin(installedByScenes), std::end(installedByScenes), id) == std::end(installedByScenes) &&
           GetModulePropertyFileRow(id).mRequires == ModuleId::Count;
}

// A set-up that installs or removes the set-up of a module later in the pass: the rest of that
// agent's pass sees the change, as a walk of the whole order would.
TEST_F(AgentSetupTest, ASetupChangingTheTableIsSeenByTheRestOfThePass)
{
    const std::vector<ModuleId> other = GetAgentModuleSetupOrder(ModuleSetupPass::Other);
    const size_t dialogAt =
        static_cast<size_t>(std::find(other.begin(), other.end(), ModuleId::Dialog) - other.begin());
    ASSERT_LT(dialogAt, other.size());
    for (size_t i = 0; i < dialogAt && gEarlyModule == ModuleId::Count; ++i)
        if (UsableAroundDialog(other[i]) && std::count(other.begin(), other.end(), other[i]) == 1)
            gEarlyModule = other[i];
    for (size_t i = dialogAt + 1; i < other.size() && gLateModule == ModuleId::Count; ++i)
        if (UsableAroundDialog(other[i]) && std::count(other.begin(), other.end(), other[i]) == 1)
            gLateModule = other[i];
    ASSERT_NE(gEarlyModule, ModuleId::Count);
    ASSERT_NE(gLateModule, ModuleId::Count);

    Handle<PropertySet> character = scenetest::MakeClassSet("setup_test_changing.prop");
    for (ModuleId id : {gEarlyModule, ModuleId::Dialog, gLateModule})
        ObjCacheMgr::Get()->AddObject(
            ResourceAddress(Symbol(GetModulePropertyFileRow(id).mpFileName), ResourceAddress::eScheme_Locator),
            GetMetaClassDescription<PropertySet>()->New(), GetMetaClassDescription<PropertySet>());
    ASSERT_TRUE(LoadModulePropertySets());
    for (ModuleId id : {gEarlyModule, ModuleId::Dialog, gLateModule})
    {
        ASSERT_NE(GetModulePropertyHandle(id).GetObject(), nullptr);
        character.GetObject()->AddParent(GetModulePropertyHandle(id), false, false, false, false);
    }
    Agent* talker = SceneHolder::AddAgent(mScene, "Talker", character);
    ASSERT_TRUE(AgentHasModule(talker, gLateModule));

    struct Case
    {
        const char* mName;
        AgentModuleSetup mEarly;
        bool mLateInstalledBefore;
        std::vector<std::string> mSteps;
    };
    const Case cases[] = {
        {"installs the later one", &RecordEarlyAndInstallLate, false, {"early:Talker", "dialog:Talker", "late:Talker"}},
        {"removes the later one", &RecordEarlyAndRemoveLate, true, {"early:Talker", "dialog:Talker"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        SetAgentModuleSetup(gEarlyModule, c.mEarly);
        SetAgentModuleSetup(ModuleId::Dialog, &RecordDialogSetup);
        SetAgentModuleSetup(gLateModule, c.mLateInstalledBefore ? &RecordLateSetup : nullptr);
        gAgentSetupTestSteps.clear();
        SetupAllAgentModules(talker);
        EXPECT_EQ(gAgentSetupTestSteps, c.mSteps);
        // The next pass runs with the table as the last one left it.
        gAgentSetupTestSteps.clear();
        SetAgentModuleSetup(gEarlyModule, nullptr);
        SetupAllAgentModules(talker);
        std::vector<std::string> expected{"dialog:Talker"};
        if (!c.mLateInstalledBefore)
            expected.push_back("late:Talker");
        EXPECT_EQ(gAgentSetupTestSteps, expected);
    }
    for (ModuleId id : {gEarlyModule, ModuleId::Dialog, gLateModule})
        SetAgentModuleSetup(id, nullptr);
    character.GetObject()->ClearParents(0);
    ReleaseModulePropertySets();
}
} // namespace
