// ResourceExists called from a script on a name the resource system already knows (one folder of
// 1,000 files mounted in the root; the name's location found through the root's name cache) against
// asking the file system with access() for the same file. Both check 1,000 names per iteration, in
// one fixed random order; the script side includes the Lua call and the argument parsing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchOrder.h"
#include "address/ResourceRootLocation.h"
#include "core/text/String.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/ScriptStartUp.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

namespace
{
constexpr size_t kResourceScriptFunctionsFiles = 1000;
constexpr size_t kChecks = 1000;

struct ResourceScriptFunctionsFixture
{
    std::filesystem::path mFolder;
    std::vector<std::string> mNames;
    std::vector<std::string> mPaths;
    std::vector<uint32_t> mOrder;
    Ptr<ResourceConcreteLocation> mpLocation;
    lua_State* L = nullptr;
    int mChunk = 0;

    ResourceScriptFunctionsFixture()
    {
        StartUpToScript();
        mFolder = std::filesystem::temp_directory_path() / ("engine_bench_exists_" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder);
        for (size_t i = 0; i < kResourceScriptFunctionsFiles; ++i)
        {
            mNames.push_back("Exists_" + std::to_string(i * 7919 % 100003) + ".prop");
            mPaths.push_back((mFolder / mNames.back()).string());
            if (FILE* file = std::fopen(mPaths.back().c_str(), "wb"))
                std::fclose(file);
        }
        mpLocation = ResourceConcreteLocation_Directory::Create(Symbol("<bench exists>/"),
                                                                String(mFolder.string().c_str()), false);
        GetRootLocation()->AddChild(Symbol("bench exists"), 1, Ptr<ResourceLogicalLocation>(mpLocation.Get()));
        mOrder = MakeRandomOrder(kChecks, kResourceScriptFunctionsFiles);

        L = luaL_newstate();
        luaL_openlibs(L);
        InstallValueMetatables(L);
        RegisterScriptFunctions(L);
        lua_createtable(L, static_cast<int>(kChecks), 0);
        for (size_t i = 0; i < kChecks; ++i)
        {
            lua_pushstring(L, mNames[mOrder[i]].c_str());
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
        lua_setglobal(L, "names");
        luaL_loadstring(L, "local f, n, c = ResourceExists, names, 0 "
                           "for i = 1, #n do if f(n[i]) then c = c + 1 end end return c");
        mChunk = luaL_ref(L, LUA_REGISTRYINDEX);
        // Every name is looked up once, so the root's cache knows them all.
        lua_rawgeti(L, LUA_REGISTRYINDEX, mChunk);
        lua_call(L, 0, 1);
        lua_pop(L, 1);
    }
    ~ResourceScriptFunctionsFixture()
    {
        lua_close(L);
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
};

ResourceScriptFunctionsFixture& GetResourceScriptFunctionsFixture()
{
    static ResourceScriptFunctionsFixture sFixture;
    return sFixture;
}

void BM_ResourceExists_Engine(benchmark::State& state)
{
    ResourceScriptFunctionsFixture& f = GetResourceScriptFunctionsFixture();
    for (auto _ : state)
    {
        lua_rawgeti(f.L, LUA_REGISTRYINDEX, f.mChunk);
        lua_call(f.L, 0, 1);
        benchmark::DoNotOptimize(lua_tonumber(f.L, -1));
        lua_pop(f.L, 1);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kChecks));
}
BENCHMARK(BM_ResourceExists_Engine);

void BM_ResourceExists_Access(benchmark::State& state)
{
    ResourceScriptFunctionsFixture& f = GetResourceScriptFunctionsFixture();
    for (auto _ : state)
    {
        int found = 0;
        for (size_t i = 0; i < kChecks; ++i)
            found += access(f.mPaths[f.mOrder[i]].c_str(), F_OK) == 0 ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kChecks));
}
BENCHMARK(BM_ResourceExists_Access);
} // namespace
