// Agents created, copied, found, renamed, reordered, restored and destroyed from scripts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AgentScriptTestSupport.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/agent/Node.h"
#include "scene/functions/AgentScriptArguments.h"

#include "lua.hpp"

using agentscripttest::AgentScriptTest;
using agentscripttest::VectorNear;

namespace
{
class AgentLifecycleScriptTest : public AgentScriptTest
{
protected:
    void SetUp() override
    {
        AgentScriptTest::SetUp();
        mRock = AddAgent("Rock");
        // Sets made in memory are reached through the script object of their cache record.
        Run(std::string("CLASS = SaveLoadGetRuntimeProperties('") + kClassName + "') SCENE = '" + mSceneName + "'");
    }

    std::vector<std::string> AgentOrder()
    {
        std::vector<std::string> names;
        for (Scene::AgentInfo* info = mScene->GetAgentInfos().GetHead(); info;
             info = LinkedList<Scene::AgentInfo>::Next(info))
            names.emplace_back(info->mAgentName.c_str());
        return names;
    }

    Agent* mRock = nullptr;
};

TEST_F(AgentLifecycleScriptTest, CreateTakesOnlyTheArgumentsItsCountCovers)
{
    struct Case
    {
        const char* call;
        Vector3 position;
        float yawDegrees;
        bool bTransient;
        bool bVisible;
    };
    const Case cases[] = {
        {"AgentCreate('C1', CLASS)", {0, 0, 0}, 0, true, true},
        {"AgentCreate('C2', CLASS, VectorScale('1,2,3', 1))", {1, 2, 3}, 0, true, true},
        // A position given as a table is not taken.
        {"AgentCreate('C3', CLASS, {x = 1, y = 2, z = 3})", {0, 0, 0}, 0, true, true},
        {"AgentCreate('C4', CLASS, VectorScale('1,2,3', 1), VectorScale('0,90,0', 1))", {1, 2, 3}, 90, true, true},
        {"AgentCreate('C5', CLASS, VectorScale('1,2,3', 1), nil, SCENE, true)", {1, 2, 3}, 0, true, false},
        {"AgentCreate('C6', CLASS, nil, nil, SCENE, false, false)", {0, 0, 0}, 0, false, true},
        // Eight arguments or more: none past the property set counts.
        {"AgentCreate('C7', CLASS, VectorScale('1,2,3', 1), VectorScale('0,90,0', 1), SCENE, true, false, 8)",
         {0, 0, 0},
         0,
         true,
         true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Describe(c.call), "1 object") << c.call;
        const std::string name = std::string(c.call).substr(13, 2);
        Scene::AgentInfo* info = mScene->FindAgentInfo(Symbol(name.c_str()));
        ASSERT_NE(info, nullptr) << c.call;
        ASSERT_NE(info->mpAgent, nullptr) << c.call;
        Node* node = info->mpAgent->GetNode();
        EXPECT_TRUE(VectorNear(node->mLocalXform.mTrans, c.position, 1e-6f)) << c.call;
        float ax = 0, ay = 0, az = 0;
        node->mLocalXform.mRot.GetEuler(ax, ay, az);
        EXPECT_NEAR(ay * 57.295776f, c.yawDegrees, 1e-3f) << c.call;
        const bool* transient = info->mAgentSceneProps.GetKeyValue<bool>(PropertyKeys::SceneTransient);
        const bool* visible = info->mAgentSceneProps.GetKeyValue<bool>(PropertyKeys::SceneStartVisibility);
        ASSERT_TRUE(transient && visible) << c.call;
        EXPECT_EQ(*transient, c.bTransient) << c.call;
        EXPECT_EQ(*visible, c.bVisible) << c.call;
    }
    // A name the scene holds gives that agent; no loadable set, or no name, gives nil.
    EXPECT_EQ(Run("return tostring(AgentCreate('Rock', CLASS) == AgentFind('Rock'))"), "true");
    EXPECT_EQ(Describe("AgentCreate('C8', 'agent_script_test_missing')"), "1 nil");
    EXPECT_EQ(Describe("AgentCreate(nil, CLASS)"), "1 nil");
    EXPECT_EQ(mScene->FindAgentInfo(Symbol("C8")), nullptr);
}

TEST_F(AgentLifecycleScriptTest, DuplicatesAreNamedByArgumentFunctionOrFreeSuffix)
{
    struct Case
    {
        const char* call;
        const char* name; // the copy's name, or null for no copy
    };
    const Case cases[] = {
        {"AgentDuplicate('', 'Rock')", "_Rock"},
        {"AgentDuplicate('', 'Rock')", "_Rock1"},
        {"AgentDuplicate(nil, 'Rock')", "_Rock2"},
        {"AgentDuplicate('Pebble', 'Rock')", "Pebble"},
        {"AgentDuplicate('Pebble', 'Rock')", nullptr},
        {"AgentDuplicate('', 'Rock', false, false, false, false, false, nil, function(n) return n .. 'Copy' end)",
         "RockCopy"},
        // A naming argument that is no function names nothing: the free name is taken.
        {"AgentDuplicate('', 'Rock', false, false, false, false, false, nil, 'Name')", "_Rock3"},
        {"AgentDuplicate('', 'Rock', false, false, false, false, false, nil, function() end)", nullptr},
        {"AgentDuplicate('', 'Nobody')", nullptr},
    };
    for (const Case& c : cases)
    {
        const std::string described = Describe(std::string("AgentGetName(") + c.call + ")");
        EXPECT_EQ(described, c.name ? std::string("1 ") + c.name : std::string("1 ")) << c.call;
        if (c.name)
        {
            EXPECT_NE(mScene->FindAgentInfo(Symbol(c.name)), nullptr) << c.call;
        }
    }
    // A copy stands where its source stands.
    mRock->GetNode()->SetWorldPosition(Vector3(4, 0, 1));
    EXPECT_EQ(Describe("AgentGetWorldPos(AgentDuplicate('Stone', 'Rock'))"), "1 (4 0 1)");
}

TEST_F(AgentLifecycleScriptTest, DestroyIsDeferredAndCallsEveryDestroyCallback)
{
    Run("gone = '' local function note(a) gone = gone .. AgentGetName(a) .. ';' end"
        " AgentAddOnDestroyCallback('Rock', note) AgentAddOnDestroyCallback('Rock', note)"
        " AgentAddOnDestroyCallback('Rock', 'note')");
    Run("AgentDestroy('Rock')");
    EXPECT_EQ(Run("return tostring(AgentIsValid('Rock'))"), "true");
    EXPECT_EQ(Run("return gone"), "");
    mScene->ProcessPendingAgentDeletes();
    EXPECT_EQ(Run("return gone"), "Rock;Rock;");
    EXPECT_EQ(Describe("AgentFind('Rock')"), "1 nil");
}

TEST_F(AgentLifecycleScriptTest, LookupsByNameAndByScene)
{
    scenetest::SceneHolder others;
    Scene* other = others.Make("agent_script_other.scene");
    scenetest::SceneHolder::AddAgent(other, "Far");
    struct Case
    {
        const char* call;
        const char* described;
    };
    const Case cases[] = {
        {"AgentFind('Rock')", "1 object"},
        {"AgentFind(StringToSymbol('ROCK'))", "1 object"},
        {"AgentFind('Far')", "1 object"},
        {"AgentFind('')", "1 nil"},
        {"AgentFind('Nobody')", "1 nil"},
        {"AgentFindInScene('Rock', SCENE)", "1 object"},
        {"AgentFindInScene('Far', SCENE)", "1 nil"},
        {"AgentFindInScene('Far', AgentFind('Far'))", "1 object"},
        {"AgentFindInScene('Rock', nil)", "1 nil"},
        {"AgentExists('Rock')", "1 true"},
        {"AgentExists('Nobody')", "1 false"},
        {"AgentExists('')", "1 false"},
        {"AgentExistsInScene('Rock', SCENE)", "1 true"},
        {"AgentExistsInScene('Far', SCENE)", "1 false"},
        {"AgentExistsInScene('Rock', 'agent_script_missing')", "1 false"},
        {"AgentIsValid('Rock')", "1 true"},
        {"AgentIsValid('Nobody')", "1 nil"},
        {"AgentIsReferenced('Rock')", "1 false"},
        {"AgentGetName(AgentFind('Rock'))", "1 Rock"},
        {"AgentGetScene('Rock') == AgentGetScene(AgentFind('Rock'))", "1 true"},
        {"AgentGetScene('Rock')", "1 object"},
        {"AgentGetScene('Far')", "1 nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(c.call), c.described) << c.call;
}

// A script names agents with the same text object call after call (Lua keeps one copy of a short
// text); whatever happened to the agents between two calls, the name finds the agent it names now.
TEST_F(AgentLifecycleScriptTest, TheSameNameTextFindsTheAgentItNamesAfterEveryChange)
{
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    lua_pushstring(L, "Pebble"); // slot 1 holds the one text object through every step
    const char* text = lua_tostring(L, 1);
    const auto named = [&] {
        lua_pushstring(L, "Pebble");
        EXPECT_EQ(lua_tostring(L, -1), text) << "Lua keeps one copy of a short text";
        Agent* agent = GetAgentFromLua(L, -1);
        lua_pop(L, 1);
        EXPECT_EQ(agent, GetAgentFromLua(L, 1));
        return agent;
    };
    EXPECT_EQ(named(), nullptr);
    Agent* pebble = AddAgent("Pebble");
    EXPECT_EQ(named(), pebble);
    mScene->DestroyAgent(pebble);
    mScene->ProcessPendingAgentDeletes();
    EXPECT_EQ(named(), nullptr);
    // Another agent takes the name, then gives it up again.
    mRock->SetName("Pebble");
    EXPECT_EQ(named(), mRock);
    mRock->SetName("Rock");
    EXPECT_EQ(named(), nullptr);
    lua_close(L);
}

TEST_F(AgentLifecycleScriptTest, RenamingGoesThroughTheScene)
{
    Run("AgentSetName('Rock', 'Boulder')");
    EXPECT_EQ(mRock->GetName(), String("Boulder"));
    EXPECT_NE(mScene->FindAgentInfo(Symbol("Boulder")), nullptr);
    EXPECT_EQ(mScene->FindAgentInfo(Symbol("Rock")), nullptr);
    // No text, or no agent, renames nothing.
    for (const char* call : {"AgentSetName('Boulder', nil)", "AgentSetName('Boulder', '')",
                             "AgentSetName('Boulder', {})", "AgentSetName('Rock', 'Gravel')"})
    {
        Run(call);
        EXPECT_EQ(mRock->GetName(), String("Boulder")) << call;
    }
    // The scene's own agent renames its scene.
    AddAgent(mSceneName.c_str());
    Run("AgentSetName(SCENE, 'agent_script_renamed.scene')");
    EXPECT_EQ(mScene->GetName(), String("agent_script_renamed.scene"));
}

TEST_F(AgentLifecycleScriptTest, InsertMovesARecordBeforeAnother)
{
    AddAgent("Second");
    AddAgent("Third");
    Run("AgentInsert('Third', 'Rock')");
    EXPECT_EQ(AgentOrder(), (std::vector<std::string>{"Third", "Rock", "Second"}));
    Run("AgentInsert('Rock', 'Nobody') AgentInsert('Nobody', 'Rock') AgentInsert('Second', 'Second')");
    EXPECT_EQ(AgentOrder(), (std::vector<std::string>{"Third", "Rock", "Second"}));
}

TEST_F(AgentLifecycleScriptTest, RestoreTakesBackLocationVisibilityOrBoth)
{
    Agent* walker = mScene->CreateAgent("Walker", mClass, Vector3(8, 0, 2), Quaternion(), false, false);
    ASSERT_NE(walker, nullptr);
    PropertySet& sceneProps = mScene->FindAgentInfo(Symbol("Walker"))->mAgentSceneProps;
    sceneProps.SetKeyValue(PropertyKeys::SceneStartVisibility, false);
    struct Case
    {
        const char* call;
        bool bMovedBack;
        bool bVisible;
    };
    const Case cases[] = {
        {"AgentRestore('Walker', 0)", true, true},   {"AgentRestore('Walker', 1)", true, true},
        {"AgentRestore('Walker', 2)", false, false}, {"AgentRestore('Walker', 7)", false, false},
        {"AgentRestore('Walker')", true, false},     {"AgentRestore('Nobody')", false, true},
    };
    for (const Case& c : cases)
    {
        walker->GetNode()->mLocalXform.mTrans = Vector3();
        walker->GetNode()->Invalidate();
        walker->GetRuntimeProps()->SetKeyValue(PropertyKeys::RuntimeVisible, true);
        PropertySet::ProcessModifiedSets();
        Run(c.call);
        PropertySet::ProcessModifiedSets();
        EXPECT_EQ(walker->GetWorldPosition(), c.bMovedBack ? Vector3(8, 0, 2) : Vector3()) << c.call;
        EXPECT_EQ(*walker->GetRuntimeProps()->GetKeyValue<bool>(PropertyKeys::RuntimeVisible), c.bVisible) << c.call;
    }
}
} // namespace
