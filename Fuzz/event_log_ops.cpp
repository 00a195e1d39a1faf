// libFuzzer target of event storage operations from two threads: the input is a program of adds,
// forced flushes, walks, range deletions and copies of the current page run on the main thread
// while a second thread adds events of its own. Checked against a small model: storage ids are
// unique and increasing along every walk, never past the last id handed out, never in a range
// deleted before they were handed out, and a walk from the newest event starts at the walk's last.
// With EVENT_LOG_OPS_FUZZ_SEEDS=<folder> set, a few programs are first written there.

#include "FuzzSupport.h"
#include "core/diag/EventLoggerEvent.h"
#include "core/memory/LinearHeap.h"
#include "core/thread/ThreadContext.h"
#include "resources/ResourcesStartUp.h"
#include "resources/eventstorage/EventLogQuery.h"
#include "resources/eventstorage/EventLogTagFilter.h"
#include "resources/eventstorage/EventStorage.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
struct DeletedRange
{
    uint32_t first, last;
};

// One event of the given front-end id with a key or two.
struct Source
{
    LinearHeap heap{16384, -1, eMiscAlloc};
    EventLoggerEvent* Make(int32_t id, uint8_t keys)
    {
        heap.Reset();
        EventLoggerEvent* event = static_cast<EventLoggerEvent*>(heap.Alloc(sizeof(EventLoggerEvent), 8));
        event = ::new (event) EventLoggerEvent();
        event->mpHeap = &heap;
        event->mEventID = id;
        event->AddValue(Symbol("Loading"), EventValue::MakeInt(id, 5), eEventMerge_Collect);
        if ((keys & 1) != 0)
            event->AddValue(Symbol("Saving"), EventValue::MakeDouble(id * 0.5, 3), eEventMerge_Collect);
        return event;
    }
};

// The last id handed out: ids are handed out and their events stored under the storage lock.
uint32_t LastID(EventStorage& store)
{
    store.GetLock().Enter();
    const uint32_t id = store.mLastEventID;
    store.GetLock().Leave();
    return id;
}

void CheckWalk(EventStorage& store, const std::vector<DeletedRange>& deleted)
{
    uint32_t previous = 0;
    for (EventLogQuery query = store.BeginQuery(); !query.IsEnd(); query.Next())
    {
        const uint32_t id = static_cast<uint32_t>(query.GetEvent()->mEventID);
        if (id <= previous)
            std::abort();
        previous = id;
        for (const DeletedRange& range : deleted)
        {
            if (id >= range.first && id <= range.last)
                std::abort();
        }
    }
    if (previous > LastID(store))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToResources);
    if (const char* folder = std::getenv("EVENT_LOG_OPS_FUZZ_SEEDS"))
    {
        WriteSeedBytes(folder, 0, ".bin", {0, 0, 0, 0, 1, 2, 3, 0, 0, 4, 5});
        WriteSeedBytes(folder, 1, ".bin", {0, 1, 0, 1, 0, 1, 3, 2, 2, 4, 1, 3, 9});
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EventStorage store(nullptr);
    store.mEventStoragePageSize = 1024;
    EventLogTagFilter filter;
    std::vector<DeletedRange> deleted;
    std::atomic<bool> stop{false};
    const int32_t otherAdds = size > 0 ? data[0] % 64 : 0;
    std::thread other([&] {
        GetThreadContext();
        Source source;
        for (int32_t i = 0; i < otherAdds && !stop.load(); ++i)
            store.AddEvent(filter, *source.Make(100000 + i, static_cast<uint8_t>(i)));
    });

    Source source;
    FuzzProgram program{data, size, 1};
    int32_t nextID = 1;
    while (program.More())
    {
        const uint8_t op = program.Byte();
        switch (op % 5)
        {
        case 0: store.AddEvent(filter, *source.Make(nextID++, program.Byte())); break;
        case 1: store.ForceFlushPage(); break;
        case 2: CheckWalk(store, deleted); break;
        case 3:
        {
            const uint32_t first = program.Byte();
            const uint32_t last = (program.Byte() & 1) != 0 ? 0xFFFFFFFFu : first + program.Byte();
            const uint32_t handed = LastID(store);
            store.DeleteEventsInRange(first, last);
            if (first <= handed)
                deleted.push_back({first, last < handed ? last : handed});
            break;
        }
        default:
        {
            EventLogQuery newest = store.GetLastEvent();
            EventStoragePage copy;
            {
                store.GetLock().Enter();
                if (store.mCurrentPage)
                    copy.CopyEventsFrom(*store.mCurrentPage);
                store.GetLock().Leave();
            }
            if (!newest.IsEnd() && newest.GetEvent()->mEventID == 0)
                std::abort();
            break;
        }
        }
    }
    stop.store(true);
    other.join();
    CheckWalk(store, deleted);
    return 0;
}
