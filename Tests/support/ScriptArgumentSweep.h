#pragma once

// Calls script functions with about 200 argument lists of awkward values each, from the main state
// and from inside a coroutine, with a fixed seed: no crash, no Lua error but those the function may
// raise, no yield but from the functions that wait, the result count of its shape, and a registry
// that does not grow. Every test program that registers script functions sweeps the categories it
// owns through this one loop, each with its own rules, in a state that holds every registered
// function: a bare one, or the booted host's (where script objects of cached resources are held
// weakly, as in a running game).

#include "support/ConsoleCapture.h"
#include "support/ContainerGlobal.h"

#include "script/lua/LuaArguments.h"

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/math/Vector3.h"
#include "meta/ContainerInstantiations.h"
#include "resources/HandleObjectInfo.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace scriptsweep
{
struct Rules
{
    // Functions that end or restart scripting or the game, or load files, are not swept.
    std::set<std::string> denied;
    // The Lua errors a function may raise (texts found in the message); other errors fail the sweep.
    std::map<std::string, std::vector<const char*>> allowedErrors;
    // Result counts, for the functions whose count does not depend on their arguments.
    std::map<std::string, int> resultCounts;
    // Functions that get or make a lasting engine object by name (a cached resource, whose script
    // object lives as long as it does), so that a first call with a name may grow the registry.
    std::set<std::string> makeNamedObjects;
    // Ends what the calls left for the host to finish (script threads whose function returned wait
    // for the host's update to go); null in a state the host did not boot.
    void (*settle)() = nullptr;
};

// The functions that may make the calling script thread wait: only they may yield. Every other
// function answers at once, whatever thread calls it (a save, for one, is on disk when SaveGame
// returns, so SaveGame never yields). The sweep's coroutines are not the host's script threads, so
// the host's waits answer at once there too; this table is the gate for any yield that appears.
inline const std::set<std::string> kWaitingFunctions = {
    // the thread's own waits
    "Yield",
    "WaitForCallbacks",
    "WaitForNextFrame",
    "Sleep",
    // resources and archives
    "WaitForResource",
    "LoadAsyncAndWait",
    "ResourceArchiveWaitForCaching",
    // the platform's user interfaces, when the platform puts the thread into a wait
    "PlatformGetAchievements",
    "PlatformOpenAccountPickerUI",
    "PlatformRequestSignIn",
    "PlatformOpenHelpUI",
    "PlatformOpenAchivementUI",
    "PlatformOpenAchievementUI",
    "StartPlayingGame",
    "StopPlayingGame",
    "ShowAchievementsUI",
    "GetAchievements",
    // the social login, when its service leaves the thread waiting for the login
    "FacebookRequestAccessToken",
};

// A table whose __index fails may raise its own error wherever a function reads a field.
inline constexpr const char* kIndexFailure = "index refused";

inline constexpr int kArgumentKinds = 24;

// Pushes argument kind k onto L (which may be a coroutine's stack).
inline void PushArgument(lua_State* L, int kind)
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
    bool yielded;
    std::string error;
    int results;
};

inline Outcome Call(lua_State* L, lua_CFunction function, const std::vector<int>& arguments, bool inCoroutine)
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
    Outcome outcome{status == LUA_OK || status == LUA_YIELD, status == LUA_YIELD, "", 0};
    if (status == LUA_OK)
        outcome.results = lua_gettop(target) - base;
    else if (status != LUA_YIELD)
        outcome.error = lua_tostring(target, -1) != nullptr ? lua_tostring(target, -1) : "(no message)";
    lua_settop(L, 0);
    if (target == L)
        lua_settop(target, 0);
    return outcome;
}

inline int RegistrySize(lua_State* L)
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

// Calls the function with each argument list (every fourth from inside a coroutine) and checks
// each outcome against the rules.
inline void SweepLists(lua_State* L, const ScriptFunctionEntry& entry, const std::vector<std::vector<int>>& lists,
                       const Rules& rules)
{
    const auto allowed = rules.allowedErrors.find(entry.name);
    const auto shape = rules.resultCounts.find(entry.name);
    for (size_t list = 0; list < lists.size(); ++list)
    {
        const Outcome outcome = Call(L, entry.function, lists[list], (list % 4) == 3);
        if (!outcome.ok)
        {
            bool expected = outcome.error.find(kIndexFailure) != std::string::npos;
            if (allowed != rules.allowedErrors.end())
                for (const char* text : allowed->second)
                    expected = expected || outcome.error.find(text) != std::string::npos;
            EXPECT_TRUE(expected) << entry.name << " list " << list << ": " << outcome.error;
        }
        else if (outcome.yielded)
        {
            EXPECT_EQ(kWaitingFunctions.count(entry.name), 1u) << entry.name << " list " << list << " yielded";
        }
        else if (shape != rules.resultCounts.end())
        {
            EXPECT_EQ(outcome.results, shape->second) << entry.name << " list " << list;
        }
    }
}

// The engine containers the arguments name ("numbers", "names"), bound as script globals for one
// sweep; their script objects end with it.
class SweepContainers
{
public:
    explicit SweepContainers(lua_State* L)
    {
        mBound.push_back(BindContainerGlobal(L, "numbers", mNumbers));
        mBound.push_back(BindContainerGlobal(L, "names", mNames));
    }
    ~SweepContainers() { EndContainerGlobals(mBound); }
    SweepContainers(const SweepContainers&) = delete;
    SweepContainers& operator=(const SweepContainers&) = delete;

private:
    DCArray<int> mNumbers;
    Map<String, float, std::less<String>> mNames;
    std::vector<void*> mBound;
};

// Sweeps every function of the categories but the denied ones in L, which holds every registered
// function; answers how many functions it swept.
inline int Sweep(lua_State* L, const std::vector<const ScriptFunctionCategory*>& categories, const Rules& rules)
{
    SweepContainers containers(L);
    EXPECT_EQ(luaL_dostring(L, "sweepList = {1, 2, 3, x = 4} "
                               "sweepFailing = setmetatable({}, {__index = function() error('index refused') end, "
                               "__eq = function() error('index refused') end}) "
                               "sweepCoroutine = coroutine.create(function() end)"),
              LUA_OK);
    lua_settop(L, 0);
    ConsoleCapture capture; // the reports of unusable arguments are expected, not printed
    int registryBefore = RegistrySize(L);
    // The swept arguments move the process-wide preload batch anywhere; later tests start from it.
    const int32_t preloadBatchBefore = HandleObjectInfo::smCurrentPreloadBatch.load();

    std::mt19937 random(20240611u);
    int swept = 0;
    for (const ScriptFunctionCategory* category : categories)
        for (int32_t e = 0; e < category->count; ++e)
        {
            const ScriptFunctionEntry& entry = category->entries[e];
            if (rules.denied.count(entry.name) != 0)
                continue;
            ++swept;
            std::vector<std::vector<int>> lists(200);
            for (std::vector<int>& arguments : lists)
            {
                arguments.resize(random() % 6);
                for (int& kind : arguments)
                    kind = static_cast<int>(random() % kArgumentKinds);
            }
            const bool makesObjects = rules.makeNamedObjects.count(entry.name) != 0;
            // A function that makes objects by name is swept twice: the second pass names only
            // objects that exist, so it must leave the registry as the first left it.
            for (int pass = 0; pass < (makesObjects ? 2 : 1); ++pass)
            {
                SweepLists(L, entry, lists, rules);
                if (rules.settle != nullptr)
                    rules.settle();
                lua_gc(L, LUA_GCCOLLECT, 0);
                if (makesObjects && pass == 0)
                    registryBefore = RegistrySize(L);
            }
            EXPECT_EQ(RegistrySize(L), registryBefore) << "after " << entry.name;
        }
    HandleObjectInfo::smCurrentPreloadBatch.store(preloadBatchBefore);
    return swept;
}

// The registered categories of the given numbers (every layer's part of each), in registration order.
inline std::vector<const ScriptFunctionCategory*> RegisteredCategoriesNumbered(const std::set<int32_t>& numbers)
{
    std::vector<const ScriptFunctionCategory*> chosen;
    for (const ScriptFunctionCategory* category : GetRegisteredScriptFunctionCategories())
        if (numbers.count(category->number) != 0)
            chosen.push_back(category);
    return chosen;
}
} // namespace scriptsweep
