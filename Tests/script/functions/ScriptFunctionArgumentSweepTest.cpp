// Every registered script function called with about 200 argument lists of awkward values, from the
// main state and from inside a coroutine, with a fixed seed: no crash, no Lua error but those the
// function may raise, the result count of its shape, and a registry that does not grow.

#include "../ScriptTestState.h"

#include "support/ConsoleCapture.h"

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/math/Vector3.h"
#include "meta/ContainerInstantiations.h"
#include "resources/HandleObjectInfo.h"
#include "script/ScriptFunctionCategory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>

namespace
{
// Functions that end or restart scripting, or load files, are not swept.
const std::set<std::string> kDenied = {"EngineQuit", "ResetEngine", "DoLoad", "LoadScript", "DoString"};

// The Lua errors a function may raise (texts found in the message); other errors fail the sweep.
// A table whose __index fails may raise its own error wherever a function reads a field.
const char* const kIndexFailure = "index refused";
const std::map<std::string, std::vector<const char*>> kAllowedErrors = {
    {"find", {"table expected"}},
    {"contains", {"table expected"}},
    {"getn", {"table expected"}},
    // The vector functions that store into argument 1 fail as Lua's own store does.
    {"VectorSet", {"attempt to index"}},
    {"VectorSetLengthInPlace", {"attempt to index"}},
    {"VectorNormalizeInPlace", {"attempt to index"}},
    {"VectorNegateInPlace", {"attempt to index"}},
    {"VectorScaleInPlace", {"attempt to index"}},
    {"VectorClampInPlace", {"attempt to index"}},
    {"VectorAddInPlace", {"attempt to index"}},
    {"VectorCrossInPlace", {"attempt to index"}},
    {"VectorSubtractInPlace", {"attempt to index"}},
};

// Result counts by shape, for the functions whose count does not depend on their arguments.
const std::map<std::string, int> kResultCounts = {
    {"find", 1},
    {"contains", 1},
    {"getn", 1},
    {"ContainerGetNumElements", 1},
    {"ContainerGetElement", 1},
    {"ContainerGetElementName", 1},
    {"ContainerClear", 0},
    {"ContainerInsertElement", 0},
    {"ContainerRemoveElement", 0},
    {"ContainerSetElement", 0},
};

constexpr int kArgumentKinds = 24;

// Pushes argument kind k onto L (which may be a coroutine's stack).
void PushArgument(lua_State* L, int kind)
{
    static const std::string kLong(5000, 'w');
    static const char kWithNul[] = {'a', '\0', 'b', '\0'};
    switch (kind)
    {
    case 0: lua_pushnil(L); break;
    case 1: lua_pushboolean(L, 1); break;
    case 2: lua_pushboolean(L, 0); break;
    case 3: lua_pushnumber(L, 0.0f); break;
    case 4: lua_pushnumber(L, -1.0f); break;
    case 5: lua_pushnumber(L, 0.5f); break;
    case 6: lua_pushnumber(L, 16777217.0f); break;
    case 7: lua_pushnumber(L, 2147483648.0f); break;
    case 8: lua_pushnumber(L, 1e30f); break;
    case 9: lua_pushnumber(L, -1e30f); break;
    case 10: lua_pushnumber(L, NAN); break;
    case 11: lua_pushnumber(L, INFINITY); break;
    case 12: lua_pushstring(L, ""); break;
    case 13: lua_pushlstring(L, kLong.data(), kLong.size()); break;
    case 14: lua_pushlstring(L, kWithNul, sizeof(kWithNul)); break;
    case 15: lua_newtable(L); break;
    case 16: lua_getglobal(L, "sweepList"); break;
    case 17: lua_getglobal(L, "sweepFailing"); break;
    case 18: lua_getglobal(L, "print"); break;
    case 19: lua_getglobal(L, "sweepCoroutine"); break;
    case 20: PushVector3(L, Vector3{1, 2, 3}); break;
    case 21: PushSymbol(L, Symbol("sweep")); break;
    case 22: lua_getglobal(L, "numbers"); break;
    default: lua_getglobal(L, "names"); break;
    }
}

struct Outcome
{
    bool ok;
    std::string error;
    int results;
};

Outcome Call(lua_State* L, lua_CFunction function, const std::vector<int>& arguments, bool inCoroutine)
{
    lua_State* target = L;
    if (inCoroutine)
        target = lua_newthread(L);
    const int base = lua_gettop(target);
    lua_pushcfunction(target, function);
    for (int kind : arguments)
        PushArgument(target, kind);
    const int status = inCoroutine ? lua_resume(target, nullptr, static_cast<int>(arguments.size()))
                                   : lua_pcall(target, static_cast<int>(arguments.size()), LUA_MULTRET, 0);
    Outcome outcome{status == LUA_OK, "", 0};
    if (status == LUA_OK)
        outcome.results = lua_gettop(target) - base;
    else
        outcome.error = lua_tostring(target, -1) != nullptr ? lua_tostring(target, -1) : "(no message)";
    lua_settop(L, 0);
    if (target == L)
        lua_settop(target, 0);
    return outcome;
}

int RegistrySize(lua_State* L)
{
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0)
    {
        lua_pop(L, 1);
        ++count;
    }
    return count;
}
} // namespace

TEST(ScriptFunctionArgumentSweep, EveryRegisteredFunctionSurvivesAwkwardArguments)
{
    DCArray<int> numbers;
    Map<String, float, std::less<String>> names;
    ScriptTestState lua;
    lua.BindContainer("numbers", numbers);
    lua.BindContainer("names", names);
    lua.Run("sweepList = {1, 2, 3, x = 4} "
            "sweepFailing = setmetatable({}, {__index = function() error('index refused') end, "
            "__eq = function() error('index refused') end}) "
            "sweepCoroutine = coroutine.create(function() end)");
    ConsoleCapture capture; // the reports of unusable arguments are expected, not printed
    const int registryBefore = RegistrySize(lua.L);
    // The swept arguments move the process-wide preload batch anywhere; later tests start from it.
    const int32_t preloadBatchBefore = HandleObjectInfo::smCurrentPreloadBatch.load();

    std::mt19937 random(20240611u);
    int32_t count = 0;
    const ScriptFunctionCategory* const* categories = GetScriptFunctionCategories(&count);
    int swept = 0;
    for (int32_t c = 0; c < count; ++c)
        for (int32_t e = 0; e < categories[c]->count; ++e)
        {
            const ScriptFunctionEntry& entry = categories[c]->entries[e];
            if (kDenied.count(entry.name) != 0)
                continue;
            ++swept;
            const auto allowed = kAllowedErrors.find(entry.name);
            const auto shape = kResultCounts.find(entry.name);
            for (int list = 0; list < 200; ++list)
            {
                std::vector<int> arguments(random() % 6);
                for (int& kind : arguments)
                    kind = static_cast<int>(random() % kArgumentKinds);
                const Outcome outcome = Call(lua.L, entry.function, arguments, (list % 4) == 3);
                if (!outcome.ok)
                {
                    bool expected = outcome.error.find(kIndexFailure) != std::string::npos;
                    if (allowed != kAllowedErrors.end())
                        for (const char* text : allowed->second)
                            expected = expected || outcome.error.find(text) != std::string::npos;
                    EXPECT_TRUE(expected) << entry.name << " list " << list << ": " << outcome.error;
                }
                else if (shape != kResultCounts.end())
                {
                    EXPECT_EQ(outcome.results, shape->second) << entry.name << " list " << list;
                }
            }
            lua_gc(lua.L, LUA_GCCOLLECT, 0);
            EXPECT_EQ(RegistrySize(lua.L), registryBefore) << "after " << entry.name;
        }
    EXPECT_GT(swept, 0);
    HandleObjectInfo::smCurrentPreloadBatch.store(preloadBatchBefore);
}
