// The object cache beside a classic LRU cache (std::list + std::unordered_map + std::mutex) over
// the same 100,000 objects: reaching a loaded object, the per-frame update when nothing is to be
// evicted (and beside the same visits of the records by hand), and evicting every object.
//
// Reaching a loaded object through a handle stamps the frame and answers the pointer: no lock, no
// list to reorder. The cache's per-frame update walks a bounded slice of the table whatever its
// size; a full eviction collects, sorts and unloads.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchOrder.h"
#include "BenchScale.h"
#include "address/ResourceAddress.h"
#include "core/thread/FrameTimer.h"
#include "meta/MetaClassDescription.h"
#include "resources/HandleBase.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ObjCacheEvictionPool.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ObjCacheSettings.h"
#include "resources/ResourcesStartUp.h"

namespace
{
const size_t kObjectCacheRecords = BenchSize(100000);

struct BenchItem
{
    int32_t mValue = 0;
};
} // namespace

template <>
struct MetaTypeName<BenchItem>
{
    static constexpr const char* kName = "BenchItem";
};

namespace
{
Symbol ObjectCacheNameOf(size_t i)
{
    return Symbol(("bench" + std::to_string(i) + ".item").c_str());
}

// Loaded records, touched this frame; the handles keep them referenced.
std::vector<HandleBase> LoadRecords(size_t count)
{
    MetaClassDescription* type = GetMetaClassDescription<BenchItem>();
    std::vector<HandleBase> handles;
    handles.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        handles.push_back(
            HandleObjectInfoTable::Get()->InsertObject(ResourceAddress(ObjectCacheNameOf(i)), new BenchItem(), type));
        handles.back().GetHandleObjectInfo()->TouchFrame();
    }
    return handles;
}

// The alternative: the most recently used at the front, evicted from the back.
class LruCache
{
public:
    struct Entry
    {
        uint64_t mKey;
        BenchItem* mpObject;
    };

    void Insert(uint64_t key, BenchItem* object)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOrder.push_front(Entry{key, object});
        mIndex[key] = mOrder.begin();
    }
    BenchItem* Get(uint64_t key)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto it = mIndex.find(key);
        if (it == mIndex.end())
            return nullptr;
        mOrder.splice(mOrder.begin(), mOrder, it->second);
        return it->second->mpObject;
    }
    // Evicts from the back while more than `keep` entries are held; answers how many went.
    size_t Trim(size_t keep)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        size_t evicted = 0;
        while (mIndex.size() > keep)
        {
            Entry& last = mOrder.back();
            delete last.mpObject;
            mIndex.erase(last.mKey);
            mOrder.pop_back();
            ++evicted;
        }
        return evicted;
    }

private:
    std::mutex mMutex;
    std::list<Entry> mOrder;
    std::unordered_map<uint64_t, std::list<Entry>::iterator> mIndex;
};

void Fill(LruCache& cache, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        cache.Insert(ObjectCacheNameOf(i).GetCRC(), new BenchItem());
}

void StartCache()
{
    static const bool started = StartUpToResources();
    (void)started;
}

void ReleaseAll(std::vector<HandleBase>& handles)
{
    handles.clear();
    ObjCacheMgr::Get()->FlushCache();
}

void BM_CacheGetObject_Engine(benchmark::State& state)
{
    StartCache();
    std::vector<HandleBase> handles = LoadRecords(kObjectCacheRecords);
    const std::vector<uint32_t> order = MakeRandomOrder(1 << 16, kObjectCacheRecords);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(handles[order[i]].GetObject());
        i = (i + 1) & (order.size() - 1);
    }
    ReleaseAll(handles);
}
BENCHMARK(BM_CacheGetObject_Engine);

void BM_CacheGetObject_Lru(benchmark::State& state)
{
    LruCache cache;
    Fill(cache, kObjectCacheRecords);
    std::vector<uint64_t> keys(kObjectCacheRecords);
    for (size_t k = 0; k < kObjectCacheRecords; ++k)
        keys[k] = ObjectCacheNameOf(k).GetCRC();
    const std::vector<uint32_t> order = MakeRandomOrder(1 << 16, kObjectCacheRecords);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(cache.Get(keys[order[i]]));
        i = (i + 1) & (order.size() - 1);
    }
    cache.Trim(0);
}
BENCHMARK(BM_CacheGetObject_Lru);

void BM_CacheUpdate_Engine(benchmark::State& state)
{
    StartCache();
    std::vector<HandleBase> handles = LoadRecords(kObjectCacheRecords);
    for (auto _ : state)
        ObjCacheMgr::Get()->Update();
    state.counters["ring"] = static_cast<double>(ObjCacheMgr::Get()->GetMainPool().GetCount());
    ReleaseAll(handles);
}
BENCHMARK(BM_CacheUpdate_Engine)->Unit(benchmark::kMicrosecond);

// A floor: an LRU keeps its order as objects are reached (a lock and a splice each time, see
// CacheGetObject), so its per-frame update with nothing to evict is a size check alone. It leaves
// out what the cache's update does in return for reaching objects without a lock: looking for
// candidates among the records themselves, a bounded slice of the table each frame.
// bench goal: CacheUpdate Lru (floor)
void BM_CacheUpdate_Lru(benchmark::State& state)
{
    LruCache cache;
    Fill(cache, kObjectCacheRecords);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.Trim(kObjectCacheRecords));
    cache.Trim(0);
}
BENCHMARK(BM_CacheUpdate_Lru)->Unit(benchmark::kMicrosecond);

// The floor of the cache's update: the same records, visited by hand as many a frame as the
// update's walk visits (its default visit count), in an order unrelated to where they lie in memory
// (the table keeps them by name CRC), each asked what the walk asks first (evictable, old enough),
// the cursor wrapping at the end, and each record's two cache lines asked for as many visits ahead
// as the table's walk asks for them. No table, no rings, no sorts, no clock.
// bench goal: CacheUpdate BareWalk <= 3 (floor)
[[gnu::noinline]] size_t CacheBareWalkFrame(const std::vector<HandleObjectInfo*>& records, size_t visits,
                                            size_t& cursor)
{
    constexpr size_t kAhead = 8;
    size_t candidates = 0;
    for (size_t v = 0; v < visits; ++v)
    {
        const size_t ahead = cursor + kAhead < records.size() ? cursor + kAhead : cursor + kAhead - records.size();
        __builtin_prefetch(records[ahead]);
        __builtin_prefetch(reinterpret_cast<const char*>(records[ahead]) + 64);
        const HandleObjectInfo* record = records[cursor];
        cursor = cursor + 1 == records.size() ? 0 : cursor + 1;
        if (record->IsEvictable() && record->GetAge() > ObjCacheEvictionPool::kAgeThreshold)
            ++candidates;
    }
    return candidates;
}

void BM_CacheUpdate_BareWalk(benchmark::State& state)
{
    StartCache();
    std::vector<HandleBase> handles = LoadRecords(kObjectCacheRecords);
    std::vector<HandleObjectInfo*> records;
    records.reserve(handles.size());
    for (HandleBase& handle : handles)
        records.push_back(handle.GetHandleObjectInfo());
    std::shuffle(records.begin(), records.end(), std::mt19937(7));
    const size_t visits = static_cast<size_t>(GetIncrementalEvictionSettings().mVisitCount);
    size_t cursor = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(CacheBareWalkFrame(records, visits, cursor));
    ReleaseAll(handles);
}
BENCHMARK(BM_CacheUpdate_BareWalk)->Unit(benchmark::kMicrosecond);

void BM_CacheEvict_Engine(benchmark::State& state)
{
    StartCache();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<HandleBase> handles = LoadRecords(kObjectCacheRecords);
        // Old enough to go, and held by the table only.
        for (HandleBase& handle : handles)
            handle.GetHandleObjectInfo()->mLastTouchedFrame = FrameTimer::GetFrameNumber() - 10;
        handles.clear();
        state.ResumeTiming();
        ObjCacheMgr::Get()->Evict(~uint64_t{0} >> 1, -1, true);
        state.PauseTiming();
        ObjCacheMgr::Get()->FlushCache();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CacheEvict_Engine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CacheEvict_Lru(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        LruCache cache;
        Fill(cache, kObjectCacheRecords);
        state.ResumeTiming();
        benchmark::DoNotOptimize(cache.Trim(0));
    }
}
BENCHMARK(BM_CacheEvict_Lru)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
