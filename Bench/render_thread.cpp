// bench: threaded (the game and render threads run at once).
// Frames handed from the game thread to the render thread with an empty graph, three in flight,
// beside a bare two-thread hand-off over two counting semaphores (three tokens) doing nothing else,
// with the standard library's semaphores and with the engine's own.
// The game thread's heap calls per steady frame are counted (every frame lives on its slot's heap).

#include "BenchHeapCalls.h"
#include "core/CoreStartUp.h"
#include "core/thread/SyncSemaphore.h"
#include "render/RenderThread.h"

#include <benchmark/benchmark.h>

#include <semaphore>
#include <thread>

namespace
{

void BM_RenderFrameHandOff_Engine(benchmark::State& state)
{
    StartUpToCore();
    GetRenderThreadHooks() = RenderThreadHooks{};
    RenderThread::Start();
    RenderThread::UnlockDevice();
    const int64_t frames = state.range(0);
    // Warm the slots' heaps up: steady frames reuse their pages.
    for (int32_t i = 0; i < 8; ++i)
    {
        RenderThread::BeginFrameGraph();
        RenderThread::SubmitFrame();
    }
    double heapCalls = 0.0;
    for (auto _ : state)
    {
        HeapCallCount heap;
        for (int64_t i = 0; i < frames; ++i)
        {
            RenderThread::BeginFrameGraph();
            RenderThread::SubmitFrame();
        }
        // Every frame drawn and back.
        RenderThread::LockDevice();
        heapCalls = HeapCallsCounted(heap);
        RenderThread::UnlockDevice();
    }
    RenderThread::Shutdown();
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["heap_calls_per_frame"] = frames > 0 ? heapCalls / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_RenderFrameHandOff_Engine)->Arg(10000)->UseRealTime();

void BM_RenderFrameHandOff_Semaphores(benchmark::State& state)
{
    const int64_t frames = state.range(0);
    for (auto _ : state)
    {
        std::counting_semaphore<16> free(3);
        std::counting_semaphore<16> submitted(0);
        std::thread render([&] {
            for (int64_t i = 0; i < frames; ++i)
            {
                submitted.acquire();
                free.release();
            }
        });
        for (int64_t i = 0; i < frames; ++i)
        {
            free.acquire();
            submitted.release();
        }
        render.join();
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_RenderFrameHandOff_Semaphores)->Arg(10000)->UseRealTime();

// The same bare hand-off over the engine's own semaphores (core/thread/SyncSemaphore.h, which the
// render thread's three queues are counted with), the floor of the engine's hand-off. Its name must
// not begin with "Engine": the benchmark table would take it for the engine's own figure.
void BM_RenderFrameHandOff_OsSemaphores(benchmark::State& state)
{
    const int64_t frames = state.range(0);
    for (auto _ : state)
    {
        SyncSemaphore free(3);
        SyncSemaphore submitted(0);
        std::thread render([&] {
            for (int64_t i = 0; i < frames; ++i)
            {
                submitted.Wait();
                free.Release();
            }
        });
        for (int64_t i = 0; i < frames; ++i)
        {
            free.Wait();
            submitted.Release();
        }
        render.join();
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_RenderFrameHandOff_OsSemaphores)->Arg(10000)->UseRealTime();

} // namespace
