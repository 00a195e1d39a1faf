// Agent script functions called from a Lua loop over a scene of 2,000 agents, each beside an empty C
// function registered the same way and called with the same arguments in the same loop:
// - AgentExists of every agent's name (texts, in a random order);
// - AgentGetPos of every agent's script object (in the same order).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchOrder.h"
#include "BenchScale.h"
#include "ScriptBenchSupport.h"
#include "scene/Scene.h"
#include "scene/SceneStartUp.h"
#include "scene/agent/Agent.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

namespace
{
// A scene of agents, and a state of its own with every registered function and the empty one;
// "names" holds the agents' names and "agents" their script objects, both in one random order.
struct AgentScriptBench
{
    std::unique_ptr<Scene> mScene;
    lua_State* L = nullptr;

    AgentScriptBench()
    {
        StartUpToScene();
        const size_t count = BenchSize(2000);
        mScene = std::make_unique<Scene>();
        mScene->SetName("bench_agent_script.scene");
        std::vector<Agent*> agents;
        for (size_t i = 0; i < count; ++i)
        {
            Scene::AgentInfo* info =
                mScene->AddAgentInfo(("bench_agent_" + std::to_string(i)).c_str(), Handle<PropertySet>());
            agents.push_back(info ? mScene->CreateAgentFromInfo(info, false) : nullptr);
        }
        L = luaL_newstate();
        luaL_openlibs(L);
        InstallValueMetatables(L);
        RegisterScriptFunctions(L);
        RegisterScriptFunctionCategory(L, kBenchEmptyCategory);
        const std::vector<uint32_t> order = MakeRandomOrder(count, count);
        lua_createtable(L, static_cast<int>(count), 0);
        lua_createtable(L, static_cast<int>(count), 0);
        for (size_t i = 0; i < count; ++i)
        {
            Agent* agent = agents[order[i]];
            lua_pushstring(L, agent->GetName().c_str());
            lua_rawseti(L, -3, static_cast<lua_Integer>(i + 1));
            agent->GetScriptObject()->PushToLua(L, true);
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
        lua_setglobal(L, "agents");
        lua_setglobal(L, "names");
    }
};

// Made once and kept to the end of the program: the agents' script objects live in its state.
AgentScriptBench& AgentScriptBenchFixture()
{
    static AgentScriptBench* sBench = new AgentScriptBench();
    return *sBench;
}

// Calls the function once with every entry of the table ("names" or "agents"), counting results.
void RunAgentLoop(benchmark::State& state, const char* function, const char* table)
{
    lua_State* L = AgentScriptBenchFixture().L;
    const std::string chunk = std::string("local f, t, c = ") + function + ", " + table +
                              ", 0 for i = 1, #t do if f(t[i]) ~= nil then c = c + 1 end end return c";
    lua_getglobal(L, table);
    const int64_t count = static_cast<int64_t>(lua_rawlen(L, -1));
    lua_pop(L, 1);
    RunScriptBenchChunk(state, L, chunk.c_str(), count);
}

void BM_AgentExists_Engine(benchmark::State& state)
{
    RunAgentLoop(state, "AgentExists", "names");
}
BENCHMARK(BM_AgentExists_Engine);

void BM_AgentExists_EmptyFunction(benchmark::State& state)
{
    RunAgentLoop(state, "BenchEmpty", "names");
}
BENCHMARK(BM_AgentExists_EmptyFunction);

void BM_AgentGetPos_Engine(benchmark::State& state)
{
    RunAgentLoop(state, "AgentGetPos", "agents");
}
BENCHMARK(BM_AgentGetPos_Engine);

void BM_AgentGetPos_EmptyFunction(benchmark::State& state)
{
    RunAgentLoop(state, "BenchEmpty", "agents");
}
BENCHMARK(BM_AgentGetPos_EmptyFunction);
} // namespace
