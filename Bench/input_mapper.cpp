// Input dispatch: three active mappers of 50 mappings each and 100 queued events a frame, each event
// on an agent whose name has a space, through the input pass: every matching mapping's function
// name has "<AGENT>" replaced by the agent's name (spaces to underscores) when it carries it, its
// script function is found (once per name) and run on a script thread of its own with the event
// table (code, type, x, y, controller, the agent and its name). Beside a hand-written loop over
// plain arrays doing the same matches, the same substitution, the same cached function references,
// the same event tables through Lua's C API and a coroutine per call. The functions are empty: the
// figures are dispatch, not the scripts. And an input pass with nothing queued beside calling its
// device poll and cursor refresh directly.

#include "app/input/Cursors.h"
#include "app/input/Gamepads.h"
#include "app/input/InputMapper.h"
#include "movement/MovementStartUp.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptObject.h"
#include "script/host/ScriptThread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lua.hpp"

namespace
{

constexpr int kBenchMappers = 3;
constexpr int kBenchMappings = 50;
constexpr int kBenchEventsPerFrame = 100;

// Codes 1 to 50, both event types alternating; every fifth name carries the agent marker.
std::string BenchMappingName(int index)
{
    return index % 5 == 0 ? "Click_<AGENT>" : "OnInput" + std::to_string(index);
}

constexpr const char* kBenchInputAgentName = "Bench Agent";
// Every function a mapping names, as the substitution makes them, empty.
constexpr const char* kBenchInputFunctions =
    "for i = 1, 49 do _G['OnInput' .. i] = function(event) end end function Click_Bench_Agent(event) end";

// The script state with the mapped functions, and the agent the events are on: made once, kept to
// the end of the program (the agent's script object lives in the state).
struct BenchInputWorld
{
    lua_State* L = nullptr;
    Agent* agent = nullptr;
    std::unique_ptr<Scene> scene;
};

BenchInputWorld& GetBenchInputWorld()
{
    static BenchInputWorld* sWorld = [] {
        auto* world = new BenchInputWorld();
        StartUpToMovement();
        if (GetLuaState() == nullptr)
            BootScripting(false, false);
        world->L = GetLuaState();
        if (world->L != nullptr)
            luaL_dostring(world->L, kBenchInputFunctions);
        world->scene = std::make_unique<Scene>();
        world->scene->SetName("bench_input.scene");
        Scene::AgentInfo* info = world->scene->AddAgentInfo(kBenchInputAgentName, Handle<PropertySet>());
        world->agent = info != nullptr ? world->scene->CreateAgentFromInfo(info, false) : nullptr;
        return world;
    }();
    return *sWorld;
}

struct BenchInputMappers
{
    std::vector<std::unique_ptr<InputMapper>> mappers;

    BenchInputMappers()
    {
        GetBenchInputWorld();
        InputMapper::SetInputEnabled(true);
        GetInputFrameSources() = InputFrameSources();
        for (int m = 0; m < kBenchMappers; ++m)
        {
            auto mapper = std::make_unique<InputMapper>();
            for (int i = 0; i < kBenchMappings; ++i)
                mapper->AddEvent(1 + i, i & 1, BenchMappingName(i).c_str(), -1);
            InputMapper::SetActive(mapper.get(), true);
            mappers.push_back(std::move(mapper));
        }
        InputMapper::ProcessEvents();
    }
    ~BenchInputMappers()
    {
        InputMapper::ShutdownAll();
        InputMapper::SetInputEnabled(false);
    }
};

void BM_InputDispatch_Engine(benchmark::State& state)
{
    BenchInputMappers mappers;
    BenchInputWorld& world = GetBenchInputWorld();
    if (world.L == nullptr || world.agent == nullptr)
    {
        state.SkipWithError("no script state or no agent");
        return;
    }
    for (auto _ : state)
    {
        for (int e = 0; e < kBenchEventsPerFrame; ++e)
            InputMapper::QueueEvent(1 + e % kBenchMappings, e & 1, 0.5f, 0.5f, world.agent, -1, nullptr);
        InputMapper::ProcessEvents();
        // The frame lets the finished script threads go.
        UpdateScriptThreads(world.L);
    }
    state.SetItemsProcessed(state.iterations() * kBenchEventsPerFrame);
}
BENCHMARK(BM_InputDispatch_Engine);

struct HandEvent
{
    int code;
    int type;
    float x;
    float y;
    Agent* agent;
};

struct HandMapping
{
    int code;
    int type;
    std::string name;
    // The registry reference of the named function, 0 until first needed; a name with the agent
    // marker keeps one per substituted name.
    int reference;
    std::vector<std::pair<std::string, int>> agentReferences;
};

int HandReferenceGlobal(lua_State* L, const std::string& name)
{
    lua_getglobal(L, name.c_str());
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// The function name with the agent marker replaced by the agent's name, spaces made underscores.
std::string HandSubstituteAgent(const std::string& name, const std::string& agentName)
{
    const size_t at = name.find("<AGENT>");
    if (at == std::string::npos)
        return name;
    std::string text = name;
    text.replace(at, 7, agentName);
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

void HandPushEventTable(lua_State* L, const HandEvent& event, int controller, const std::string& agentName)
{
    lua_createtable(L, 0, 7);
    lua_pushnumber(L, event.code);
    lua_setfield(L, -2, "code");
    lua_pushnumber(L, event.type);
    lua_setfield(L, -2, "type");
    lua_pushnumber(L, event.x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, event.y);
    lua_setfield(L, -2, "y");
    lua_pushnumber(L, controller);
    lua_setfield(L, -2, "controller");
    if (event.agent == nullptr || event.agent->GetScriptObject()->PushToLua(L) == 0)
        lua_pushnil(L);
    lua_setfield(L, -2, "agent");
    lua_pushlstring(L, agentName.data(), agentName.size());
    lua_setfield(L, -2, "agentName");
}

void BM_InputDispatch_HandLoop(benchmark::State& state)
{
    BenchInputWorld& world = GetBenchInputWorld();
    lua_State* L = world.L;
    if (L == nullptr || world.agent == nullptr)
    {
        state.SkipWithError("no script state or no agent");
        return;
    }
    std::vector<std::vector<HandMapping>> mappers(kBenchMappers);
    for (std::vector<HandMapping>& mapper : mappers)
        for (int i = 0; i < kBenchMappings; ++i)
            mapper.push_back({1 + i, i & 1, BenchMappingName(i), 0, {}});
    std::vector<HandEvent> queue;
    queue.reserve(kBenchEventsPerFrame);
    for (auto _ : state)
    {
        for (int e = 0; e < kBenchEventsPerFrame; ++e)
            queue.push_back({1 + e % kBenchMappings, e & 1, 0.5f, 0.5f, world.agent});
        for (const HandEvent& event : queue)
        {
            const std::string agentName = event.agent != nullptr ? event.agent->GetName().c_str() : "";
            for (std::vector<HandMapping>& mapper : mappers)
                for (HandMapping& mapping : mapper)
                {
                    if (mapping.code != event.code || mapping.type != event.type)
                        continue;
                    const bool substituted =
                        event.agent != nullptr && mapping.name.find("<AGENT>") != std::string::npos;
                    int reference = 0;
                    if (!substituted)
                    {
                        if (mapping.reference == 0)
                            mapping.reference = HandReferenceGlobal(L, mapping.name);
                        reference = mapping.reference;
                    }
                    else
                    {
                        const std::string text = HandSubstituteAgent(mapping.name, agentName);
                        for (const std::pair<std::string, int>& known : mapping.agentReferences)
                            if (known.first == text)
                                reference = known.second;
                        if (reference == 0)
                        {
                            reference = HandReferenceGlobal(L, text);
                            mapping.agentReferences.emplace_back(text, reference);
                        }
                    }
                    lua_State* thread = lua_newthread(L);
                    lua_rawgeti(thread, LUA_REGISTRYINDEX, reference);
                    HandPushEventTable(thread, event, -1, agentName);
                    benchmark::DoNotOptimize(lua_resume(thread, L, 1));
                    lua_pop(L, 1);
                }
        }
        queue.clear();
    }
    for (std::vector<HandMapping>& mapper : mappers)
        for (HandMapping& mapping : mapper)
        {
            luaL_unref(L, LUA_REGISTRYINDEX, mapping.reference);
            for (const std::pair<std::string, int>& known : mapping.agentReferences)
                luaL_unref(L, LUA_REGISTRYINDEX, known.second);
        }
    state.SetItemsProcessed(state.iterations() * kBenchEventsPerFrame);
}
BENCHMARK(BM_InputDispatch_HandLoop);

void PollBenchInputDevices()
{
    Gamepads::Poll();
    UpdateCursorPositions();
}

void BM_InputPassEmpty_Engine(benchmark::State& state)
{
    BenchInputMappers mappers;
    GetInputFrameSources().pollDevices = &PollBenchInputDevices;
    for (auto _ : state)
        InputMapper::ProcessEvents();
    GetInputFrameSources() = InputFrameSources();
}
BENCHMARK(BM_InputPassEmpty_Engine);

void BM_InputPassEmpty_DirectPoll(benchmark::State& state)
{
    BenchInputMappers mappers;
    for (auto _ : state)
    {
        Gamepads::Poll();
        UpdateCursorPositions();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InputPassEmpty_DirectPoll);

} // namespace
