// The engine shell: a restart in place beside starting the executable anew to its first frame, and a
// frame with its stand-ins beside a plain loop calling the same step functions.
#include <benchmark/benchmark.h>

#include "BenchTempFolder.h"
#include "ShellBenchFrames.h"

#include "app/GameEngine.h"
#include "app/shell/EngineLaunch.h"
#include "app/shell/EngineSteps.h"
#include "app/shell/ShellRenderFrames.h"
#include "core/diag/EngineClock.h"
#include "core/thread/FrameTimer.h"
#include "d3d11/Dxgi.h"
#include "meta/MetaClassDescription.h"
#include "movement/MovementStartUp.h"
#include "render/RenderThread.h"
#include "render/StaticGeometryData.h"
#include "render/config/RenderDevice.h"
#include "resources/HandleObjectInfoTable.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "stock_lua/SampleGameStart.h"
#include "stock_lua/StartFloor.h"

#include <atomic>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

using shellbench::CollectFloorRecord;
using shellbench::FloorIdleFrame;
using shellbench::FrameClock;
using shellbench::FrameFloorState;
using shellbench::ShellBenchGameFolder;
using shellbench::ShellLives;

void BM_EngineRestart_Engine(benchmark::State& state)
{
    BenchUserFolder(); // before the first start, as the new process has it
    ShellLives lives;
    for (auto _ : state)
    {
        state.PauseTiming();
        BenchUserFolder().ForgetSessionStores();
        state.ResumeTiming();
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
        state.PauseTiming();
        BenchUserFolder().ForgetSessionStores();
        state.ResumeTiming();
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
        const double seconds = RunSampleUntilFirstFrame(arguments, folder, watch);
        if (seconds < 0.0)
        {
            state.SkipWithError("the sample game did not reach its first frame");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_SampleFirstFrame_Engine)->UseManualTime()->Unit(benchmark::kMillisecond);

// The size of a section of an ELF file (64-bit, this machine's byte order), or 0 when the file or
// the section is missing.
uint64_t ElfSectionBytes(const std::string& path, const char* name)
{
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr header{};
    if (!file.read(reinterpret_cast<char*>(&header), sizeof(header)) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum)
        return 0;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    file.seekg(static_cast<std::streamoff>(header.e_shoff));
    if (!file.read(reinterpret_cast<char*>(sections.data()), sections.size() * sizeof(Elf64_Shdr)))
        return 0;
    const Elf64_Shdr& namesSection = sections[header.e_shstrndx];
    std::string names(namesSection.sh_size, '\0');
    file.seekg(static_cast<std::streamoff>(namesSection.sh_offset));
    if (!file.read(names.data(), static_cast<std::streamsize>(names.size())))
        return 0;
    for (const Elf64_Shdr& section : sections)
    {
        if (section.sh_name < names.size() && std::strcmp(names.c_str() + section.sh_name, name) == 0)
            return section.sh_size;
    }
    return 0;
}

size_t CountOwnThreads()
{
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<size_t>(std::distance(std::filesystem::begin(tasks), std::filesystem::end(tasks)));
}

// The floor writes records no larger than the engine's.
static_assert(sizeof(MetaClassDescription) >= kStartFloorDescriptionBytes);
static_assert(sizeof(MetaMemberDescription) >= kStartFloorMemberBytes);
static_assert(sizeof(MetaOperationDescription) >= kStartFloorOperationBytes);

// What an engine life has made once it is initialised: its descriptions, members and operations,
// its script functions and its threads (counted in this process, around an initialisation of its
// own), with the engine executable's relocated data and the static geometry's sizes.
StartFloorCounts MeasureStartFloorCounts(const std::string& engine)
{
    StartFloorCounts counts;
    counts.relocatedBytes = ElfSectionBytes(engine, ".data.rel.ro");
    ShutDownEngine();
    const size_t threadsBefore = CountOwnThreads();
    {
        ShellLives lives;
        const size_t threadsAfter = CountOwnThreads();
        counts.threads = static_cast<uint32_t>(threadsAfter > threadsBefore ? threadsAfter - threadsBefore : 0);
        std::vector<MetaClassDescription*> descriptions(GetMetaClassDescriptions(nullptr, 0));
        descriptions.resize(GetMetaClassDescriptions(descriptions.data(), descriptions.size()));
        counts.types = static_cast<uint32_t>(descriptions.size());
        for (const MetaClassDescription* description : descriptions)
        {
            for (const MetaMemberDescription* member = description->mpFirstMember; member != nullptr;
                 member = member->mpNextMember)
                ++counts.members;
            for (const MetaOperationDescription* operation = description->mMetaOperationsList; operation != nullptr;
                 operation = operation->mpNext)
                ++counts.operations;
        }
        for (const ScriptFunctionCategory* category : GetRegisteredScriptFunctionCategories())
            counts.scriptFunctions += static_cast<uint32_t>(category->count);
    }
    counts.colours = GetStaticGeometryLayout(eStaticGeometry_ColorStream).mVertexCount;
    counts.quads = kStaticQuadCount;
    return counts;
}

// The bare start (bench_stock_lua --start-floor, StartFloor.h) given the engine's counts: what every
// start of the engine must do before the boot script has run, each piece at its cheapest, timed as
// the engine's start is.
void BM_SampleFirstFrame_Floor(benchmark::State& state)
{
    const std::string engine = SampleStartProgramFolder() + "/engine";
    const std::string floor = SampleStartProgramFolder() + "/bench_stock_lua";
    const std::string& folder = SampleGameFolder();
    if (folder.empty() || access(engine.c_str(), R_OK) != 0 || access(floor.c_str(), X_OK) != 0)
    {
        state.SkipWithError("the engine, bench_stock_lua or MakeE2EData is not built beside the benchmarks");
        return;
    }
    static const StartFloorCounts counts = MeasureStartFloorCounts(engine);
    const std::vector<std::string> values = {std::to_string(counts.relocatedBytes),  std::to_string(counts.types),
                                             std::to_string(counts.members),         std::to_string(counts.operations),
                                             std::to_string(counts.scriptFunctions), std::to_string(counts.threads),
                                             std::to_string(counts.colours),         std::to_string(counts.quads)};
    std::vector<const char*> arguments = {floor.c_str(), "--start-floor", folder.c_str()};
    for (const std::string& value : values)
        arguments.push_back(value.c_str());
    arguments.push_back(nullptr);
    const SampleFolderWatch watch(folder);
    for (auto _ : state)
    {
        const double seconds = RunSampleUntilFirstFrame(arguments.data(), folder, watch);
        if (seconds < 0.0)
        {
            state.SkipWithError("the bare start did not run the scripts");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["relocated_KiB"] = static_cast<double>(counts.relocatedBytes) / 1024.0;
    state.counters["types"] = counts.types;
    state.counters["members"] = counts.members;
    state.counters["operations"] = counts.operations;
    state.counters["script_functions"] = counts.scriptFunctions;
    state.counters["threads"] = counts.threads;
}
BENCHMARK(BM_SampleFirstFrame_Floor)->UseManualTime()->Unit(benchmark::kMillisecond);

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

// One frame with time of an engine life on the small game, with nothing loaded: the main thread's
// steps, the hand-offs to the render and audio threads, and (on one processor) what those threads
// do with them.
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

// The least an idle frame must do (FloorIdleFrame, ShellBenchFrames.h says what it does and what it
// leaves out), on the engine's own listed records.
// bench goal: EngineFrame RequiredStepsFloor <= 1.5 (floor)
void BM_EngineFrame_RequiredStepsFloor(benchmark::State& state)
{
    FrameClock clock;
    ShellLives lives;
    for (int32_t i = 0; i < 4; ++i)
        GameEngine::Loop(); // as the engine's pair: its first frames have settled the table
    FrameFloorState floor;
    if (!floor.device.IsReady())
    {
        state.SkipWithError("the floor's own recording device did not start");
        return;
    }
    if (HandleObjectInfoTable* table = HandleObjectInfoTable::Get())
        table->ForEach(&CollectFloorRecord, &floor);
    floor.previousStamp = GetPerformanceCounter();
    for (auto _ : state)
    {
        clock.Next();
        FloorIdleFrame(floor);
    }
}
BENCHMARK(BM_EngineFrame_RequiredStepsFloor);

} // namespace
