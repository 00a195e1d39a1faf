// Event storage: a walk over 100,000 stored events picking those whose "Tag" value matches, beside a
// linear scan of a std::vector of the same (tag, value) pairs; and 100,000 front-end events taken
// into a store whose full pages are written beside it, beside the same records serialised by the
// engine's record writer into memory buffers handed to write() whenever a page's worth is ready.
// More alternatives show the floors: a bare loop over the same event links, key groups and
// values that the query walks; the written pages and store rewrites made durable (synced,
// renamed, folder synced) as every file the engine replaces is; the store file's rewrites
// alone, the same serialised bytes written durably once per flush; and those rewrites with the bytes
// put together by a hand writer that knows the store's layout.

#include "BenchSupport.h"
#include "address/ResourceRootLocation.h"
#include "core/diag/EventLog.h"
#include "core/diag/EventLogger.h"
#include "core/diag/EventLoggerEvent.h"
#include "core/memory/LinearHeap.h"
#include "core/thread/ThreadContext.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourcesStartUp.h"
#include "resources/eventstorage/EventLogQuery.h"
#include "resources/eventstorage/EventLogTagFilter.h"
#include "resources/eventstorage/EventRecordStoredForm.h"
#include "resources/eventstorage/EventStorage.h"
#include "resources/eventstorage/EventStorageBudget.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "streams/SerializedVersionInfo.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{
const Symbol kTag("Tag");
const Symbol kCount("Count");

int32_t EventCount()
{
    return std::getenv("ENGINE_BENCH_SMOKE") != nullptr ? 1000 : 100000;
}

// The store under query: every event in its current page, with a tag value among eight.
EventStorage& QueriedStore()
{
    static EventStorage* sStore = [] {
        StartUpToResources();
        GetThreadContext();
        auto* store = new EventStorage(nullptr);
        EventLogTagFilter all;
        LinearHeap heap(65536, -1, eMiscAlloc);
        EventStoragePage& page = store->EnsureCurrentPage();
        for (int32_t i = 0; i < EventCount(); ++i)
        {
            heap.Reset();
            EventLoggerEvent* event = EventRecords::NewRecord(heap);
            event->mEventID = i + 1;
            event->AddValue(kTag, EventValue::MakeInt(i % 8, 5), eEventMerge_Collect);
            page.AddEvent(*store, all, *event);
        }
        return store;
    }();
    return *sStore;
}

void BM_EventQuery_Engine(benchmark::State& state)
{
    EventStorage& store = QueriedStore();
    for (auto _ : state)
    {
        int64_t hits = 0;
        for (EventLogQuery query = store.BeginQuery(); !query.IsEnd(); query.Next())
        {
            const EventKeyGroup* group = query.GetEvent()->FindKey(kTag);
            if (group != nullptr && group->mpFirstValue->ToInteger() == 3)
                ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * EventCount());
}
BENCHMARK(BM_EventQuery_Engine);

void BM_EventQuery_VectorScan(benchmark::State& state)
{
    std::vector<std::pair<uint64_t, int64_t>> events;
    for (int32_t i = 0; i < EventCount(); ++i)
        events.emplace_back(kTag.GetCRC(), i % 8);
    for (auto _ : state)
    {
        int64_t hits = 0;
        for (const auto& [tag, value] : events)
        {
            if (tag == kTag.GetCRC() && value == 3)
                ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * EventCount());
}
BENCHMARK(BM_EventQuery_VectorScan);

// The floor of any walk over stored events: the same event links, key groups and values that the
// query follows, read by a bare loop over the store's page.
void BM_EventQuery_PageListWalk(benchmark::State& state)
{
    const EventStoragePage* page = QueriedStore().mCurrentPage.get();
    for (auto _ : state)
    {
        int64_t hits = 0;
        for (const EventLoggerEvent* event = page->GetFirstEvent(); event != nullptr; event = event->mpNext)
        {
            for (const EventKeyGroup* group = event->mpFirstGroup; group != nullptr; group = group->mpNext)
            {
                if (group->mKey == kTag)
                {
                    hits += group->mpFirstValue->mInt == 3 ? 1 : 0;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * EventCount());
}
BENCHMARK(BM_EventQuery_PageListWalk);

// The session store's budget, with room for everything: its asking and recording are paid.
class BenchBudget : public EventStorageBudget
{
public:
    bool MakeRoom(const String&, uint64_t) override { return true; }
    bool RecordFile(const String&, uint64_t size) override
    {
        mBytes += size;
        return true;
    }
    uint64_t mBytes = 0;
};

// A log that hands every event to a storage, as a store does.
class BenchStoreLog : public EventLog
{
public:
    explicit BenchStoreLog(EventStorage& storage) : mStorage(storage) {}
    int32_t OnEvent(EventLoggerEvent* event) override
    {
        mStorage.AddEvent(mFilter, *event);
        mStorage.ForgetEventID(static_cast<uint32_t>(event->mEventID));
        return 1;
    }
    void Update() override { mStorage.FlushPage(false); }

private:
    EventStorage& mStorage;
    EventLogTagFilter mFilter;
};

std::filesystem::path BenchFolder(const char* tag)
{
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / (std::string("engine_bench_") + tag + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

void RecordEvents(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        EventLogger::BeginEvent(__FILE__, __LINE__);
        EventLogger::AddValue(kTag, Symbol("Loading"), 10, eEventMerge_Collect);
        EventLogger::AddValue(kCount, static_cast<int64_t>(i), 10, eEventMerge_Replace);
        EventLogger::EndEvent();
        if (i % 64 == 63)
            EventLogger::UpdateLogs(); // a frame: a waiting page is written
    }
}

void StartTelemetryBench()
{
    StartUpToResources();
    GetThreadContext();
    EventLogger::Initialize();
}

void BM_StoreEvents_Engine(benchmark::State& state)
{
    StartTelemetryBench();
    BenchBudget budget;
    // Each run of this benchmark (repetitions interleave with the others) gets a location of its
    // own: the object cache keeps the unloaded stores' records, whose addresses name the location.
    static int32_t sRuns = 0;
    const std::string runName = std::to_string(++sRuns);
    const std::filesystem::path folder = BenchFolder(("store" + runName).c_str());
    Ptr<ResourceConcreteLocation> location = ResourceConcreteLocation_Directory::Create(
        Symbol(("<bench event logs " + runName + ">/").c_str()), String(folder.c_str()), false);
    int32_t run = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const String name = String("session_") + String(static_cast<uint64_t>(++run)) + String(".estore");
        auto* storage = new EventStorage(&budget);
        storage->mName = name;
        storage->mEventStoragePageSize = 5120;
        location->Create(name, ResourceOpenMode::Write);
        HandleBase handle = ObjCacheMgr::Get()->AddObject(location->GetAddress().CreateChild(Symbol(name)), storage,
                                                          GetMetaClassDescription<EventStorage>());
        {
            BenchStoreLog log(*storage);
            state.ResumeTiming();
            RecordEvents(EventCount());
            storage->WaitForFlush();
            storage->WaitForSave();
            state.PauseTiming();
        }
        state.counters["pages"] = storage->mPages.GetSize();
        ObjCacheMgr::Get()->UnloadAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * EventCount());
    // Kept alive on purpose: freeing it would leave those records naming freed memory.
    location.Detach();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StoreEvents_Engine)->Unit(benchmark::kMillisecond);

// The same records serialised by the record writer into a memory stream per page's worth, each
// written to a file with write(). A floor: it leaves out what keeps a store's events through a
// crash, which the engine does at every flush: each page file and each rewrite of the store file
// written to a temporary file, synced, renamed over its name and its folder synced (four syncs a
// flush), and the store file listing every page written so far.
// BM_StoreEvents_RecordWriterAndDurableWrite adds those files and syncs.
class BenchWriterLog : public EventLog
{
public:
    explicit BenchWriterLog(const std::filesystem::path& folder) : mFolder(folder) { Open(); }
    ~BenchWriterLog() override { Close(); }
    int32_t OnEvent(EventLoggerEvent* event) override
    {
        EventLoggerEvent* copy = EventRecords::CopyRecord(mHeap, *event);
        if (copy != nullptr)
            EventRecords::Serialize(mStream, *copy, mHeap);
        if (++mInPage == 256)
            Close(), Open();
        return 1;
    }

private:
    void Open()
    {
        mHeap.Reset();
        mpMemory = CreateNamedMemoryStream(Symbol("bench page"), nullptr);
        mStream.Attach(mpMemory, eMetaStreamMode_Write, MetaStreamParams());
        mInPage = 0;
    }
    void Close()
    {
        mStream.Close();
        const std::vector<uint8_t> bytes = ReadWholeStream<std::vector<uint8_t>>(mpMemory);
        const std::string path = (mFolder / ("page" + std::to_string(mPage++) + ".bin")).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
        {
            benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
            ::close(fd);
        }
    }

    std::filesystem::path mFolder;
    LinearHeap mHeap{65536, -1, eMiscAlloc};
    Ptr<DataStream> mpMemory;
    MetaStream mStream;
    int32_t mInPage = 0;
    int32_t mPage = 0;
};

void BM_StoreEvents_RecordWriterAndWrite(benchmark::State& state)
{
    StartTelemetryBench();
    const std::filesystem::path folder = BenchFolder("writer");
    for (auto _ : state)
    {
        BenchWriterLog log(folder);
        RecordEvents(EventCount());
    }
    state.SetItemsProcessed(state.iterations() * EventCount());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StoreEvents_RecordWriterAndWrite)->Unit(benchmark::kMillisecond);
// bench goal: StoreEvents RecordWriterAndWrite <= 2 (floor)

// Writes bytes under path as a file replacement that survives a crash: a temporary file written and
// synced, renamed over the name, and the folder synced so that the rename is durable too.
void WriteDurably(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    const std::string temporary = (path.parent_path() / ("." + path.filename().string() + ".tmp")).string();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), path.c_str());
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync(folder);
        ::close(folder);
    }
}

// The same records serialised by the record writer, a page closed each frame as the store closes
// its full page then, written durably, and after each page a store file listing the pages written
// so far rewritten durably: the files and syncs a store's flushes make, without the store.
class BenchDurableWriterLog : public EventLog
{
public:
    explicit BenchDurableWriterLog(const std::filesystem::path& folder) : mFolder(folder) { Open(); }
    ~BenchDurableWriterLog() override { Close(); }
    int32_t OnEvent(EventLoggerEvent* event) override
    {
        EventLoggerEvent* copy = EventRecords::CopyRecord(mHeap, *event);
        if (copy != nullptr)
            EventRecords::Serialize(mStream, *copy, mHeap);
        return 1;
    }
    void Update() override { Close(), Open(); }
    int32_t GetPageCount() const { return mPage; }

private:
    void Open()
    {
        mHeap.Reset();
        mpMemory = CreateNamedMemoryStream(Symbol("bench page"), nullptr);
        mStream.Attach(mpMemory, eMetaStreamMode_Write, MetaStreamParams());
    }
    void Close()
    {
        mStream.Close();
        const std::string name = "session_Page" + std::to_string(mPage++) + ".epage";
        WriteDurably(mFolder / name, ReadWholeStream<std::vector<uint8_t>>(mpMemory));
        mStoreBytes.insert(mStoreBytes.end(), name.begin(), name.end());
        WriteDurably(mFolder / "session.estore", mStoreBytes);
    }

    std::filesystem::path mFolder;
    LinearHeap mHeap{65536, -1, eMiscAlloc};
    Ptr<DataStream> mpMemory;
    MetaStream mStream;
    std::vector<uint8_t> mStoreBytes;
    int32_t mPage = 0;
};

void BM_StoreEvents_RecordWriterAndDurableWrite(benchmark::State& state)
{
    StartTelemetryBench();
    const std::filesystem::path folder = BenchFolder("durable");
    int32_t pages = 0;
    for (auto _ : state)
    {
        BenchDurableWriterLog log(folder);
        RecordEvents(EventCount());
        pages = log.GetPageCount() + 1;
    }
    state.counters["pages"] = pages;
    state.SetItemsProcessed(state.iterations() * EventCount());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StoreEvents_RecordWriterAndDurableWrite)->Unit(benchmark::kMillisecond);
// bench goal: StoreEvents RecordWriterAndDurableWrite <= 1.5 (floor)

// The floor that rewriting the store file at every flush sets: only those rewrites, nothing else.
// The list of written pages grows by one entry per frame, as the engine's does with the same
// events, and after each growth the whole store (its members and every entry, no current page) is
// serialised through the binary meta stream, the store file's stored form, and written durably:
// the same bytes and the same syncs as the engine's store rewrites. The cost grows with the square
// of the page count, whoever does the writing.
void BM_StoreEvents_StoreRewrites(benchmark::State& state)
{
    StartTelemetryBench();
    const std::filesystem::path folder = BenchFolder("rewrites");
    const int32_t frames = (EventCount() + 63) / 64;
    std::vector<Handle<EventStoragePage>> pages;
    for (int32_t i = 1; i <= frames; ++i)
    {
        const String name = EventStorage::PageFileName(String("session_1.estore"), static_cast<uint32_t>(64 * i));
        pages.emplace_back(Handle<EventStoragePage>(ResourceAddress(Symbol(name))));
    }
    uint64_t bytes = 0;
    for (auto _ : state)
    {
        EventStorage store(nullptr);
        store.mName = "session_1.estore";
        store.mEventStoragePageSize = 5120;
        bytes = 0;
        for (int32_t i = 0; i < frames; ++i)
        {
            EventStorage::PageEntry entry;
            entry.mhPage = pages[static_cast<size_t>(i)];
            entry.mMaxEventID = static_cast<uint32_t>(64 * (i + 1));
            store.mPages.Push(entry);
            store.mLastEventID = entry.mMaxEventID;
            const std::vector<uint8_t> stored = WriteObjectStreamBytes<std::vector<uint8_t>>("session_1.estore", store);
            WriteDurably(folder / "session_1.estore", stored);
            bytes += stored.size();
        }
    }
    state.counters["pages"] = frames;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * EventCount());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StoreEvents_StoreRewrites)->Unit(benchmark::kMillisecond);

// The store file's stored form put together by hand, knowing the layout: the header with its class
// records, the members with the page list (a block per entry name and the entry's number) in the
// default section, a zero text length per entry name in the debug section. What any writer of
// these bytes has to do, with nothing looked up per entry.
class HandStoreWriter
{
public:
    void Write(const EventStorage& store, std::vector<uint8_t>& out)
    {
        out.clear();
        const int32_t entries = store.mPages.GetSize();
        const uint32_t classes = entries > 0 ? 3 : 1;
        const uint32_t name = static_cast<uint32_t>(store.mName.length());
        const uint32_t pages = 4 + 4 + 16 * static_cast<uint32_t>(entries);
        const uint32_t body = 4 + 8 + pages + 4 + 4 + name + 4 + 4 + 1;
        const uint32_t debug = 4 * static_cast<uint32_t>(entries);
        out.resize(20 + 12 * classes + body + debug);
        uint8_t* at = out.data();
        Put<uint32_t>(at, 0x4D535636); // "6VSM"
        Put<uint32_t>(at, body);
        Put<uint32_t>(at, debug);
        Put<uint32_t>(at, 0);
        Put<uint32_t>(at, classes);
        PutClass(at, GetMetaClassDescription<EventStorage>());
        if (entries > 0)
        {
            PutClass(at, GetMetaClassDescription<EventStorage::PageEntry>());
            PutClass(at, GetMetaClassDescription<Symbol>());
        }
        Put<int32_t>(at, store.mVersion);
        Put<uint64_t>(at, store.mSessionID);
        Put<uint32_t>(at, pages);
        Put<int32_t>(at, entries);
        for (int32_t i = 0; i < entries; ++i)
        {
            const EventStorage::PageEntry& entry = store.mPages[i];
            Put<uint32_t>(at, 12);
            Put<uint64_t>(at, entry.mhPage.GetObjectName().GetCRC());
            Put<uint32_t>(at, entry.mMaxEventID);
        }
        Put<uint32_t>(at, 4 + 4 + name);
        Put<uint32_t>(at, name);
        std::memcpy(at, store.mName.c_str(), name);
        at += name;
        Put<uint32_t>(at, store.mLastEventID);
        Put<int32_t>(at, store.mEventStoragePageSize);
        *at++ = store.mCurrentPage != nullptr ? '1' : '0';
        std::memset(at, 0, debug);
    }

private:
    template <class T>
    static void Put(uint8_t*& at, T value)
    {
        std::memcpy(at, &value, sizeof(T));
        at += sizeof(T);
    }
    static void PutClass(uint8_t*& at, MetaClassDescription* type)
    {
        const SerializedVersionInfo* layout = GetSerializedVersionInfo(type);
        Put<uint64_t>(at, layout->mTypeSymbolCrc);
        Put<uint32_t>(at, layout->mVersionCrc);
    }
};

// The floor of the store rewrites: the same growth, bytes and syncs as BM_StoreEvents_StoreRewrites
// with the hand writer in place of the meta stream. The hand writer's bytes are checked against the
// engine's once before the run.
void BM_StoreEvents_HandStoreRewrites(benchmark::State& state)
{
    StartTelemetryBench();
    const std::filesystem::path folder = BenchFolder("handrewrites");
    const int32_t frames = (EventCount() + 63) / 64;
    std::vector<Handle<EventStoragePage>> pages;
    for (int32_t i = 1; i <= frames; ++i)
    {
        const String name = EventStorage::PageFileName(String("session_1.estore"), static_cast<uint32_t>(64 * i));
        pages.emplace_back(Handle<EventStoragePage>(ResourceAddress(Symbol(name))));
    }
    HandStoreWriter writer;
    std::vector<uint8_t> stored;
    {
        EventStorage sample(nullptr);
        sample.mName = "session_1.estore";
        sample.mEventStoragePageSize = 5120;
        for (int32_t i = 0; i < 3; ++i)
            sample.mPages.Push(EventStorage::PageEntry{pages[static_cast<size_t>(i)], static_cast<uint32_t>(64 * i)});
        writer.Write(sample, stored);
        if (stored != WriteObjectStreamBytes<std::vector<uint8_t>>("session_1.estore", sample))
        {
            state.SkipWithError("the hand writer's bytes differ from the store's stored form");
            return;
        }
    }
    uint64_t bytes = 0;
    for (auto _ : state)
    {
        EventStorage store(nullptr);
        store.mName = "session_1.estore";
        store.mEventStoragePageSize = 5120;
        bytes = 0;
        for (int32_t i = 0; i < frames; ++i)
        {
            EventStorage::PageEntry entry;
            entry.mhPage = pages[static_cast<size_t>(i)];
            entry.mMaxEventID = static_cast<uint32_t>(64 * (i + 1));
            store.mPages.Push(entry);
            store.mLastEventID = entry.mMaxEventID;
            writer.Write(store, stored);
            WriteDurably(folder / "session_1.estore", stored);
            bytes += stored.size();
        }
    }
    state.counters["pages"] = frames;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * EventCount());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StoreEvents_HandStoreRewrites)->Unit(benchmark::kMillisecond);
} // namespace
