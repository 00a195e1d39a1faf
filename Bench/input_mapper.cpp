// Input dispatch: three active mappers of 50 mappings each and 100 queued events a frame, through
// the input pass, beside a hand-written loop doing the same matches and the "<AGENT>" text work over
// plain arrays; and an input pass with nothing queued beside calling its device poll and cursor
// refresh directly. No script state is booted: the mappings name functions that do not exist, so
// the figures are the engine's own share of dispatch.

#include "app/input/Cursors.h"
#include "app/input/Gamepads.h"
#include "app/input/InputMapper.h"
#include "movement/MovementStartUp.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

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

struct BenchInputMappers
{
    std::vector<std::unique_ptr<InputMapper>> mappers;

    BenchInputMappers()
    {
        StartUpToMovement();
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
    for (auto _ : state)
    {
        for (int e = 0; e < kBenchEventsPerFrame; ++e)
            InputMapper::QueueEvent(1 + e % kBenchMappings, e & 1, 0.5f, 0.5f, nullptr, -1, nullptr);
        InputMapper::ProcessEvents();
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
};

struct HandMapping
{
    int code;
    int type;
    std::string name;
};

void BM_InputDispatch_HandLoop(benchmark::State& state)
{
    std::vector<std::vector<HandMapping>> mappers(kBenchMappers);
    for (std::vector<HandMapping>& mapper : mappers)
        for (int i = 0; i < kBenchMappings; ++i)
            mapper.push_back({1 + i, i & 1, BenchMappingName(i)});
    std::vector<HandEvent> queue;
    queue.reserve(kBenchEventsPerFrame);
    for (auto _ : state)
    {
        for (int e = 0; e < kBenchEventsPerFrame; ++e)
            queue.push_back({1 + e % kBenchMappings, e & 1, 0.5f, 0.5f});
        int calls = 0;
        for (const HandEvent& event : queue)
            for (const std::vector<HandMapping>& mapper : mappers)
                for (const HandMapping& mapping : mapper)
                {
                    if (mapping.code != event.code || mapping.type != event.type)
                        continue;
                    std::string name = mapping.name;
                    benchmark::DoNotOptimize(name.find("<AGENT>"));
                    ++calls;
                }
        benchmark::DoNotOptimize(calls);
        queue.clear();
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
