// The agent set-up functions that scripts register: each agent's set-up calls them in order with
// the agent, skips the entries that hold no function without an error, and stops calling a function
// once it is removed.

#include <gtest/gtest.h>

#include <string>

#include "../SceneTestSupport.h"
#include "scene/SceneScriptHooks.h"
#include "script/host/ScriptManagerState.h"
#include "support/ConsoleCapture.h"

#include "lua.hpp"

using scenetest::FirstScriptResult;
using scenetest::SceneHolder;

TEST(AgentSetupCallbacks, SetUpCallsTheRegisteredFunctionsAndSkipsEmptyEntries)
{
    BootScripting(false, false);
    {
        SceneHolder scenes;
        Scene* scene = scenes.Make("setup_callbacks.scene");
        FirstScriptResult("seen = '' "
                          "function first(agent) seen = seen .. 'first:' .. tostring(agent == watched) .. ';' end "
                          "function second() seen = seen .. 'second;' end "
                          "EngineAddOnAgentSetupCallback(first) EngineAddOnAgentSetupCallback(nil) "
                          "EngineAddOnAgentSetupCallback(second)");
        // A script file that defined no set-up function leaves an entry without one as well.
        AddAgentSetupCallback(LUA_NOREF);
        ConsoleCapture capture;
        const struct
        {
            const char* agent;
            const char* before; // run before the agent is set up
            const char* seen;
        } steps[] = {
            {"Walker", "", "first:true;second;"},
            {"Runner", "EngineRemoveOnAgentSetupCallback(first)", "second;"},
            {"Sitter", "EngineRemoveOnAgentSetupCallback(second)", ""},
        };
        for (const auto& step : steps)
        {
            FirstScriptResult(step.before);
            Agent* agent = SceneHolder::AddAgent(scene, step.agent);
            ASSERT_NE(agent, nullptr);
            ASSERT_TRUE(PushAgentScriptObject(GetLuaState(), agent));
            lua_setglobal(GetLuaState(), "watched");
            FirstScriptResult("seen = ''");
            agent->CallLuaSetup();
            agent->CallLuaSetup(); // once per agent
            EXPECT_EQ(FirstScriptResult("return seen"), step.seen) << step.agent;
        }
        EXPECT_TRUE(capture.TextsOf("ScriptError").empty());
    }
    ShutdownScripting();
}
