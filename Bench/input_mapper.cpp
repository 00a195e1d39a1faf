// Input dispatch: three active mappers of 50 mappings each and 100 queued events a frame, each event
// on an agent whose name has a space, through the input pass: every matching mapping's function
// name has "<AGENT>" replaced by the agent's name (spaces to underscores) when it carries it, its
// script function is found (once per name) and run on a script thread of its own with the event
// table (code, type, x, y, controller, the agent and its name). Beside a hand-written loop over
// plain arrays doing the same matches, the same substitution, the same cached function references,
// the same event tables through Lua's C API and a coroutine per call, and beside that loop with the
// script thread records every call must keep (its floor). The functions are empty: the figures are
// dispatch, not the scripts. And an input pass with nothing queued, polling through the engine's own
// device poll as the input start-up sets it, beside calling what that poll calls (the pad, the raw
// mice, the cursors) directly, and beside the checks every pass must make after the poll (its
// floor).

#include "app/input/Cursors.h"
#include "app/input/Gamepads.h"
#include "app/input/InputDevicePoll.h"
#include "app/input/InputMapper.h"
#include "app/input/RawMice.h"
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

// What every script call the input pass makes must leave behind, beyond the coroutine it runs on:
// a call runs as a script thread of its own, and a script thread is made by a protected call (a
// failed allocation is an error, not a crash), has a record the engine keeps in its list of
// threads, a handle table scripts can hold (its metatable, the coroutine and the record in it) and
// two registry entries (record to handle, coroutine to record) by which the engine and scripts
// find one from the other. A thread that ends stays listed and registered until the frame's
// thread update removes it, so the collector still marks its coroutine meanwhile.
struct HandThreadRecord
{
    lua_State* coroutine = nullptr;
};

// The registry reference of the handle tables' metatable.
int gHandThreadMetatable = LUA_NOREF;

int HandMakeThreadRecord(lua_State* L)
{
    auto** slot = static_cast<HandThreadRecord**>(lua_touserdata(L, 1));
    lua_State* coroutine = lua_newthread(L);
    lua_createtable(L, 2, 0);
    lua_rawgeti(L, LUA_REGISTRYINDEX, gHandThreadMetatable);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, 1);
    auto* record = new HandThreadRecord{coroutine};
    *slot = record;
    lua_pushlightuserdata(L, record);
    lua_rawseti(L, -2, 2);
    lua_pushlightuserdata(L, record);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, -2);
    lua_pushlightuserdata(L, record);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

void HandDropThreadRecord(lua_State* L, HandThreadRecord* record)
{
    lua_pushlightuserdata(L, record);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_rawgeti(L, -1, 1);
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushnil(L);
    lua_rawseti(L, -2, 2);
    lua_pop(L, 1);
    lua_pushlightuserdata(L, record);
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    delete record;
}

// The hand-written dispatch; with thread records, every call also keeps the records above.
template <bool threadRecords>
void RunHandInputDispatch(benchmark::State& state)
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
    std::vector<HandThreadRecord*> records;
    lua_newtable(L);
    gHandThreadMetatable = luaL_ref(L, LUA_REGISTRYINDEX);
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
                    if constexpr (!threadRecords)
                    {
                        lua_State* thread = lua_newthread(L);
                        lua_rawgeti(thread, LUA_REGISTRYINDEX, reference);
                        HandPushEventTable(thread, event, -1, agentName);
                        benchmark::DoNotOptimize(lua_resume(thread, L, 1));
                        lua_pop(L, 1);
                        continue;
                    }
                    HandThreadRecord* record = nullptr;
                    lua_pushcfunction(L, &HandMakeThreadRecord);
                    lua_pushlightuserdata(L, &record);
                    if (lua_pcall(L, 1, 0, 0) != LUA_OK)
                    {
                        state.SkipWithError("no thread record");
                        return;
                    }
                    records.push_back(record);
                    lua_rawgeti(record->coroutine, LUA_REGISTRYINDEX, reference);
                    HandPushEventTable(record->coroutine, event, -1, agentName);
                    benchmark::DoNotOptimize(lua_resume(record->coroutine, L, 1));
                }
        }
        queue.clear();
        // The frame's thread update: the ended threads go.
        if constexpr (threadRecords)
        {
            for (HandThreadRecord* record : records)
                HandDropThreadRecord(L, record);
            records.clear();
        }
    }
    for (std::vector<HandMapping>& mapper : mappers)
        for (HandMapping& mapping : mapper)
        {
            luaL_unref(L, LUA_REGISTRYINDEX, mapping.reference);
            for (const std::pair<std::string, int>& known : mapping.agentReferences)
                luaL_unref(L, LUA_REGISTRYINDEX, known.second);
        }
    luaL_unref(L, LUA_REGISTRYINDEX, gHandThreadMetatable);
    gHandThreadMetatable = LUA_NOREF;
    state.SetItemsProcessed(state.iterations() * kBenchEventsPerFrame);
}

void BM_InputDispatch_HandLoop(benchmark::State& state)
{
    RunHandInputDispatch<false>(state);
}
BENCHMARK(BM_InputDispatch_HandLoop);

// The least the engine's side must do: the hand loop, every call a script thread with the records
// described above.
void BM_InputDispatch_ThreadRecordFloor(benchmark::State& state)
{
    RunHandInputDispatch<true>(state);
}
BENCHMARK(BM_InputDispatch_ThreadRecordFloor);

void BM_InputPassEmpty_Engine(benchmark::State& state)
{
    BenchInputMappers mappers;
    GetInputFrameSources().pollDevices = &PollInputDevices;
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
        EmitRawMouseMoves();
        UpdateCursorPositions();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InputPassEmpty_DirectPoll);

// The least an empty pass must do, on plain values: the devices are polled first on every frame,
// also with input disabled, since polling is what queues their events; then whether there is a game
// window to check the roll-over in (asked of the window's slot each frame: the window comes and goes
// outside the input code) and whether anything was switched, activated or queued since the last
// pass. Input disabled, mappers waiting and a non-empty queue change only where the input code
// itself changes them, so one flag set there answers all three; the pass that finds nothing clears
// it. The poll and the checks need no call of their own: they can sit in the pass's caller, with
// only the work they guard out of line.
struct FloorInputState
{
    bool mayHaveWork = false;
    bool (*hasGameWindow)() = nullptr;
};

FloorInputState gFloorInputState;

[[gnu::noinline]] void RunFloorInputPass()
{
    benchmark::ClobberMemory();
}

[[gnu::always_inline]] inline void FloorEmptyInputPass()
{
    Gamepads::Poll();
    EmitRawMouseMoves();
    UpdateCursorPositions();
    FloorInputState& input = gFloorInputState;
    if (!input.mayHaveWork && input.hasGameWindow == nullptr)
        return;
    RunFloorInputPass();
}

void BM_InputPassEmpty_RequiredChecksFloor(benchmark::State& state)
{
    BenchInputMappers mappers;
    // Nothing here writes the state, as nothing switches input in an empty frame; its address made
    // visible keeps the compiler from taking it for constant and dropping the checks it floors.
    benchmark::DoNotOptimize(&gFloorInputState);
    for (auto _ : state)
    {
        FloorEmptyInputPass();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InputPassEmpty_RequiredChecksFloor);

} // namespace
