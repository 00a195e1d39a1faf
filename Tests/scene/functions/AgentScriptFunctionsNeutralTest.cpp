// Every agent script function given no usable agent (nothing, nil, numbers, texts naming nobody,
// plain tables, other values, the script object of a destroyed agent or of another kind of object)
// gives exactly its neutral result: nil, false, 0, the empty text, or no value at all.

#include <gtest/gtest.h>

#include <string>

#include "AgentScriptTestSupport.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/agent/Node.h"

using agentscripttest::AgentScriptTest;

namespace
{
class AgentScriptNeutralTest : public AgentScriptTest
{
};

TEST_F(AgentScriptNeutralTest, EveryFunctionGivesItsNeutralResultWithoutAnAgent)
{
    Agent* rock = AddAgent("Rock");
    ASSERT_NE(rock, nullptr);
    AddAgent("Ghost");
    Run("ghost = AgentFind('Ghost') foreign = AgentGetProperties('Rock')");
    mScene->DestroyAgent(Agent::FindAgent(Symbol("Ghost")));
    mScene->ProcessPendingAgentDeletes();
    ASSERT_EQ(Agent::FindAgent(Symbol("Ghost")), nullptr);

    struct Case
    {
        const char* function;
        const char* neutral; // the described results
    };
    const Case cases[] = {
        {"AgentCreate", "1 nil"},
        {"AgentDuplicate", "1 nil"},
        {"AgentDestroy", "0"},
        {"AgentPreLoad", "0"},
        {"AgentRestore", "0"},
        {"AgentInsert", "0"},
        {"AgentFind", "1 nil"},
        {"AgentFindInScene", "1 nil"},
        {"AgentExists", "1 false"},
        {"AgentExistsInScene", "1 false"},
        {"AgentIsValid", "1 nil"},
        {"AgentIsReferenced", "1 nil"},
        {"AgentGetName", "1 "},
        {"AgentSetName", "0"},
        {"AgentGetScene", "1 nil"},
        {"AgentAddOnDestroyCallback", "0"},
        {"AgentGetPos", "1 nil"},
        {"AgentSetPos", "0"},
        {"AgentGetRot", "1 nil"},
        {"AgentGetQuat", "1 nil"},
        {"AgentSetRot", "0"},
        {"AgentSetRotFromQuat", "0"},
        {"AgentIncYRot", "0"},
        {"AgentIncRot", "0"},
        {"AgentGetWorldPos", "1 nil"},
        {"AgentSetWorldPos", "0"},
        {"AgentGetWorldRot", "1 nil"},
        {"AgentGetWorldRotQuat", "1 nil"},
        {"AgentSetWorldRot", "0"},
        {"AgentSetWorldRotFromQuat", "0"},
        {"AgentGetForwardVec", "1 nil"},
        {"AgentGetRightVec", "1 nil"},
        {"AgentLocalToWorld", "1 nil"},
        {"AgentWorldToLocal", "1 nil"},
        {"AgentRotateToWorld", "1 nil"},
        {"AgentRotateToLocal", "1 nil"},
        {"AgentHasNode", "1 false"},
        {"AgentFacePos", "0"},
        {"AgentTurnTowards", "1 false"},
        {"AgentGetAnglesTo", "2 0 0"},
        {"AgentDistanceToAgent", "1 0"},
        {"AgentGetProperties", "1 nil"},
        {"AgentGetTransientProperties", "1 nil"},
        {"AgentGetRuntimeProperties", "1 nil"},
        {"AgentGetSceneProperties", "1 nil"},
        {"AgentGetClassProperties", "1 nil"},
        {"AgentGetProperty", "1 nil"},
        {"AgentHasProperty", "1 false"},
        {"AgentSetProperty", "0"},
        {"AgentSetSceneProperty", "0"},
        {"AgentRemovePropertyKeyValues", "0"},
        {"AgentImportPropertyKeyValues", "0"},
        {"AgentImportAgentPropertyKeyValues", "0"},
        {"AgentIsParentProperty", "1 false"},
    };
    // The later arguments name nothing usable either (a missing agent, a missing set).
    const char* badAgents[] = {"", "nil", "42", "'Nobody'", "''", "{}", "{x = 1}", "true", "print", "ghost", "foreign"};
    for (const Case& c : cases)
        for (const char* agent : badAgents)
        {
            const std::string call =
                std::string(c.function) + "(" + agent + (agent[0] ? ", " : "") + "'Nobody', '1,2,3', 4)";
            EXPECT_EQ(Describe(call), c.neutral) << call;
        }
    // None of it touched the agent that exists.
    EXPECT_EQ(rock->GetName(), String("Rock"));
    EXPECT_EQ(rock->GetNode()->mLocalXform.mTrans, Vector3());
    EXPECT_EQ(rock->GetNode()->mLocalXform.mRot, Quaternion());
    EXPECT_NE(Agent::FindAgent(Symbol("Rock")), nullptr);
}
} // namespace
