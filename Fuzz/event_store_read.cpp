// libFuzzer target of event-log store and page files: the first byte picks a page (even) or a store
// (odd), the rest is read as its binary meta stream. A file that reads has its events walked and
// found by id, and must write, read back and write again to the same bytes.
// With EVENT_STORE_FUZZ_SEEDS=<folder> set, the seeds are first written there by the engine's own
// writer: a page of events of every value kind and a store with page entries and a current page.

#include "FuzzSupport.h"
#include "core/diag/EventLoggerEvent.h"
#include "core/memory/LinearHeap.h"
#include "resources/ResourcesStartUp.h"
#include "resources/eventstorage/EventLogTagFilter.h"
#include "resources/eventstorage/EventStorage.h"

#include <cstdint>
#include <cstdlib>

namespace
{
void FillPage(EventStoragePage& page)
{
    EventStorage ids;
    EventLogTagFilter all;
    EventLoggerEvent source;
    LinearHeap heap(4096, -1, eMiscAlloc);
    source.mpHeap = &heap;
    source.mEventID = 3;
    source.AddValue(Symbol("Time On Boot"), EventValue::MakeInt(1234, 10), eEventMerge_Add);
    source.AddValue(Symbol("Scene Open"), EventValue::MakeSymbol(Symbol("Intro"), 10), eEventMerge_Collect);
    source.AddValue(Symbol("Time"), EventValue::MakeDouble(2.5, 10), eEventMerge_Replace);
    for (int i = 0; i < 3; ++i)
        page.AddEvent(ids, all, source);
}

void WriteSeeds(const char* folder)
{
    EventStoragePage page(4096);
    FillPage(page);
    std::vector<uint8_t> bytes{0};
    const std::vector<uint8_t> pageBytes = StreamBytes(WriteFuzzObject(page));
    bytes.insert(bytes.end(), pageBytes.begin(), pageBytes.end());
    WriteSeedBytes(folder, 0, ".bin", bytes);

    EventStorage store;
    store.mName = "session_1.estore";
    store.mEventStoragePageSize = 5120;
    store.mPages.Push(
        EventStorage::PageEntry{Handle<EventStoragePage>::HandleFromName(Symbol("session_1_Page3.epage")), 3});
    FillPage(store.EnsureCurrentPage());
    bytes.assign(1, 1);
    const std::vector<uint8_t> storeBytes = StreamBytes(WriteFuzzObject(store));
    bytes.insert(bytes.end(), storeBytes.begin(), storeBytes.end());
    WriteSeedBytes(folder, 1, ".bin", bytes);
}

void WalkPage(const EventStoragePage& page)
{
    int32_t count = 0;
    for (const EventLoggerEvent* event = page.GetFirstEvent(); event != nullptr; event = event->mpNext, ++count)
    {
        if (event->mEventID != 0 && page.FindEvent(static_cast<uint32_t>(event->mEventID)) == nullptr)
            std::abort();
        for (const EventKeyGroup* group = event->mpFirstGroup; group != nullptr; group = group->mpNext)
            (void)group->mpFirstValue;
    }
    if (count != page.GetEventCount())
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToResources);
    if (const char* folder = std::getenv("EVENT_STORE_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if ((data[0] & 1) == 0)
        ReadWriteAndCompareFuzzObject<EventStoragePage>(data + 1, size - 1,
                                                        [](EventStoragePage& page) { WalkPage(page); });
    else
        ReadWriteAndCompareFuzzObject<EventStorage>(data + 1, size - 1, [](EventStorage& store) {
            if (store.mCurrentPage)
                WalkPage(*store.mCurrentPage);
        });
    return 0;
}
