// The engine shell: a restart in place beside starting the executable anew to its first frame, and a
// frame with its stand-ins beside a plain loop calling the same step functions.
#include <benchmark/benchmark.h>

#include "app/GameEngine.h"
#include "app/headless/HeadlessRenderDevice.h"
#include "app/shell/EngineLaunch.h"
#include "app/shell/EngineSteps.h"
#include "core/diag/EngineClock.h"
#include "core/thread/FrameTimer.h"
#include "movement/MovementStartUp.h"
#include "stock_lua/SampleGameStart.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

// A small game in a lower-case temporary folder: a set description and two scripts.
const std::string& ShellBenchGameFolder()
{
    static const std::string folder = [] {
        const std::string path = "/tmp/gameengine-bench-shell-" + std::to_string(getpid());
        std::filesystem::create_directories(path);
        std::ofstream(path + "/_resgame.lua") << "local set = CreateSetDescription('Game')\n"
                                                 "set.logicalDestination = '<>'\nset.enableMode = 'constant'\n"
                                                 "RegisterSetDescription(set)\n";
        std::ofstream(path + "/_project.lua") << "project = true\n";
        std::ofstream(path + "/_boot.lua") << "boot = true\n";
        return path;
    }();
    return folder;
}

std::atomic<uint64_t> gShellBenchMs{1000};
uint64_t ReadShellBenchClock()
{
    return gShellBenchMs.load();
}

// The shell runs its own lives: what the start-up table started goes first, and the engine is left
// started up to the top layer afterwards for the benchmarks that follow.
class ShellLives
{
public:
    ShellLives()
    {
        ShutDownEngine();
        SetShellDataFolder(ShellBenchGameFolder().c_str());
        HeadlessRenderDevice::SetPresentInterval(0.0);
        GameEngine::InitializeOnce(nullptr);
    }
    ~ShellLives()
    {
        GameEngine::Shutdown();
        SetShellDataFolder("");
        HeadlessRenderDevice::SetPresentInterval(1.0 / 60.0);
        StartUpToMovement();
    }
};

void BM_EngineRestart_Engine(benchmark::State& state)
{
    ShellLives lives;
    for (auto _ : state)
    {
        GameEngine::RequestReset();
        GameEngine::Shutdown();
        GameEngine::InitializeOnce(nullptr);
        GameEngine::Loop();
    }
}
BENCHMARK(BM_EngineRestart_Engine)->Unit(benchmark::kMillisecond);

// A new process to its first frame: the same start-up, plus loading the program, then exit.
void BM_EngineRestart_NewProcess(benchmark::State& state)
{
    const std::string engine = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "engine").string();
    if (!std::filesystem::exists(engine))
    {
        state.SkipWithError("the engine executable is not built beside the benchmarks");
        return;
    }
    const std::string folder = ShellBenchGameFolder();
    const std::string lock = folder + "/bench.lock";
    const char* arguments[] = {engine.c_str(), "--data",    folder.c_str(),  "--lock-file", lock.c_str(),
                               "--fixed-step", "0.0333333", "--frame-limit", "1",           nullptr};
    for (auto _ : state)
    {
        pid_t child = 0;
        if (posix_spawn(&child, engine.c_str(), nullptr, nullptr, const_cast<char* const*>(arguments), environ) != 0)
        {
            state.SkipWithError("the engine executable did not start");
            return;
        }
        int status = 0;
        waitpid(child, &status, 0);
        benchmark::DoNotOptimize(status);
    }
}
BENCHMARK(BM_EngineRestart_NewProcess)->Unit(benchmark::kMillisecond);

// The executable started on the sample game until its first frame has run the boot script, beside
// stock Lua running the same three scripts with the engine calls stubbed (bench_stock_lua).
void BM_SampleFirstFrame_Engine(benchmark::State& state)
{
    const std::string engine = SampleStartProgramFolder() + "/engine";
    const std::string& folder = SampleGameFolder();
    if (folder.empty() || access(engine.c_str(), X_OK) != 0)
    {
        state.SkipWithError("the engine or MakeE2EData is not built beside the benchmarks");
        return;
    }
    const std::string lock = folder + "/bench.lock";
    const char* arguments[] = {engine.c_str(), "--data",    folder.c_str(), "--lock-file", lock.c_str(),
                               "--fixed-step", "0.0333333", "--watchdog",   "30",          nullptr};
    const SampleFolderWatch watch(folder);
    for (auto _ : state)
    {
        if (!RunSampleUntilFirstFrame(arguments, folder, watch))
        {
            state.SkipWithError("the sample game did not reach its first frame");
            return;
        }
    }
}
BENCHMARK(BM_SampleFirstFrame_Engine)->Unit(benchmark::kMillisecond);

// The end of the process: the executable on the sample game with a frame limit that makes the frame
// running the boot script its last, timed from the boot line to the process being gone (the rest of
// that frame, the shutdown of every layer, the process exit). Beside stock Lua ending after the same
// three scripts (bench_stock_lua).
void BM_ProcessEnd_Engine(benchmark::State& state)
{
    const std::string engine = SampleStartProgramFolder() + "/engine";
    const std::string& folder = SampleGameFolder();
    if (folder.empty() || access(engine.c_str(), X_OK) != 0)
    {
        state.SkipWithError("the engine or MakeE2EData is not built beside the benchmarks");
        return;
    }
    const std::string lock = folder + "/bench.lock";
    // The first frame has no time yet; the second runs the boot script.
    const char* arguments[] = {
        engine.c_str(), "--data",     folder.c_str(), "--lock-file",   lock.c_str(), "--fixed-step",
        "0.0333333",    "--watchdog", "30",           "--frame-limit", "2",          nullptr};
    const SampleFolderWatch watch(folder);
    for (auto _ : state)
    {
        const double seconds = RunSamplePastItsEnd(arguments, folder, watch);
        if (seconds < 0.0)
        {
            state.SkipWithError("the sample game did not run its boot frame and end");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ProcessEnd_Engine)->UseManualTime()->Unit(benchmark::kMillisecond);

// Frames with time on a clock that moves 16 ms a frame.
class FrameClock
{
public:
    FrameClock() { SetEngineClockSource(&ReadShellBenchClock, 1000); }
    ~FrameClock() { SetEngineClockSource(nullptr, 0); }
    void Next() { gShellBenchMs.fetch_add(16); }
};

void BM_EngineFrame_Engine(benchmark::State& state)
{
    FrameClock clock;
    ShellLives lives;
    for (auto _ : state)
    {
        clock.Next();
        benchmark::DoNotOptimize(GameEngine::Loop());
    }
}
BENCHMARK(BM_EngineFrame_Engine);

// The frame's step functions called one after the other, without the frame around them.
void BM_EngineFrame_PlainLoop(benchmark::State& state)
{
    FrameClock clock;
    ShellLives lives;
    const EngineStepList frame = GetEngineSteps(EngineStepTable::Frame);
    for (auto _ : state)
    {
        clock.Next();
        for (size_t i = 0; i < frame.count; ++i)
        {
            const EngineStep& step = frame.steps[i];
            if (step.function != nullptr && (step.condition == nullptr || step.condition()))
                step.function();
        }
    }
}
BENCHMARK(BM_EngineFrame_PlainLoop);

} // namespace
