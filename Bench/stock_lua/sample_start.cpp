// The sample game's three scripts run by stock Lua in a new process, every engine call a stub that
// answers an empty table: the floor that the engine's start to its first frame is measured against
// (BM_SampleFirstFrame_Engine in bench_engine).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "lua.hpp"
#include "stock_lua/SampleGameStart.h"
#include "stock_lua/StartFloor.h"

namespace
{

// Any global the scripts name that Lua does not define is an engine call: it answers a table, so
// that a script filling in what a call made (a set description) runs on.
constexpr const char* kStubEngineCalls = "setmetatable(_G, {__index = function() "
                                         "return function() return {} end end})";
constexpr const char* kSampleScripts[] = {"_resgame.lua", "_project.lua", "_boot.lua"};

void BM_SampleFirstFrame_StockLua(benchmark::State& state)
{
    const std::string& folder = SampleGameFolder();
    if (folder.empty())
    {
        state.SkipWithError("MakeE2EData is not built beside the benchmarks");
        return;
    }
    const std::string program = SampleStartProgramFolder() + "/bench_stock_lua";
    const char* arguments[] = {program.c_str(), "--sample-scripts", folder.c_str(), nullptr};
    const SampleFolderWatch watch(folder);
    for (auto _ : state)
    {
        const double seconds = RunSampleUntilFirstFrame(arguments, folder, watch);
        if (seconds < 0.0)
        {
            state.SkipWithError("the scripts did not run");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_SampleFirstFrame_StockLua)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same three scripts, then the state closed and the process ended: the bare end that the
// engine's (BM_ProcessEnd_Engine in bench_engine) stands beside.
void BM_ProcessEnd_StockLua(benchmark::State& state)
{
    const std::string& folder = SampleGameFolder();
    if (folder.empty())
    {
        state.SkipWithError("MakeE2EData is not built beside the benchmarks");
        return;
    }
    const std::string program = SampleStartProgramFolder() + "/bench_stock_lua";
    const char* arguments[] = {program.c_str(), "--sample-scripts", folder.c_str(), nullptr};
    const SampleFolderWatch watch(folder);
    for (auto _ : state)
    {
        const double seconds = RunSamplePastItsEnd(arguments, folder, watch);
        if (seconds < 0.0)
        {
            state.SkipWithError("the scripts did not run and end");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ProcessEnd_StockLua)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// The run that BM_SampleFirstFrame_StockLua starts: the three scripts in the sample's folder.
int RunStockSampleScripts(const char* folder)
{
    if (chdir(folder) != 0)
        return 1;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    int failed = luaL_dostring(L, kStubEngineCalls);
    for (const char* script : kSampleScripts)
        failed |= luaL_dofile(L, script);
    lua_close(L);
    return failed != 0 ? 1 : 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--sample-scripts") == 0)
        return RunStockSampleScripts(argv[2]);
    if (argc > 1 && std::strcmp(argv[1], "--start-floor") == 0)
        return RunStartFloor(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
