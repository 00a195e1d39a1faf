// bench: threaded (the game and render threads run at once).
// Frames handed from the game thread to the render thread with an empty graph, three in flight,
// beside a bare two-thread hand-off over two counting semaphores (three tokens) doing nothing else,
// with the standard library's semaphores and with the engine's own; below the engine's figure, the
// hand-off protocol alone and the protocol with the work every frame needs.
// Both threads' heap calls per steady frame are counted (every frame lives on its slot's heap).

#include "BenchHeapCalls.h"
#include "core/CoreStartUp.h"
#include "core/memory/LinearHeap.h"
#include "core/thread/SyncSemaphore.h"
#include "os/CriticalSection.h"
#include "render/FrameTargetTable.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderThread.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/effects/EffectParameterBindings.h"

#include <benchmark/benchmark.h>

#include <semaphore>
#include <thread>

namespace
{

void BM_RenderFrameHandOff_Engine(benchmark::State& state)
{
    StartUpToCore();
    GetRenderThreadHooks() = RenderThreadHooks{};
    // The render thread's heap calls count as well: the end-of-frame hook (which the shell fills in a
    // game) switches counting on for that thread.
    GetRenderThreadHooks().frameEnd = [](int32_t, uint32_t) { tCountHeapCalls = true; };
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
    GetRenderThreadHooks() = RenderThreadHooks{};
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

// The floor under the engine's figure: the hand-off protocol the render thread keeps, with no frame
// work at all. Four slots; the free and submitted queues each behind a critical section of its own;
// the free (three) and submitted semaphores, the submitted one waited on in 20 ms slices and the free
// one in 100 ms slices as the render thread does; and the render side keeping the frame it drew until
// the next one is drawn (the held frame), so that one of the three slots in flight is always held.
// Its name must not begin with "Engine" either.
struct FloorSlot
{
    FloorSlot* mpNext = nullptr;
};

struct FloorQueue
{
    CriticalSection mLock;
    FloorSlot* mpFirst = nullptr;
    FloorSlot* mpLast = nullptr;

    void Push(FloorSlot* slot)
    {
        mLock.Enter();
        slot->mpNext = nullptr;
        if (mpLast != nullptr)
            mpLast->mpNext = slot;
        else
            mpFirst = slot;
        mpLast = slot;
        mLock.Leave();
    }
    FloorSlot* Pop()
    {
        mLock.Enter();
        FloorSlot* slot = mpFirst;
        if (slot != nullptr)
        {
            mpFirst = slot->mpNext;
            if (mpFirst == nullptr)
                mpLast = nullptr;
        }
        mLock.Leave();
        return slot;
    }
};

void BM_RenderFrameHandOff_ProtocolFloor(benchmark::State& state)
{
    const int64_t frames = state.range(0);
    for (auto _ : state)
    {
        FloorSlot slots[4];
        FloorQueue free;
        FloorQueue submitted;
        for (int32_t i = 1; i < 4; ++i)
            free.Push(&slots[i]);
        SyncSemaphore freeCount(3);
        SyncSemaphore submittedCount(0);
        std::thread render([&] {
            FloorSlot* held = nullptr;
            for (int64_t i = 0; i < frames;)
            {
                if (!submittedCount.WaitFor(20))
                    continue;
                FloorSlot* frame = submitted.Pop();
                if (held != nullptr)
                {
                    free.Push(held);
                    freeCount.Release(1);
                }
                held = frame;
                ++i;
            }
            free.Push(held);
            freeCount.Release(1);
        });
        FloorSlot* current = &slots[0];
        for (int64_t i = 0; i < frames; ++i)
        {
            submitted.Push(current);
            submittedCount.Release(1);
            while (!freeCount.WaitFor(100))
            {
            }
            current = free.Pop();
        }
        render.join();
        benchmark::DoNotOptimize(current);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_RenderFrameHandOff_ProtocolFloor)->Arg(10000)->UseRealTime();

// The floor with the work every frame needs on top of the protocol above, done with the engine's own
// pieces and nothing else. Game side: the slot's frame heap reset, the frame's target counts and its
// graph made on it and the graph set up. Render side: its own (overlay) graph made, set up and
// finished on its heap with nothing to draw; the frame's target table built from the kept built-in
// entries, its uses reset, the frame's (empty) graph executed with empty parameter bindings, every
// table entry released and the heap reset. Left out, as a frame of a game may not need them: the
// resource work lists, jobs and callbacks, device fences, deferred releases and presenting.
struct WorkSlot : FloorSlot
{
    LinearHeap mHeap{0x100000, -1, eMiscAlloc};
    RenderFrameTargets* mpTargets = nullptr;
    RenderFrameGraph* mpGraph = nullptr;
};

void BuildFloorFrame(WorkSlot& slot, int32_t number)
{
    slot.mHeap.Reset();
    slot.mpTargets = slot.mHeap.New<RenderFrameTargets>(alignof(RenderFrameTargets), slot.mHeap);
    slot.mpGraph = slot.mHeap.New<RenderFrameGraph>(16, slot.mHeap, number, nullptr);
    slot.mpGraph->Setup();
}

void DrawFloorFrame(WorkSlot& slot, LinearHeap& threadHeap, FrameTargetBuiltIns& builtIns)
{
    RenderFrameGraph* own = threadHeap.New<RenderFrameGraph>(16, threadHeap, slot.mpGraph->GetFrameNumber(), nullptr);
    own->Setup();
    own->Finish();
    RenderFrameGraph::ExecuteContext context;
    context.mpThreadGraph = own;
    EffectParameterBindings bindings(GetGFXPlatformContext());
    bindings.BeginFrame(slot.mpGraph->GetFrameNumber(), slot.mpGraph->GetFrameNumber());
    context.mpParameterBindings = &bindings;
    FrameTargetTable targets;
    const auto frame = static_cast<uint32_t>(slot.mpGraph->GetFrameNumber());
    if (UpdateFrameTargets(targets, threadHeap, *slot.mpTargets, frame, builtIns))
    {
        targets.RegisterTextureViews();
        targets.ResetUses();
        context.mpFrameTargets = &targets;
    }
    benchmark::DoNotOptimize(slot.mpGraph->Execute(context));
    targets.ReleaseAll();
    threadHeap.Reset();
}

void BM_RenderFrameHandOff_RequiredWorkFloor(benchmark::State& state)
{
    StartUpToCore();
    const int64_t frames = state.range(0);
    WorkSlot slots[4];
    LinearHeap threadHeap{0x8000, -1, eMiscAlloc};
    FrameTargetBuiltIns builtIns;
    for (auto _ : state)
    {
        FloorQueue free;
        FloorQueue submitted;
        for (int32_t i = 1; i < 4; ++i)
            free.Push(&slots[i]);
        SyncSemaphore freeCount(3);
        SyncSemaphore submittedCount(0);
        std::thread render([&] {
            WorkSlot* held = nullptr;
            for (int64_t i = 0; i < frames;)
            {
                if (!submittedCount.WaitFor(20))
                    continue;
                auto* frame = static_cast<WorkSlot*>(submitted.Pop());
                DrawFloorFrame(*frame, threadHeap, builtIns);
                if (held != nullptr)
                {
                    free.Push(held);
                    freeCount.Release(1);
                }
                held = frame;
                ++i;
            }
            free.Push(held);
            freeCount.Release(1);
        });
        auto* current = &slots[0];
        int32_t number = 2;
        BuildFloorFrame(*current, number++);
        for (int64_t i = 0; i < frames; ++i)
        {
            submitted.Push(current);
            submittedCount.Release(1);
            while (!freeCount.WaitFor(100))
            {
            }
            current = static_cast<WorkSlot*>(free.Pop());
            BuildFloorFrame(*current, number++);
        }
        render.join();
        benchmark::DoNotOptimize(current);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_RenderFrameHandOff_RequiredWorkFloor)->Arg(10000)->UseRealTime();

} // namespace
