// Weak pointers against std::weak_ptr: taking a weak pointer to a live object and reading it, and
// copying counted pointers against std::shared_ptr.

#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{

struct Camera : WeakPointerID
{
    int id = 1;
};

struct Counted
{
    std::atomic<int32_t> refCount{0};
    int id = 1;
};

void PtrModifyRefCount(Counted* object, int delta)
{
    // Only a release can bring the count to 0.
    if (object->refCount.fetch_add(delta, std::memory_order_acq_rel) + delta == 0 && delta < 0)
        delete object;
}

void BM_WeakPtrRead_Engine(benchmark::State& state)
{
    Camera camera;
    WeakPtr<Camera> keep(&camera); // the slot exists, as for any object that is watched
    for (auto _ : state)
    {
        WeakPtr<Camera> weak(&camera);
        benchmark::DoNotOptimize(weak.Get());
    }
}
BENCHMARK(BM_WeakPtrRead_Engine);

void BM_WeakPtrRead_StdWeakPtr(benchmark::State& state)
{
    auto camera = std::make_shared<int>(1);
    for (auto _ : state)
    {
        std::weak_ptr<int> weak(camera);
        benchmark::DoNotOptimize(weak.lock().get());
    }
}
BENCHMARK(BM_WeakPtrRead_StdWeakPtr);

// First weak pointer to an object: takes a slot from its pool and returns it when the object dies.
void BM_WeakPtrFirstSlot_Engine(benchmark::State& state)
{
    for (auto _ : state)
    {
        Camera camera;
        WeakPtr<Camera> weak(&camera);
        benchmark::DoNotOptimize(weak.Get());
        weak.Reset();
    }
}
BENCHMARK(BM_WeakPtrFirstSlot_Engine);

// libstdc++ counts without atomics while the process has a single thread; start one so that both
// counted pointers pay for atomic counts, as they do in the engine.
void LeaveSingleThreadedMode()
{
    std::thread([] {}).join();
}

void BM_PtrCopy_Engine(benchmark::State& state)
{
    LeaveSingleThreadedMode();
    Ptr<Counted> shared(new Counted);
    for (auto _ : state)
    {
        Ptr<Counted> copy(shared);
        benchmark::DoNotOptimize(copy.Get());
    }
}
BENCHMARK(BM_PtrCopy_Engine);

void BM_PtrCopy_SharedPtr(benchmark::State& state)
{
    LeaveSingleThreadedMode();
    auto shared = std::make_shared<Counted>();
    for (auto _ : state)
    {
        std::shared_ptr<Counted> copy(shared);
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_PtrCopy_SharedPtr);

} // namespace
