// libFuzzer target of the registered script functions of the whole engine (every layer started, as
// the engine's own checks start it, so every category a boot of scripting registers is there): the
// input is a list of calls, each a registered function (by its position among all registered
// functions), whether it runs in the main state or in a script thread, and its arguments, each built
// from the bytes (nil, booleans, numbers of any bit pattern, texts of any bytes, vector tables and
// values, symbols, quaternion tables, property sets with keys and a parent, functions that record,
// yield or raise, a running thread, tables whose metamethods raise). Lua errors are allowed (some
// functions store into their first argument as Lua does); crashes and sanitizer reports are not.
// After each call the property changes propagate and the script threads get a frame. Every input
// starts from fresh sets and stops the threads it started. The process runs with a home folder of
// its own (removed at exit), so what the functions keep for the user stays inside it. With
// SCRIPT_CALL_FUZZ_SEEDS=<folder> set, the argument lists of the script-function tests are first
// written there.
// Dictionary: script_host.dict

#include "FuzzSupport.h"
#include "app/AppStartUp.h"
#include "core/math/Vector3.h"
#include "core/thread/FrameTimer.h"
#include "properties/PropertySet.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptObject.h"
#include "script/host/ScriptThread.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Functions that end or restart scripting or run files are not called.
const char* const kDenied[] = {"EngineQuit", "ResetEngine", "DoLoad", "LoadScript", "DoString"};

std::vector<const ScriptFunctionEntry*> sEntries;

enum ArgumentKind : uint8_t
{
    kNil,
    kTrue,
    kFalse,
    kNumber,
    kSmallInteger,
    kText,
    kVectorTable,
    kVectorValue,
    kSymbol,
    kSet,
    kParentSet,
    kRecordingFunction,
    kYieldingFunction,
    kFailingFunction,
    kRunningThread,
    kQuaternionTable,
    kHostileTable,
    kFunctionName,
    kArgumentKinds
};

const char* const kPrelude = "calls = 0 "
                             "function record(...) calls = calls + 1 end "
                             "function yielding(...) Yield() Sleep(0.05) WaitForNextFrame() end "
                             "function failing() error('fuzz') end "
                             "hostile = setmetatable({}, {__index = function() error('index refused') end, "
                             "  __newindex = function() error('index refused') end}) "
                             "running = ThreadStart(function() while true do Yield() end end)";

void PushText(lua_State* L, FuzzProgram& program)
{
    const size_t length = program.Byte();
    const size_t available = program.size - program.at;
    const size_t taken = length < available ? length : available;
    lua_pushlstring(L, reinterpret_cast<const char*>(program.data + program.at), taken);
    program.at += taken;
}

void PushArgument(lua_State* L, FuzzProgram& program)
{
    switch (program.Byte() % kArgumentKinds)
    {
    case kNil: lua_pushnil(L); break;
    case kTrue: lua_pushboolean(L, 1); break;
    case kFalse: lua_pushboolean(L, 0); break;
    case kNumber:
    {
        const uint32_t bits = program.Word();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        lua_pushnumber(L, value);
        break;
    }
    case kSmallInteger: lua_pushinteger(L, static_cast<int8_t>(program.Byte())); break;
    case kText: PushText(L, program); break;
    case kVectorTable:
        lua_createtable(L, 0, 3);
        for (const char* field : {"x", "y", "z"})
        {
            lua_pushinteger(L, static_cast<int8_t>(program.Byte()));
            lua_setfield(L, -2, field);
        }
        break;
    case kVectorValue:
    {
        const float x = static_cast<int8_t>(program.Byte());
        const float y = static_cast<int8_t>(program.Byte());
        const float z = static_cast<int8_t>(program.Byte());
        PushVector3(L, Vector3(x, y, z));
        break;
    }
    case kSymbol:
        PushText(L, program);
        PushSymbol(L, GetSymbolFromLua(L, -1));
        lua_remove(L, -2);
        break;
    case kSet: lua_getglobal(L, "s"); break;
    case kParentSet: lua_getglobal(L, "p"); break;
    case kRecordingFunction: lua_getglobal(L, "record"); break;
    case kYieldingFunction: lua_getglobal(L, "yielding"); break;
    case kFailingFunction: lua_getglobal(L, "failing"); break;
    case kRunningThread: lua_getglobal(L, "running"); break;
    case kQuaternionTable:
        lua_createtable(L, 0, 4);
        for (const char* field : {"x", "y", "z", "w"})
        {
            lua_pushinteger(L, static_cast<int8_t>(program.Byte()));
            lua_setfield(L, -2, field);
        }
        break;
    case kHostileTable: lua_getglobal(L, "hostile"); break;
    default: lua_pushliteral(L, "record"); break;
    }
}

// One call: the function, then its arguments, in the main state or inside a new script thread.
int RunCall(lua_State* L)
{
    auto* program = static_cast<FuzzProgram*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    const uint32_t choice = static_cast<uint32_t>(program->Byte()) << 8 | program->Byte();
    const uint8_t shape = program->Byte();
    const int count = shape % 7;
    const bool threaded = (shape & 0x80) != 0;
    const ScriptFunctionEntry* entry = sEntries[choice % sEntries.size()];
    if (threaded)
    {
        // The call runs as the body of a thread: its yields and waits are real ones.
        lua_pushcfunction(L, entry->function);
        for (int i = 0; i < count; ++i)
            PushArgument(L, *program);
        RunFunctionAsThread(L, 1, 0);
        lua_settop(L, 0);
        return 0;
    }
    lua_pushcfunction(L, entry->function);
    for (int i = 0; i < count; ++i)
        PushArgument(L, *program);
    lua_call(L, count, LUA_MULTRET);
    return 0;
}

void BindSet(lua_State* L, const char* global, PropertySet& set)
{
    PushHandle(L, set.GetHandle());
    lua_setglobal(L, global);
}

void ForgetSet(lua_State* L, const char* global, PropertySet& set)
{
    lua_pushnil(L);
    lua_setglobal(L, global);
    ScriptObject* object = FindScriptObject(set.GetHandle().GetHandleObjectInfo()).Get();
    DeleteScriptObject(object);
}

// Argument bytes of the kinds above.
std::vector<uint8_t> Call(const char* name, bool threaded, std::vector<std::vector<uint8_t>> arguments)
{
    uint32_t index = 0;
    while (index < sEntries.size() && std::strcmp(sEntries[index]->name, name) != 0)
        ++index;
    RequireFuzzSetUp(index < sEntries.size(), name);
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index),
                                  static_cast<uint8_t>(arguments.size() | (threaded ? 0x80 : 0))};
    for (const std::vector<uint8_t>& argument : arguments)
        bytes.insert(bytes.end(), argument.begin(), argument.end());
    return bytes;
}

std::vector<uint8_t> Text(const char* text)
{
    std::vector<uint8_t> bytes = {kText, static_cast<uint8_t>(std::strlen(text))};
    bytes.insert(bytes.end(), text, text + std::strlen(text));
    return bytes;
}

std::vector<uint8_t> Integer(int8_t value)
{
    return {kSmallInteger, static_cast<uint8_t>(value)};
}

// A number of any value (NaN, the infinities, past the integer range), as its bit pattern.
std::vector<uint8_t> Number(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return {kNumber, static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
            static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
}

std::vector<uint8_t> Vector(int8_t x, int8_t y, int8_t z)
{
    return {kVectorValue, static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(z)};
}

void WriteSeeds(const char* folder)
{
    const std::vector<std::vector<uint8_t>> seeds = {
        Call("RandomSeed", false, {Integer(7)}),
        Call("RandomInt", false, {Integer(9), Integer(3)}),
        Call("RandomFloat", false, {Integer(1), Integer(0)}),
        Call("SetTimeScale", false, {Integer(-1)}),
        Call("StringToSymbol", false, {Text("Hero")}),
        Call("CRCToSymbol", false, {Text("99999999999999999999")}),
        Call("Base64ToSymbol", false, {Text("AQIDBAUGBwg=")}),
        Call("Hex64ToDec", false, {Text("0x10")}),
        Call("gic", false, {Text("a"), Text("b"), Text("c")}),
        Call("KorvathHashString", false, {Text("player-1")}),
        Call("ThreadStart", false, {{kYieldingFunction}, Integer(2)}),
        Call("ThreadStart", false, {Integer(42)}),
        Call("Sleep", true, {Integer(2)}),
        Call("Yield", true, {}),
        Call("ThreadSleep", false, {{kRunningThread}}),
        Call("ThreadWake", false, {{kRunningThread}}),
        Call("ThreadKill", false, {{kRunningThread}, {kTrue}}),
        Call("ThreadIsRunning", false, {{kNil}, {kRunningThread}}),
        Call("PropertyCreate", false, {{kSet}, Text("n"), Text("int"), Integer(5)}),
        Call("PropertySet", false, {{kSet}, Text("speed"), Integer(4)}),
        Call("PropertyGet", false, {{kSet}, Text("speed")}),
        Call("PropertyMakeLocal", false, {{kSet}, Text("speed")}),
        Call("PropertyAddGlobal", false, {{kSet}, {kSet}}),
        Call("PropertyRemoveGlobal", false, {{kSet}, {kParentSet}, Integer(1)}),
        Call("PropertyImportKeyValues", false, {{kSet}, {kParentSet}}),
        Call("PropertyAddKeyCallback", false, {{kSet}, Text("speed"), {kRecordingFunction}}),
        Call("PropertyAddMultiKeyCallback", false, {{kSet}, {kNil}, {kFunctionName}, {kFalse}}),
        Call("PropertyRemoveKeyCallback", false, {{kSet}, Text("speed"), {kFunctionName}}),
        Call("Vector", false, {Integer(1), Integer(2), Integer(3), Integer(4)}),
        Call("VectorClamp", false, {Vector(3, 0, 0), Integer(10), Integer(5)}),
        Call("VectorAddInPlace", false, {{kVectorTable, 1, 2, 3}, Vector(1, 1, 1)}),
        Call("VectorSet", false, {Integer(5), Integer(1), Integer(2), Integer(3)}),
        Call("Quaternion", false, {Vector(0, 0, 0)}),
        Call("QuaternionSlerp", false, {{kQuaternionTable, 0, 0, 0, 1}, {kHostileTable}, Integer(1)}),
        Call("MathRotateAroundAxis", false, {Vector(1, 0, 0), Vector(0, 1, 0), Integer(90)}),
        Call("MathRayAgentIntersect", false, {Vector(0, 0, 0), Vector(1, 0, 0), {kNil}}),
        // Whole numbers past the integer range and NaN, into the functions of the upper layers.
        Call("InputGetInputCodeName", false, {Number(std::numeric_limits<float>::quiet_NaN())}),
        Call("InputMapperQueueEvent", false, {Number(1099511627776.0f), Number(-INFINITY)}),
        Call("InputPlatformSupportsEvent", false, {Number(INFINITY)}),
        Call("CursorGetAgent", false, {Number(-1099511627776.0f)}),
        Call("WalkBoxesDisableTri", false, {Text("floor.wbox"), Number(std::numeric_limits<float>::quiet_NaN())}),
        Call("ChoreForceLookAtConstraint", false, {Text("Hero"), Text("c"), Text("v"), Number(3.0e38f)}),
        Call("DialogSelectChoice", false, {Integer(1), Number(-2147483648.0f)}),
        Call("DialogGetChoiceName", false, {Integer(1), Number(-2147483648.0f)}),
        Call("PathAgentSetSpeedScale", false, {Text("Hero"), Number(-INFINITY)}),
        Call("DlgChoiceLeadsToUnplayedNode", false, {Text("kind"), Integer(1), Integer(2), Number(INFINITY)}),
        Call("ViewportToScreen", false, {Number(3.0e38f), Number(-3.0e38f)}),
    };
    int seed = 0;
    for (const std::vector<uint8_t>& bytes : seeds)
        WriteSeedBytes(folder, seed++, ".bin", bytes);
}

// A fresh home folder for the process, removed when it exits.
void UseOwnHomeFolder()
{
    static std::filesystem::path sHome;
    sHome = std::filesystem::temp_directory_path() / ("engine_fuzz_script_call_" + std::to_string(::getpid()));
    std::error_code error;
    std::filesystem::remove_all(sHome, error);
    RequireFuzzSetUp(std::filesystem::create_directories(sHome, error), "home folder");
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        RequireFuzzSetUp(::setenv(variable, sHome.c_str(), 1) == 0, "home variables");
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(sHome, ignored);
    });
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseOwnHomeFolder();
    RequireFuzzSetUp(StartUpToApp(), "start-up table");
    BootScripting(false, false);
    lua_State* L = GetLuaState();
    RequireFuzzSetUp(L != nullptr, "script state");
    for (const ScriptFunctionCategory* category : GetRegisteredScriptFunctionCategories())
        for (int32_t e = 0; e < category->count; ++e)
        {
            const ScriptFunctionEntry& entry = category->entries[e];
            bool denied = false;
            for (const char* name : kDenied)
                denied = denied || std::strcmp(name, entry.name) == 0;
            if (!denied)
                sEntries.push_back(&entry);
        }
    RequireFuzzSetUp(!sEntries.empty(), "registered functions");
    if (const char* folder = std::getenv("SCRIPT_CALL_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lua_State* L = GetLuaState();
    PropertySet* set = new PropertySet;
    PropertySet* parent = new PropertySet;
    parent->SetKeyValue(Symbol("speed"), 2.0f);
    set->SetKeyValue(Symbol("own"), 1.0f);
    set->AddParent(parent->GetHandle(), false, true, false, false);
    BindSet(L, "s", *set);
    BindSet(L, "p", *parent);
    luaL_dostring(L, kPrelude);
    lua_settop(L, 0);

    FuzzProgram program{data, size};
    for (int calls = 0; calls < 16 && program.More(); ++calls)
    {
        lua_pushcfunction(L, &RunCall);
        lua_pushlightuserdata(L, &program);
        lua_pcall(L, 1, 0, 0);
        lua_settop(L, 0);
        PropertySet::ProcessModifiedSets();
        FrameTimer::Advance(1.0f / 30.0f);
        UpdateScriptThreads(L);
    }

    StopAllScriptThreads(L);
    UpdateScriptThreads(L);
    ForgetSet(L, "s", *set);
    ForgetSet(L, "p", *parent);
    delete set;
    delete parent;
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}
