// DCArray append and indexed read beside std::vector, in the same run.
//
// The string appends (a fresh array of 4,096 copies of an inline string a round, beside a fresh
// std::vector and beside a std::vector grown as the array grows) cost the same instructions and
// much the same cache misses a round on each side; what spread their ratio was the machine: on a
// shared processor other processes take turns during a run, and a side's few long repetitions
// caught them or not. So each side is timed in many short batches of rounds by the processor time
// the process spends on them (CLOCK_PROCESS_CPUTIME_ID: its own work and the kernel's on its
// behalf, page faults included, but no other process's turns), and scripts/bench.sh times the three
// within a second or two of each other in each of its runs and compares them run by run, so that a
// busy phase falls on all of them alike.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <malloc.h>
#include <vector>

#include "BenchScale.h"
#include "containers/DCArray.h"
#include "core/text/String.h"

namespace
{
// Both sides allocate through the engine heap, which sits on the C library's heap. Fixed thresholds
// keep that heap from returning large blocks to the system between rounds, so page faults (which
// depend on which side happened to run first) stay out of the comparison.
const bool gHeapThresholdsFixed = [] {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
}();

// Runs one untimed round first, so that both sides are measured with the heap in its steady state
// (the C library raises its large-block threshold after the first large block is freed).
template <class Body>
void WarmUp(Body&& body)
{
    body();
}

void BM_PushInt_Engine(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto round = [n] {
        DCArray<int> a;
        for (int i = 0; i < n; ++i)
            a.Push(i);
        benchmark::DoNotOptimize(a.mpStorage);
        benchmark::ClobberMemory();
    };
    WarmUp(round);
    for (auto _ : state)
        round();
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_PushInt_StdVector(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto round = [n] {
        std::vector<int> v;
        for (int i = 0; i < n; ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    };
    WarmUp(round);
    for (auto _ : state)
        round();
    state.SetItemsProcessed(state.iterations() * n);
}

// Refilling a kept array: the frame-to-frame pattern, no allocation after the first fill.
void BM_RefillInt_Engine(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    DCArray<int> a;
    for (auto _ : state)
    {
        a.ClearElements();
        for (int i = 0; i < n; ++i)
            a.Push(i);
        benchmark::DoNotOptimize(a.mpStorage);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_RefillInt_StdVector(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<int> v;
    for (auto _ : state)
    {
        v.clear();
        for (int i = 0; i < n; ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

constexpr int kStringRoundsPerBatch = 16;

double ProcessSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Times each batch of rounds by processor time; an iteration is one round.
template <class Round>
void RunStringRounds(benchmark::State& state, Round&& round)
{
    round(); // the heap in its steady state before the first batch
    for (auto _ : state)
    {
        const double start = ProcessSeconds();
        for (int r = 0; r < kStringRoundsPerBatch; ++r)
            round();
        state.SetIterationTime((ProcessSeconds() - start) / kStringRoundsPerBatch);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StringRounds(benchmark::internal::Benchmark* bench)
{
    bench->Arg(4096)
        ->Repetitions(static_cast<int>(BenchSize(60)))
        ->Iterations(static_cast<benchmark::IterationCount>(BenchSize(8)))
        ->UseManualTime();
}

void BM_PushString_Engine(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const String text("short");
    RunStringRounds(state, [n, &text] {
        DCArray<String> a;
        for (int i = 0; i < n; ++i)
            a.Push(text);
        benchmark::DoNotOptimize(a.mpStorage);
    });
}

void BM_PushString_StdVector(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const String text("short");
    RunStringRounds(state, [n, &text] {
        std::vector<String> v;
        for (int i = 0; i < n; ++i)
            v.push_back(text);
        benchmark::DoNotOptimize(v.data());
    });
}

// The floor the array's growth rule sets: the same copies into a std::vector that grows as an
// appending DCArray must (a first block of 10, then by its own capacity), each growth moving the
// elements and destroying their sources.
void BM_PushString_GrowthRuleFloor(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const String text("short");
    RunStringRounds(state, [n, &text] {
        std::vector<String> v;
        for (int i = 0; i < n; ++i)
        {
            if (v.size() == v.capacity())
                v.reserve(v.capacity() + (v.capacity() > 10 ? v.capacity() : 10));
            v.push_back(text);
        }
        benchmark::DoNotOptimize(v.data());
    });
}

void BM_IndexedRead_Engine(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    DCArray<int> a;
    for (int i = 0; i < n; ++i)
        a.Push(i * 7);
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (int32_t i = 0; i < a.GetSize(); ++i)
            sum += a[i];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_IndexedRead_StdVector(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(i * 7);
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (size_t i = 0; i < v.size(); ++i)
            sum += v[i];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
} // namespace

BENCHMARK(BM_PushInt_Engine)->Arg(64)->Arg(4096)->Arg(262144);
BENCHMARK(BM_PushInt_StdVector)->Arg(64)->Arg(4096)->Arg(262144);
BENCHMARK(BM_RefillInt_Engine)->Arg(4096);
BENCHMARK(BM_RefillInt_StdVector)->Arg(4096);
BENCHMARK(BM_PushString_Engine)->Apply(&StringRounds);
BENCHMARK(BM_PushString_StdVector)->Apply(&StringRounds);
BENCHMARK(BM_PushString_GrowthRuleFloor)->Apply(&StringRounds);
BENCHMARK(BM_IndexedRead_Engine)->Arg(4096)->Arg(262144);
BENCHMARK(BM_IndexedRead_StdVector)->Arg(4096)->Arg(262144);
