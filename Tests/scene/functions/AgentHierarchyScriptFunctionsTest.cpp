// The hierarchy functions of the agents category from scripts: attaching to an agent or to a named
// node of it with and without keeping the world transform, detaching, the parent, child, ancestor
// and attachment queries over nodes of the agent itself and nodes of no agent, and the neutral
// results of unusable arguments.

#include <gtest/gtest.h>

#include <string>

#include "../SceneTestSupport.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/SceneScriptHooks.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptObject.h"
#include "support/ConsoleCapture.h"

#include "lua.hpp"

using scenetest::FirstScriptResult;
using scenetest::SceneHolder;

namespace
{
// Every agent of the fixture is a script global of its own name; Names() lists a table of agents.
const char* const kHierarchyAgentNames[] = {"Table", "Saucer", "Cup", "Hero", "Hat", "Lamp", "Shelf", "Book"};

class AgentHierarchyScriptFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BootScripting(false, false);
        // A scene of its own per test: runtime property sets outlive their agents under the scene's name.
        static int sSceneCount = 0;
        const std::string sceneName = "hierarchy" + std::to_string(++sSceneCount) + ".scene";
        mScene = mScenes.Make(sceneName.c_str());
        lua_State* L = GetLuaState();
        for (const char* name : kHierarchyAgentNames)
        {
            Agent* agent = SceneHolder::AddAgent(mScene, name);
            ASSERT_NE(agent, nullptr) << name;
            ASSERT_TRUE(PushAgentScriptObject(L, agent));
            lua_setglobal(L, name);
        }
        UpdateAgents();
        FirstScriptResult("byTable = {} for _, n in ipairs({'Table', 'Saucer', 'Cup', 'Hero', 'Hat', 'Lamp', 'Shelf', "
                          "'Book'}) do byTable[_G[n]] = n end "
                          "function Names(t) if t == nil then return 'nil' end local s = '' "
                          "for _, a in ipairs(t) do s = s .. (byTable[a] or '?') .. ';' end return s end");
        // The hero's own nodes (a joint and a bone below it) and a pole that belongs to no agent.
        Node* hero = Find("Hero")->GetNode();
        mHand = MakeNode("hand", hero, Find("Hero"));
        mFinger = MakeNode("finger", mHand.Get(), Find("Hero"));
        mPole = MakeNode("pole", hero, nullptr);
    }
    void TearDown() override
    {
        for (Ptr<Node>* node : {&mFinger, &mHand, &mPole})
        {
            (*node)->DetachChildren(false);
            (*node)->Detach(false, true);
            *node = nullptr;
        }
        mScenes = SceneHolder();
        ShutdownScripting();
    }

    static Agent* Find(const char* name) { return Agent::FindAgent(Symbol(name)); }

    static Ptr<Node> MakeNode(const char* name, Node* parent, Agent* owner)
    {
        Ptr<Node> node = Node::Create();
        node->mName = Symbol(name);
        node->SetAgent(owner);
        node->SetParent(parent, false);
        return node;
    }

    // The chunk's result count and first result, as "n:value".
    static std::string Shape(const std::string& call)
    {
        return FirstScriptResult(("local r = table.pack(" + call + ") return r.n .. ':' .. tostring(r[1])").c_str());
    }

    SceneHolder mScenes;
    Scene* mScene = nullptr;
    Ptr<Node> mHand;
    Ptr<Node> mFinger;
    Ptr<Node> mPole;
};
} // namespace

TEST_F(AgentHierarchyScriptFunctionsTest, AttachingKeepsTheWorldTransformUnlessToldNot)
{
    Agent* shelf = Find("Shelf");
    Agent* book = Find("Book");
    shelf->GetNode()->SetWorldPosition(Vector3(0, 2, 0));
    book->GetNode()->SetWorldPosition(Vector3(1, 0, 0));
    const struct
    {
        const char* chunk;
        Agent* parent;
        Vector3 world;
    } steps[] = {
        {"AgentAttach(Book, 'Shelf')", shelf, Vector3(1, 0, 0)},
        // Not attached any more, and the stored offset from the shelf becomes the world position.
        {"AgentDetach('Book', false)", nullptr, Vector3(1, -2, 0)},
        // The stored offset is taken under the new parent.
        {"AgentAttach('Book', Shelf, false)", shelf, Vector3(1, 0, 0)},
        {"AgentDetach(Book)", nullptr, Vector3(1, 0, 0)},
        // Detaching what is not attached leaves it where it is.
        {"AgentDetach(Book, false)", nullptr, Vector3(1, 0, 0)},
        {"AgentAttach(Book, Shelf, nil)", shelf, Vector3(1, 0, 0)},
        // A missing parent changes nothing.
        {"AgentAttach(Book, 'Nobody')", shelf, Vector3(1, 0, 0)},
    };
    for (const auto& step : steps)
    {
        FirstScriptResult(step.chunk);
        EXPECT_EQ(book->GetNode()->mpParent, step.parent ? step.parent->GetNode() : nullptr) << step.chunk;
        const Vector3 world = book->GetWorldPosition();
        EXPECT_NEAR(world.x, step.world.x, 1e-5f) << step.chunk;
        EXPECT_NEAR(world.y, step.world.y, 1e-5f) << step.chunk;
        EXPECT_NEAR(world.z, step.world.z, 1e-5f) << step.chunk;
    }
    const LocationInfo* location = book->GetRuntimeProps()->GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->mAttachmentAgent, String("Shelf"));
    EXPECT_EQ(location->mAttachmentNode, shelf->GetNode()->mName);
}

TEST_F(AgentHierarchyScriptFunctionsTest, NodesAreFoundByNameInTheParentsOwnTree)
{
    const struct
    {
        const char* chunk;
        Node* parent; // null: the hero's root node
        bool reported;
    } steps[] = {
        {"AgentAttachToNode(Hat, Hero, 'finger')", mFinger.Get(), false},
        {"AgentAttachToNode(Hat, 'Hero', StringToSymbol('hand'))", mHand.Get(), false},
        // No such node, or a name of the wrong kind: nothing happens.
        {"AgentAttachToNode(Hat, Hero, 'tail')", mHand.Get(), false},
        {"AgentAttachToNode(Hat, Hero, {})", mHand.Get(), true},
        {"AgentAttachToNode(Hat, Hero)", mHand.Get(), true},
        // The parent's root node by its name.
        {"AgentAttachToNode(Hat, Hero, 'Hero')", nullptr, false},
    };
    Agent* hat = Find("Hat");
    ConsoleCapture capture;
    for (const auto& step : steps)
    {
        capture.Clear();
        FirstScriptResult(step.chunk);
        Node* expected = step.parent ? step.parent : Find("Hero")->GetNode();
        EXPECT_EQ(hat->GetNode()->mpParent, expected) << step.chunk;
        EXPECT_EQ(!capture.TextsOf("ScriptError").empty(), step.reported) << step.chunk;
    }
}

TEST_F(AgentHierarchyScriptFunctionsTest, ParentsChildrenAndAttachmentsFollowTheNodes)
{
    Find("Saucer")->AttachToNode(Find("Table")->GetNode(), true);
    Find("Cup")->AttachToNode(Find("Saucer")->GetNode(), true);
    Find("Hat")->AttachToNode(mFinger.Get(), true);
    Find("Book")->AttachToNode(Find("Hero")->GetNode(), true);
    Find("Lamp")->GetNode()->SetParent(mPole.Get(), false);
    const struct
    {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"return AgentGetParent('Cup') == Saucer", "true"},
        {"return AgentGetParent(Hat) == Hero", "true"},
        {"return AgentGetParentNode(Hat) == StringToSymbol('finger')", "true"},
        {"return AgentGetParentNode('Saucer') == StringToSymbol('Table')", "true"},
        {"return tostring(AgentGetParent(Table))", "nil"},
        {"return tostring(AgentGetParentNode(Table))", "nil"},
        // A parent node of no agent: its name, but no parent agent at all.
        {"return AgentGetParentNode(Lamp) == StringToSymbol('pole')", "true"},
        {"return select('#', AgentGetParent(Lamp))", "0"},
        {"return AgentHasChild(Table)", "true"},
        {"return AgentGetChild(Table) == Saucer", "true"},
        {"return Names(AgentGetChildren(Table))", "Saucer;"},
        {"return Names(AgentGetChildren(Saucer))", "Cup;"},
        {"return AgentHasChild(Cup)", "false"},
        {"return tostring(AgentGetChild(Cup))", "nil"},
        {"return Names(AgentGetChildren(Cup))", ""},
        // Only the hero's root node counts for children; attachments go through its own nodes.
        {"return AgentGetChild(Hero) == Book", "true"},
        {"return Names(AgentGetChildren(Hero))", "Book;"},
        {"return Names(AgentGetAttachments(Hero))", "Book;Hat;"},
        {"return Names(AgentGetAttachments(Table))", "Saucer;"},
        {"return Names(AgentGetAttachments(Cup))", ""},
        {"return AgentIsAncestor(Cup, Table)", "true"},
        {"return AgentIsAncestor(Cup, 'Saucer')", "true"},
        {"return AgentIsAncestor(Table, Cup)", "false"},
        {"return AgentIsAncestor(Hat, Hero)", "true"},
        {"return AgentIsAncestor(Cup, Cup)", "false"},
        // A node of no agent ends the walk, even with the hero further up.
        {"return AgentIsAncestor(Lamp, Hero)", "false"},
        {"return tostring(AgentIsAncestor(Cup, 'Nobody'))", "nil"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstScriptResult(c.chunk), c.expected) << c.chunk;
}

TEST_F(AgentHierarchyScriptFunctionsTest, AnAgentWithOnlyItsOwnNodesBelowHasNoChild)
{
    // The hero's root node holds its hand (its own) and the pole (no agent's) only.
    EXPECT_EQ(FirstScriptResult("return AgentHasChild(Hero)"), "false");
    EXPECT_EQ(FirstScriptResult("return tostring(AgentGetChild(Hero))"), "nil");
    EXPECT_EQ(FirstScriptResult("return Names(AgentGetAttachments(Hero))"), "");
    Find("Hat")->AttachToNode(mHand.Get(), true);
    EXPECT_EQ(FirstScriptResult("return AgentHasChild(Hero)"), "false");
    EXPECT_EQ(FirstScriptResult("return Names(AgentGetChildren(Hero))"), "");
    EXPECT_EQ(FirstScriptResult("return Names(AgentGetAttachments(Hero))"), "Hat;");
}

TEST_F(AgentHierarchyScriptFunctionsTest, UnusableAgentsGiveTheNeutralResults)
{
    // A script object whose agent is gone.
    Agent* ghost = SceneHolder::AddAgent(mScene, "Ghost");
    ASSERT_TRUE(PushAgentScriptObject(GetLuaState(), ghost));
    lua_setglobal(GetLuaState(), "ghost");
    mScene->DestroyAgent(ghost);
    mScene->ProcessPendingAgentDeletes();
    ASSERT_EQ(Find("Ghost"), nullptr);
    FirstScriptResult("stale = setmetatable({}, {__index = function() error('x') end})");
    const struct
    {
        const char* function;
        const char* shape;
    } functions[] = {
        {"AgentGetAttachments", "1:nil"}, {"AgentGetChildren", "1:nil"},   {"AgentGetChild", "1:nil"},
        {"AgentHasChild", "1:nil"},       {"AgentGetParentNode", "1:nil"}, {"AgentGetParent", "1:nil"},
        {"AgentIsAncestor", "1:nil"},     {"AgentDetach", "0:nil"},        {"AgentAttachToNode", "0:nil"},
        {"AgentAttach", "0:nil"},
    };
    const char* const arguments[] = {"", "nil", "0", "-1.5", "'Nobody'", "''", "{}", "stale", "ghost", "true"};
    ConsoleCapture capture; // unusable arguments may be reported
    for (const auto& f : functions)
        for (const char* argument : arguments)
        {
            // The agent argument is unusable; any second agent is a good one.
            const std::string call =
                std::string(f.function) + "(" + (*argument ? std::string(argument) + ", Hero, 'hand'" : "") + ")";
            EXPECT_EQ(Shape(call), f.shape) << call;
        }
    // The second agent unusable where a second agent is read.
    for (const char* function : {"AgentIsAncestor", "AgentAttach", "AgentAttachToNode"})
        for (const char* argument : arguments)
        {
            const std::string call = std::string(function) + "(Hat, " + (*argument ? argument : "nil") + ", 'hand')";
            EXPECT_EQ(Shape(call), std::string(function) == "AgentIsAncestor" ? "1:nil" : "0:nil") << call;
        }
    EXPECT_EQ(Find("Hat")->GetNode()->mpParent, nullptr);
    EXPECT_EQ(Find("Hero")->GetNode()->mpFirstChild, mPole.Get());
}
