// Agents: the name index and its priorities and tie-breaks, renaming, hiding, the property-set
// chain, attachment look-ups, destruction and the agent description.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "core/memory/ObjectPool.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/agent/AgentRegistry.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"

using scenetest::SceneHolder;

namespace
{
class AgentTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        mScenes = SceneHolder();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
        EXPECT_TRUE(AgentRegistry::Get().mByName.empty());
    }
    SceneHolder mScenes;
};

TEST_F(AgentTest, CreationMakesTheRootNodeAndEntersTheRegistries)
{
    Scene* scene = mScenes.Make("harbor.scene");
    Agent* agent = SceneHolder::AddAgent(scene, "Guard");
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->GetName(), String("Guard"));
    EXPECT_EQ(agent->GetScene(), scene);
    ASSERT_NE(agent->GetNode(), nullptr);
    EXPECT_EQ(agent->GetNode()->GetAgent(), agent);
    EXPECT_EQ(agent->GetNode()->mName, Symbol("guard"));
    EXPECT_EQ(Agent::FindAgent(Symbol("GUARD")), agent);
    EXPECT_EQ(Agent::AllAgents().GetTail(), agent);
    EXPECT_EQ(Agent::NewAgents().GetTail(), agent);
    EXPECT_EQ(FindAgentInScene(Symbol("Guard"), scene, false), agent);
    EXPECT_EQ(FindAgentInScene(Symbol("Guard"), nullptr, false), nullptr);
    EXPECT_EQ(FindAgentInScene(Symbol("Guard"), nullptr, true), agent);
    EXPECT_EQ(Agent::FindAgent(Symbol("Nobody")), nullptr);
}

// Two scenes with an agent of one name each, created in the order given; the index answers the
// agent of the expected scene, before and after a sort, and after that agent is destroyed.
TEST_F(AgentTest, TheNameIndexFollowsScenePriorityWithItsTieBreaks)
{
    struct Case
    {
        const char* what;
        int32_t firstPriority, secondPriority, thirdPriority;
        int created;      // which agent the index answers after creation (0, 1, 2)
        int afterDestroy; // after the answer of creation is destroyed
    };
    const Case cases[] = {
        {"higher priority wins", 1, 2, 0, 1, 0},
        {"equal keeps the earlier", 3, 3, 3, 0, 2}, // the replacement is the later one
        {"lower arrives later", 5, 1, 1, 0, 2},
        {"highest in the middle", 0, 9, 0, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SceneHolder scenes;
        Agent* agents[3] = {
            SceneHolder::AddAgent(scenes.Make("a.scene", c.firstPriority), "Guard"),
            SceneHolder::AddAgent(scenes.Make("b.scene", c.secondPriority), "Guard"),
            SceneHolder::AddAgent(scenes.Make("c.scene", c.thirdPriority), "Guard"),
        };
        EXPECT_EQ(Agent::FindAgent(Symbol("Guard")), agents[c.created]);
        Scene::SortAgentsByPriority();
        EXPECT_EQ(Agent::FindAgent(Symbol("Guard")), agents[c.created]);
        Ptr<Agent> doomed = agents[c.created];
        DestroyAgent(doomed);
        EXPECT_EQ(doomed.Get(), nullptr);
        EXPECT_EQ(Agent::FindAgent(Symbol("Guard")), agents[c.afterDestroy]);
    }
}

TEST_F(AgentTest, AgentsOfAScenePendingAnAsynchronousAddStayOutOfTheIndex)
{
    Scene* open = mScenes.Make("open.scene", 0);
    Scene* adding = mScenes.Make("adding.scene", 5);
    adding->mbAsync = true;
    Agent* visible = SceneHolder::AddAgent(open, "Guard");
    Agent* pending = SceneHolder::AddAgent(adding, "Guard");
    Agent* alone = SceneHolder::AddAgent(adding, "Cook");
    EXPECT_EQ(Agent::FindAgent(Symbol("Guard")), visible);
    EXPECT_EQ(Agent::FindAgent(Symbol("Cook")), nullptr);
    Scene::SortAgentsByPriority();
    EXPECT_EQ(Agent::FindAgent(Symbol("Guard")), visible);

    // Once the scene is active its agents are sorted in, the higher priority winning.
    adding->mbActive = true;
    Scene::SortAgentsByPriority();
    EXPECT_EQ(Agent::FindAgent(Symbol("Guard")), pending);
    EXPECT_EQ(Agent::FindAgent(Symbol("Cook")), alone);
    adding->mbActive = false;
}

TEST_F(AgentTest, RenamingMovesTheIndexEntryAndTheNodeName)
{
    // A scene has one info per name: the two guards live in two scenes of equal priority.
    Scene* low = mScenes.Make("low.scene", 0);
    Scene* lowToo = mScenes.Make("low2.scene", 0);
    Scene* high = mScenes.Make("high.scene", 1);
    Agent* first = SceneHolder::AddAgent(low, "Guard");
    Agent* second = SceneHolder::AddAgent(lowToo, "Guard");
    ASSERT_NE(second, nullptr);
    Agent* boss = SceneHolder::AddAgent(high, "Boss");
    EXPECT_EQ(Agent::FindAgent(Symbol("Guard")), first);

    first->Rename("Captain");
    EXPECT_EQ(Agent::FindAgent(Symbol("Guard")), second);
    EXPECT_EQ(Agent::FindAgent(Symbol("Captain")), first);
    EXPECT_EQ(first->GetNode()->mName, Symbol("Captain"));

    // A lower-ranking agent renamed onto a taken name does not take the entry.
    second->Rename("Boss");
    EXPECT_EQ(Agent::FindAgent(Symbol("Boss")), boss);
    EXPECT_EQ(Agent::FindAgent(Symbol("Guard")), nullptr);
    // When the entry leaves, the renamed (older) agent is the one left.
    Ptr<Agent> doomed = boss;
    DestroyAgent(doomed);
    EXPECT_EQ(Agent::FindAgent(Symbol("Boss")), second);
}

// Agents attached to a renamed agent name it by its new name: the one placed by its scene
// properties there, the one attached at run time in its runtime set as well; an agent attached
// elsewhere keeps its attachment.
TEST_F(AgentTest, RenamingRetargetsTheAgentsAttachedToIt)
{
    Scene* scene = mScenes.Make("retarget.scene");
    Agent* host = SceneHolder::AddAgent(scene, "Host");
    Agent* other = SceneHolder::AddAgent(scene, "Other");
    ASSERT_NE(host, nullptr);
    ASSERT_NE(other, nullptr);
    Scene::AgentInfo* placedInfo = scene->AddAgentInfo("Placed", Handle<PropertySet>());
    ASSERT_NE(placedInfo, nullptr);
    LocationInfo onHost;
    onHost.mAttachmentAgent = "Host";
    onHost.mAttachmentNode = Symbol("Host");
    placedInfo->mAgentSceneProps.SetKeyValue(PropertyKeys::SceneLocationInfo, onHost);
    Agent* placed = scene->CreateAgentFromInfo(placedInfo, false);
    Agent* rider = SceneHolder::AddAgent(scene, "Rider");
    Agent* walker = SceneHolder::AddAgent(scene, "Walker");
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(rider, nullptr);
    ASSERT_NE(walker, nullptr);
    UpdateAgents();
    ASSERT_EQ(placed->GetNode()->mpParent, host->GetNode());
    rider->AttachToNode(host->GetNode(), false);
    walker->AttachToNode(other->GetNode(), false);
    ASSERT_EQ(rider->GetNode()->mpParent, host->GetNode());

    host->SetName("Steed");
    PropertySet::ProcessModifiedSets();
    const struct
    {
        const char* name;
        PropertySet* set;
        const char* agent;
        Symbol node;
    } expected[] = {
        {"placed, scene properties", &placedInfo->mAgentSceneProps, "Steed", Symbol("Steed")},
        {"placed, through its agent set", placed->GetAgentProps(), "Steed", Symbol("Steed")},
        {"rider, runtime set", rider->GetRuntimeProps(), "Steed", Symbol("Steed")},
        {"walker, runtime set", walker->GetRuntimeProps(), "Other", Symbol("Other")},
    };
    for (const auto& e : expected)
    {
        ASSERT_NE(e.set, nullptr) << e.name;
        const LocationInfo* location = e.set->GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo);
        ASSERT_NE(location, nullptr) << e.name;
        EXPECT_EQ(location->mAttachmentAgent, String(e.agent)) << e.name;
        EXPECT_EQ(location->mAttachmentNode, e.node) << e.name;
    }
    // The attachments still resolve: nobody moved.
    EXPECT_EQ(placed->GetNode()->mpParent, host->GetNode());
    EXPECT_EQ(rider->GetNode()->mpParent, host->GetNode());
}

TEST_F(AgentTest, DestroyingARenamedAgentClearsTheInfoThatStillHoldsIt)
{
    Scene* scene = mScenes.Make("renamed.scene");
    Agent* agent = SceneHolder::AddAgent(scene, "Before");
    // An info under the new name that holds no agent must not be taken for the agent's own.
    scene->AddAgentInfo("After", Handle<PropertySet>());
    agent->Rename("After");
    Ptr<Agent> doomed = agent;
    DestroyAgent(doomed);
    Scene::AgentInfo* info = scene->FindAgentInfo(Symbol("Before"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mpAgent.Get(), nullptr);
}

TEST_F(AgentTest, KeysThroughTheAgentSetLandInTheRuntimeSetAndReadTheWholeChain)
{
    Handle<PropertySet> classSet = scenetest::MakeClassSet("agent_test_class.prop");
    ASSERT_NE(classSet.GetObject(), nullptr);
    classSet.GetObject()->SetKeyValue(Symbol("Walk Speed"), 2.5f);

    Scene* scene = mScenes.Make("chain.scene");
    Agent* agent = SceneHolder::AddAgent(scene, "Hero", classSet);
    ASSERT_NE(agent, nullptr);
    PropertySet* agentSet = agent->GetAgentProps();
    PropertySet* runtime = agent->GetRuntimeProps();
    ASSERT_NE(agentSet, nullptr);
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(agentSet->mhRedirect.GetObject(), runtime);
    EXPECT_TRUE(agentSet->mPropertyFlags.Test(0x28280));

    // Read through transient, runtime, scene properties and class set.
    const float* speed = agentSet->GetKeyValue<float>(Symbol("Walk Speed"));
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(*speed, 2.5f);
    const bool* startVisible = agentSet->GetKeyValue<bool>(PropertyKeys::SceneStartVisibility);
    ASSERT_NE(startVisible, nullptr);
    EXPECT_TRUE(*startVisible);

    // Created through the agent set: stored in the runtime set.
    agentSet->SetKeyValue(Symbol("Mood"), 7);
    EXPECT_NE(runtime->FindLocalKeyInfo(Symbol("Mood")), nullptr);
    EXPECT_EQ(agentSet->FindLocalKeyInfo(Symbol("Mood")), nullptr);

    const Scene::AgentInfo* info = scene->FindAgentInfo(Symbol("Hero"));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->mAgentSceneProps.mPropertyFlags.Test(kAgentScenePropsFlag));
    EXPECT_EQ(RuntimePropertySetName("Hero", "chain.scene"), Symbol("\"Hero:chain.scene\" Runtime Properties"));
}

// The set names are Symbols of "\"<agent>:<scene>\" Runtime Properties" and "... Agent Properties",
// ending (like any String's Symbol) at a zero byte inside either name.
TEST(AgentPropertySetNames, AreTheSymbolsOfTheQuotedPairTexts)
{
    struct Case
    {
        String agent;
        String scene;
    };
    const Case cases[] = {
        {"Hero", "chain.scene"},
        {"HERO", "Chain.Scene"},
        {"", ""},
        {String("Ba\0d", 4), "town.scene"},
        {"Guard", String("ci\0ty", 5)},
        // Long names, and lengths around where the whole text stops fitting a short buffer.
        {String(std::string(300, 'a').c_str()), "town.scene"},
        {"Hero", String(std::string(250, 'S').c_str())},
        {String(std::string(150, 'b').c_str()), String(std::string(18, 'c').c_str())},
        {String(std::string(150, 'b').c_str()), String(std::string(19, 'c').c_str())},
        {String(std::string(150, 'b').c_str()), String(std::string(20, 'c').c_str())},
        {String((std::string(200, 'z') + std::string(1, '\0') + "tail").c_str(), 205), "town.scene"},
    };
    for (const Case& c : cases)
    {
        const String quoted = String("\"") + c.agent + ":" + c.scene + "\"";
        EXPECT_EQ(RuntimePropertySetName(c.agent, c.scene), Symbol(quoted + " Runtime Properties")) << c.agent.c_str();
        EXPECT_EQ(AgentPropertySetName(c.agent, c.scene), Symbol(quoted + " Agent Properties")) << c.agent.c_str();
        // Both at once, from the one sum of their shared start: the same two names.
        const AgentSetNames both = AgentSetNamesOf(c.agent, c.scene);
        EXPECT_EQ(both.mAgentProps, Symbol(quoted + " Agent Properties")) << c.agent.c_str();
        EXPECT_EQ(both.mRuntimeProps, Symbol(quoted + " Runtime Properties")) << c.agent.c_str();
    }
    EXPECT_NE(RuntimePropertySetName("Guard", "city"), RuntimePropertySetName("Guard", String("ci\0ty", 5)));
}

TEST_F(AgentTest, TheLocationInfoPlacesTheRootNodeWhenTheAgentIsCreated)
{
    Scene* scene = mScenes.Make("place.scene");
    Scene::AgentInfo* info = scene->AddAgentInfo("Crate", Handle<PropertySet>());
    LocationInfo location;
    location.mInitialLocalTransform.mTrans = Vector3(1, 2, 3);
    info->mAgentSceneProps.SetKeyValue(PropertyKeys::SceneLocationInfo, location);
    Agent* agent = scene->CreateAgentFromInfo(info, false);
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->GetWorldPosition(), Vector3(1, 2, 3));
    // A second creation from the same info is refused.
    EXPECT_EQ(scene->CreateAgentFromInfo(info, false), nullptr);
}

TEST_F(AgentTest, NodeAttachmentsSearchOnlyTheAgentsOwnSubtree)
{
    Scene* scene = mScenes.Make("attach.scene");
    Agent* table = SceneHolder::AddAgent(scene, "Table");
    Agent* lamp = SceneHolder::AddAgent(scene, "Lamp");
    Agent* chair = SceneHolder::AddAgent(scene, "Chair");
    Ptr<Node> leg = Node::Create();
    leg->mName = Symbol("leg");
    leg->SetParent(table->GetNode(), false);
    // The lamp and the chair share a parent: the chair's root is a later sibling of the lamp's.
    chair->GetNode()->SetParent(table->GetNode(), false);
    lamp->GetNode()->SetParent(table->GetNode(), false);

    EXPECT_EQ(table->FindNodeAttachment(Symbol()), table->GetNode());
    EXPECT_EQ(table->FindNodeAttachment(Symbol("LEG")), leg.Get());
    EXPECT_EQ(lamp->FindNodeAttachment(Symbol("chair")), nullptr);
    EXPECT_EQ(lamp->FindNodeAttachment(Symbol("leg")), nullptr);

    LocationInfo location;
    location.mAttachmentAgent = "Table";
    location.mAttachmentNode = Symbol("leg");
    EXPECT_EQ(location.GetAttachedNode(scene), leg.Get());
    location.mAttachmentAgent = "Nobody";
    EXPECT_EQ(location.GetAttachedNode(scene), nullptr);
    location.mAttachmentAgent = String();
    EXPECT_EQ(location.GetAttachedNode(scene), nullptr);
}

TEST_F(AgentTest, DestroyingAnAgentHandsOtherAgentsUpKeepingTheirPlace)
{
    Scene* scene = mScenes.Make("destroy.scene");
    Agent* room = SceneHolder::AddAgent(scene, "Room");
    Agent* table = SceneHolder::AddAgent(scene, "Table");
    Agent* cup = SceneHolder::AddAgent(scene, "Cup");
    room->GetNode()->mLocalXform.mTrans = Vector3(10, 0, 0);
    table->GetNode()->mLocalXform.mTrans = Vector3(0, 1, 0);
    cup->GetNode()->mLocalXform.mTrans = Vector3(0, 0, 1);
    table->GetNode()->SetParent(room->GetNode(), false);
    cup->GetNode()->SetParent(table->GetNode(), false);
    Ptr<Node> tableTop = Node::Create();
    tableTop->SetAgent(table);
    tableTop->SetParent(table->GetNode(), false);

    Ptr<Agent> doomed = table;
    DestroyAgent(doomed);
    EXPECT_EQ(Agent::FindAgent(Symbol("Table")), nullptr);
    EXPECT_EQ(cup->GetNode()->mpParent, room->GetNode());
    EXPECT_EQ(cup->GetWorldPosition(), Vector3(10, 1, 1));
    // The agent's own sub-node becomes a root where it was.
    EXPECT_EQ(tableTop->mpParent, nullptr);
    EXPECT_EQ(tableTop->GetGlobalPosition(), Vector3(10, 1, 0));
    EXPECT_EQ(room->GetNode()->mpFirstChild, cup->GetNode());
}

TEST_F(AgentTest, HidingTheScenesOwnAgentHidesTheScene)
{
    Scene* scene = mScenes.Make("Office");
    Agent* sceneAgent = SceneHolder::AddAgent(scene, "Office");
    Agent* clerk = SceneHolder::AddAgent(scene, "Clerk");
    EXPECT_EQ(scene->GetSceneAgent(), sceneAgent);
    clerk->SetHidden(true);
    EXPECT_TRUE(clerk->IsHidden());
    EXPECT_FALSE(scene->IsHidden());
    sceneAgent->SetHidden(true);
    EXPECT_TRUE(scene->IsHidden());
    sceneAgent->SetHidden(false);
    EXPECT_FALSE(scene->IsHidden());
}

TEST_F(AgentTest, TheDescriptionNamesLocksAndCreatesNothing)
{
    MetaClassDescription* d = GetMetaClassDescription<Agent>();
    EXPECT_STREQ(d->GetName().c_str(), "Agent");
    EXPECT_EQ(d->New(), nullptr);
    std::vector<std::string> names;
    for (MetaMemberDescription* m = d->mpFirstMember; m; m = m->mpNextMember)
        names.emplace_back(m->mpName);
    EXPECT_EQ(names, (std::vector<std::string>{"mName", "mNameSymbol", "mpNode", "mpScene", "mhAgentProps",
                                               "mAgentTransientProps", "mhRuntimeProps", "mbHidden", "mbReferenced",
                                               "mScriptLockCount"}));

    Scene* scene = mScenes.Make("describe.scene");
    Agent* agent = SceneHolder::AddAgent(scene, "Hero");
    String text;
    EXPECT_EQ(PerformMetaOperation(agent, d, nullptr, eMetaOpId_GetName, nullptr, &text), eMetaOp_Succeed);
    EXPECT_EQ(text, String("Agent: Hero"));
    PerformMetaOperation(agent, d, nullptr, eMetaOpId_ScriptLock, nullptr, nullptr);
    PerformMetaOperation(agent, d, nullptr, eMetaOpId_ScriptLock, nullptr, nullptr);
    PerformMetaOperation(agent, d, nullptr, eMetaOpId_ScriptUnlock, nullptr, nullptr);
    EXPECT_EQ(agent->mScriptLockCount, 1);

    MetaClassDescription* location = GetMetaClassDescription<LocationInfo>();
    ASSERT_NE(location->mpFirstMember, nullptr);
    EXPECT_STREQ(location->mpFirstMember->mpName, "mAttachmentAgent");
    EXPECT_EQ(location->mpFirstMember->mFlags, 0x1000u);
}

TEST_F(AgentTest, AgentsComeFromTheirPoolAndGoBack)
{
    ObjectPool* pool = ObjectPool::GetNamedPool(NamedPool::Agent);
    const uint64_t before = pool->GetUsedBytes();
    {
        SceneHolder scenes;
        SceneHolder::AddAgent(scenes.Make("pool.scene"), "Hero");
        EXPECT_GT(pool->GetUsedBytes(), before);
    }
    EXPECT_EQ(pool->GetUsedBytes(), before);
}
} // namespace
