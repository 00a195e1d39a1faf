// bench: threaded (scripts/bench.sh runs this file on every processor it is given).
// Work handed back to the main thread: actions posted from a worker thread and drained by the main
// thread, against a plain locked deque of std::function.

#include "core/CoreStartUp.h"
#include "core/jobs/MTQueuedAction.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "core/thread/ThreadContext.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

class CountAction : public MTQueuedAction
{
public:
    explicit CountAction(std::atomic<int64_t>* counter) : mCounter(counter) {}
    void Execute() override { mCounter->fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<int64_t>* mCounter;
};

// A worker posts n actions to the primary queue while the main thread pumps it. With prepared set,
// the actions are made before the clock runs, so only the queue's round trip is measured.
void QueuedActionRoundTrip(benchmark::State& state, bool prepared)
{
    StartUpToCore();
    MTQueuedActionQueue::Initialize();
    MTQueuedActionQueue* primary = MTQueuedActionQueue::GetPrimary();
    const int64_t n = state.range(0);
    std::vector<Ptr<MTQueuedAction>> actions(static_cast<size_t>(n));
    for (auto _ : state)
    {
        std::atomic<int64_t> ran{0};
        if (prepared)
        {
            state.PauseTiming();
            for (Ptr<MTQueuedAction>& action : actions)
                action = new CountAction(&ran);
            state.ResumeTiming();
        }
        std::thread worker([&] {
            for (int64_t i = 0; i < n; ++i)
            {
                if (prepared)
                {
                    primary->Enqueue(actions[static_cast<size_t>(i)]);
                }
                else
                {
                    Ptr<MTQueuedAction> action(new CountAction(&ran));
                    primary->Enqueue(action);
                }
            }
        });
        while (ran.load(std::memory_order_relaxed) < n)
            MTQueuedActionQueue::RunPrimary(64);
        worker.join();
        if (prepared)
        {
            state.PauseTiming();
            for (Ptr<MTQueuedAction>& action : actions)
                action = nullptr;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    MTQueuedActionQueue::Shutdown();
}

void BM_MainThreadRoundTrip_Engine(benchmark::State& state)
{
    QueuedActionRoundTrip(state, true);
}
BENCHMARK(BM_MainThreadRoundTrip_Engine)->Arg(10000)->UseRealTime();

void BM_MainThreadRoundTripWithAlloc_Engine(benchmark::State& state)
{
    QueuedActionRoundTrip(state, false);
}
BENCHMARK(BM_MainThreadRoundTripWithAlloc_Engine)->Arg(10000)->UseRealTime();

// The same through a std::mutex-guarded std::deque of std::function.
void BM_MainThreadRoundTrip_MutexDeque(benchmark::State& state)
{
    const int64_t n = state.range(0);
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    for (auto _ : state)
    {
        int64_t ran = 0;
        std::thread worker([&] {
            for (int64_t i = 0; i < n; ++i)
            {
                std::lock_guard<std::mutex> guard(mutex);
                queue.push_back([&ran] { ++ran; });
            }
        });
        while (ran < n)
        {
            std::function<void()> task;
            {
                std::lock_guard<std::mutex> guard(mutex);
                if (!queue.empty())
                {
                    task = std::move(queue.front());
                    queue.pop_front();
                }
            }
            if (task)
                task();
        }
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MainThreadRoundTrip_MutexDeque)->Arg(10000)->UseRealTime();

// A worker blocking until the main thread has run each action (QueueMainThreadAction).
void BM_MainThreadBlockingRoundTrip_Engine(benchmark::State& state)
{
    StartUpToCore();
    MTQueuedActionQueue::Initialize();
    const int64_t n = state.range(0);
    for (auto _ : state)
    {
        std::atomic<int64_t> ran{0};
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            for (int64_t i = 0; i < n; ++i)
            {
                Ptr<MTQueuedAction> action(new CountAction(&ran));
                QueueMainThreadAction(action);
            }
            finished = true;
        });
        while (!finished.load())
            MTQueuedActionQueue::RunPrimary(64);
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * n);
    MTQueuedActionQueue::Shutdown();
}
BENCHMARK(BM_MainThreadBlockingRoundTrip_Engine)->Arg(1000)->UseRealTime();

} // namespace
