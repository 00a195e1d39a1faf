// The render thread's deferred deletion of GPU resources: one pass over 10,000 pending resources
// that are all still in use (nothing is deleted, so every pass sees the same list) beside a bare
// walk of a list of the same resources making the same frame and fence test. The pass adds
// taking the lock twice and splicing the list out and back.

#include "render/GFXResourceManager.h"
#include "render/QXGFXResource.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int kPendingCount = 10000;
// Every resource was used by frame 2 and fence 2; the passes run at frame limit 1, fence 1.
constexpr uint32_t kUsedAt = 2;
constexpr uint32_t kLimit = 1;

std::vector<QXGFXResource*> MakeResources()
{
    std::vector<QXGFXResource*> resources;
    resources.reserve(kPendingCount);
    for (int i = 0; i < kPendingCount; ++i)
    {
        auto* resource = new QXGFXResource;
        resource->SetLastUsedFrame(kUsedAt);
        resource->SetLastGPUFence(kUsedAt);
        resources.push_back(resource);
    }
    return resources;
}

void BM_GFXDeferredDelete_Engine(benchmark::State& state)
{
    const bool ownManager = GFXResourceManager::Get() == nullptr;
    if (!CreateGFXResourceManager())
    {
        state.SkipWithError("no GFX resource manager");
        return;
    }
    GFXResourceManager* manager = GFXResourceManager::Get();
    for (QXGFXResource* resource : MakeResources())
    {
        resource->ModifyRefCount(1);
        resource->ModifyRefCount(-1); // parked
    }
    for (auto _ : state)
        manager->ProcessPendingDeletes(kLimit, kLimit);
    benchmark::DoNotOptimize(manager->GetPendingCount());
    state.SetItemsProcessed(state.iterations() * kPendingCount);
    manager->DeleteAllPending();
    if (ownManager)
        DestroyGFXResourceManager();
}
BENCHMARK(BM_GFXDeferredDelete_Engine);

void BM_GFXDeferredDelete_BareWalk(benchmark::State& state)
{
    if (GFXResourceManager::Get() != nullptr)
    {
        state.SkipWithError("the bare walk needs resources outside the manager's lists");
        return;
    }
    using List = LinkedList<QXGFXResource, 0>;
    List list;
    for (QXGFXResource* resource : MakeResources())
        list.AddTail(resource);
    for (auto _ : state)
    {
        int32_t deletable = 0;
        for (QXGFXResource* resource = list.GetHead(); resource != nullptr; resource = List::Next(resource))
            deletable += resource->GetLastGPUFence() <= kLimit && resource->GetLastUsedFrame() <= kLimit;
        benchmark::DoNotOptimize(deletable);
    }
    state.SetItemsProcessed(state.iterations() * kPendingCount);
    while (QXGFXResource* resource = list.GetHead())
    {
        list.Remove(resource);
        delete resource;
    }
}
BENCHMARK(BM_GFXDeferredDelete_BareWalk);

} // namespace
