// Callback rings against a vector of std::function: calling every listener, and adding then
// removing a listener (the delegate comes from the pools, the std::function from malloc).

#include "core/object/Callbacks.h"
#include "core/object/FunctionBase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{

struct Listener
{
    void OnValue(int value) { sum += value; }
    int sum = 0;
};

void BM_CallbackCall_Engine(benchmark::State& state)
{
    std::vector<Listener> listeners(static_cast<size_t>(state.range(0)));
    Callbacks ring;
    for (Listener& listener : listeners)
        ring.AddCallback(NewMethodDelegate(&listener, &Listener::OnValue));
    int value = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(ring.Call(&value, nullptr));
    benchmark::DoNotOptimize(listeners.front().sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CallbackCall_Engine)->Arg(1)->Arg(8)->Arg(64);

void BM_CallbackCall_StdFunctionVector(benchmark::State& state)
{
    std::vector<Listener> listeners(static_cast<size_t>(state.range(0)));
    std::vector<std::function<void(int)>> functions;
    for (Listener& listener : listeners)
        functions.emplace_back([&listener](int value) { listener.OnValue(value); });
    int value = 1;
    for (auto _ : state)
    {
        int count = 0;
        for (std::function<void(int)>& function : functions)
        {
            function(value);
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
    benchmark::DoNotOptimize(listeners.front().sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CallbackCall_StdFunctionVector)->Arg(1)->Arg(8)->Arg(64);

// Adds a listener to a ring of 8 and removes it again by its object.
void BM_CallbackAddRemove_Engine(benchmark::State& state)
{
    std::vector<Listener> listeners(8);
    Callbacks ring;
    for (Listener& listener : listeners)
        ring.AddCallback(NewMethodDelegate(&listener, &Listener::OnValue));
    Listener extra;
    for (auto _ : state)
    {
        ring.AddCallback(NewMethodDelegate(&extra, &Listener::OnValue));
        benchmark::DoNotOptimize(ring.RemoveCallbacksOfObject(&extra));
    }
}
BENCHMARK(BM_CallbackAddRemove_Engine);

void BM_CallbackAddRemove_StdFunctionVector(benchmark::State& state)
{
    std::vector<Listener> listeners(8);
    std::vector<std::pair<void*, std::function<void(int)>>> functions;
    for (Listener& listener : listeners)
        functions.emplace_back(&listener, [&listener](int value) { listener.OnValue(value); });
    Listener extra;
    // A capture too large for the small-buffer optimisation, as a ring delegate with its owner is.
    struct Capture
    {
        Listener* listener;
        void* owner;
        void* spare[2];
    };
    for (auto _ : state)
    {
        Capture capture{&extra, &extra, {}};
        functions.emplace_back(&extra, [capture](int value) { capture.listener->OnValue(value); });
        auto end = std::remove_if(functions.begin(), functions.end(),
                                  [&extra](const auto& entry) { return entry.first == &extra; });
        benchmark::DoNotOptimize(end - functions.begin());
        functions.erase(end, functions.end());
    }
}
BENCHMARK(BM_CallbackAddRemove_StdFunctionVector);

} // namespace
