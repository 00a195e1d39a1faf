// Event storage at work: storage ids and parents, the key filter, full pages, pages written beside
// their store file, walks over written and current pages, range deletion, copies and deletion.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ObjCacheTestSupport.h"
#include "address/ResourceAddressString.h"
#include "core/diag/EventLoggerEvent.h"
#include "core/memory/LinearHeap.h"
#include "core/thread/ThreadContext.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/eventstorage/EventLogQuery.h"
#include "resources/eventstorage/EventLogTagFilter.h"
#include "resources/eventstorage/EventRecordStoredForm.h"
#include "resources/eventstorage/EventStorage.h"
#include "resources/eventstorage/EventStorageBudget.h"
#include "support/MetaStreamTestSupport.h"
#include "support/TestFolderLocation.h"
#include "support/WorkerServices.h"

namespace
{
// A front-end style event built on a heap of the test's own.
struct SourceEvents
{
    LinearHeap heap{65536, -1, eMiscAlloc};

    EventLoggerEvent* Make(int32_t frontEndID, std::initializer_list<const char*> keys,
                           EventLoggerEvent* parent = nullptr)
    {
        EventLoggerEvent* event = EventRecords::NewRecord(heap);
        event->mEventID = frontEndID;
        for (const char* key : keys)
            event->AddValue(Symbol(key), EventValue::MakeInt(frontEndID, 5), eEventMerge_Collect);
        event->mpOuterEvent = parent;
        return event;
    }
};

std::vector<uint32_t> WalkIDs(EventStorage& store)
{
    std::vector<uint32_t> ids;
    for (EventLogQuery query = store.BeginQuery(); !query.IsEnd(); query.Next())
        ids.push_back(static_cast<uint32_t>(query.GetEvent()->mEventID));
    return ids;
}

std::vector<uint32_t> Range(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> ids;
    for (uint32_t id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

class EventStorageFlushTest : public ObjCacheTest
{
protected:
    void SetUp() override
    {
        ObjCacheTest::SetUp();
        mpLocation =
            ResourceConcreteLocation_Directory::Create(Symbol("<event logs>/"), String(mFolder.mPath.c_str()), false);
        ASSERT_TRUE(mpLocation);
        GetRootLocation()->AddChild(Symbol("event logs"), 40000, mpLocation.Get());
    }
    void TearDown() override
    {
        mhStore.Clear();
        EraseAllRecords();
        GetRootLocation()->RemoveChild(Symbol("event logs"), mpLocation.Get());
        delete mpLocation.Detach();
        ObjCacheTest::TearDown();
    }

    // A new store listed in the cache under its file name in the folder.
    EventStorage* NewStore(const char* fileName, int32_t pageSize)
    {
        auto* store = new EventStorage(nullptr);
        store->mName = fileName;
        store->mEventStoragePageSize = pageSize;
        mpLocation->Create(String(fileName), ResourceOpenMode::Write);
        mhStore = Handle<EventStorage>(Cache()
                                           .AddObject(mpLocation->GetAddress().CreateChild(Symbol(fileName)), store,
                                                      GetMetaClassDescription<EventStorage>())
                                           .GetHandleObjectInfo());
        EXPECT_EQ(store->mpHandleObjectInfo, mhStore.GetHandleObjectInfo());
        return store;
    }

    void AddEvents(EventStorage& store, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            store.AddEvent(mFilter, *mSource.Make(1000 + mNextFrontEndID++, {"Loading"}));
    }

    bool OnDisk(const String& name) const { return std::filesystem::exists(mFolder.mPath / name.c_str()); }

    TempFolder mFolder{"event_logs"};
    Ptr<ResourceConcreteLocation> mpLocation;
    Handle<EventStorage> mhStore;
    EventLogTagFilter mFilter;
    SourceEvents mSource;
    int32_t mNextFrontEndID = 0;
};
} // namespace

TEST(EventStoragePages, PageFileNamesFollowTheStoreAndTheNumber)
{
    EXPECT_EQ(EventStorage::PageFileName("session_1234.estore", 231), String("session_1234_Page231.epage"));
    EXPECT_EQ(EventStorage::PageFileName("plain", 7), String("plain_Page7.epage"));
}

TEST(EventStoragePages, OneTimeOnBootValueIsARecordBlockOf34Bytes)
{
    EventStoragePage page;
    LinearHeap& heap = *page.GetEventHeap();
    EventLoggerEvent* event = EventRecords::NewRecord(heap);
    event->mEventID = 1;
    event->AddValue(Symbol("Time On Boot"), EventValue::MakeInt(1234, 10), eEventMerge_Add);
    page.InsertEvent(event);
    EXPECT_EQ(event->mMaxSeverity, 10);

    // Hand-built: members, then the block (its size counting itself), payload and level.
    ByteWriter expected;
    expected.U32(1).U32(10).U32(34).U32(1).U32(0);
    expected.U64(Symbol("Time On Boot").GetCRC()).U32(1).U8(1);
    expected.U64(1234).U8(10);
    const Bytes written = WriteStreamWith([&](MetaStream& stream) {
        return EventRecords::Serialize(stream, *event, heap) ? eMetaOp_Succeed : eMetaOp_Fail;
    });
    EXPECT_EQ(DefaultSection(written), expected.mBytes);

    EventStoragePage back;
    ByteWriter section;
    section.Append(DefaultSection(WriteObject(page)));
    ASSERT_EQ(ReadObject(MakeStream(section.mBytes), back), eMetaOp_Succeed);
    ASSERT_EQ(back.GetEventCount(), 1);
    EXPECT_EQ(back.FindEvent(1)->FindKey(Symbol("Time On Boot"))->mpFirstValue->mInt, 1234);
}

TEST(EventStoragePages, StorageIDsStartAtOneAndParentsTakeTheIDsTheirChildrenName)
{
    EventStorage store;
    SourceEvents source;
    EventLogTagFilter all;
    EventLoggerEvent* parent = source.Make(50, {"Outer"});
    store.AddEvent(all, *source.Make(52, {"Child"}, parent));
    store.AddEvent(all, *source.Make(53, {"Child"}, parent));
    store.AddEvent(all, *parent);
    store.ForgetEventID(50);
    EXPECT_EQ(store.GetMappedIDCount(), 0);

    const EventStoragePage& page = *store.mCurrentPage;
    ASSERT_EQ(page.GetEventCount(), 3);
    const EventLoggerEvent* first = page.GetFirstEvent();
    EXPECT_EQ(first->mEventID, 2); // the parent took 1 when the first child named it
    EXPECT_EQ(first->FindKey(Symbol("EventParentID"))->mpFirstValue->mInt, 1);
    EXPECT_EQ(first->mpNext->FindKey(Symbol("EventParentID"))->mpFirstValue->mInt, 1);
    EXPECT_EQ(page.GetLastEvent()->mEventID, 1);
    EXPECT_EQ(page.FindEvent(1), page.GetLastEvent());
    EXPECT_EQ(page.FindEvent(0), nullptr);
}

TEST(EventStoragePages, EmptyFilterAdmitsEveryKeyYetAnEventNeedsOne)
{
    SourceEvents source;
    EventLogTagFilter empty;
    EXPECT_TRUE(empty.AdmitsKey(Symbol("anything")));
    EXPECT_FALSE(empty.AdmitsEvent(*source.Make(1, {})));
    EXPECT_TRUE(empty.AdmitsEvent(*source.Make(2, {"A"})));

    EventLogTagFilter loading;
    loading.AddTag(Symbol("Loading"));
    EventStorage store;
    store.AddEvent(loading, *source.Make(3, {"Saving"}));
    store.AddEvent(loading, *source.Make(4, {"Loading", "Other"}, source.Make(9, {"Outer"})));
    ASSERT_EQ(store.mCurrentPage->GetEventCount(), 1);
    const EventLoggerEvent* kept = store.mCurrentPage->GetFirstEvent();
    // Only the listed key is kept; "EventParentID" would need its own tag.
    EXPECT_EQ(kept->mGroupCount, 1);
    EXPECT_NE(kept->FindKey(Symbol("Loading")), nullptr);
}

TEST(EventStoragePages, PageOf5120IsFullAtFourMemoryPagesWithUnder2048Left)
{
    EventStoragePage page(5120);
    SourceEvents source;
    EventLogTagFilter all;
    EventStorage store;
    int32_t added = 0;
    while (!page.IsFull() && added < 10000)
    {
        page.AddEvent(store, all, *source.Make(++added, {"A", "B", "C"}));
        const LinearHeap& heap = *page.GetEventHeap();
        if (!page.IsFull())
        {
            EXPECT_FALSE(heap.GetPageCount() >= 4 && heap.GetBytesLeftInPage() < 2048);
        }
    }
    ASSERT_TRUE(page.IsFull());
    EXPECT_EQ(page.GetEventHeap()->GetPageCount(), 4);
    EXPECT_LT(page.GetEventHeap()->GetBytesLeftInPage(), 2048);
    EXPECT_EQ(page.GetEventHeap()->GetPageSize(), 5120);
}

TEST_F(EventStorageFlushTest, FullPagesAreWrittenBesideTheStoreAndWalkedInOrder)
{
    EventStorage* store = NewStore("session_1234.estore", 5120);
    AddEvents(*store, 20);
    store->ForceFlushPage();
    AddEvents(*store, 10);
    store->ForceFlushPage();
    AddEvents(*store, 5);
    // No event since the last flush: the page stays open.
    ASSERT_EQ(store->mPages.GetSize(), 2);
    EXPECT_EQ(store->mPages[0].mMaxEventID, 20u);
    EXPECT_EQ(store->mPages[1].mMaxEventID, 30u);
    EXPECT_TRUE(OnDisk("session_1234_Page20.epage"));
    EXPECT_TRUE(OnDisk("session_1234_Page30.epage"));
    EXPECT_TRUE(OnDisk("session_1234.estore"));

    EXPECT_EQ(WalkIDs(*store), Range(1, 35));
    EventLogQuery last = store->GetLastEvent();
    ASSERT_FALSE(last.IsEnd());
    EXPECT_EQ(last.GetEvent()->mEventID, 35);

    // The store file written by the flush holds the list, not the current page.
    EventStorage back;
    Ptr<DataStream> file =
        mpLocation->Open(Symbol("session_1234.estore"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    ASSERT_TRUE(file);
    store->WaitForSave();
    MetaStream reader;
    ASSERT_TRUE(reader.Attach(file, eMetaStreamMode_Read, MetaStreamParams()));
    ASSERT_EQ(MetaSerializeObject(&reader, &back, GetMetaClassDescription<EventStorage>()), eMetaOp_Succeed);
    reader.Close();
    EXPECT_EQ(back.mPages.GetSize(), 2);
    EXPECT_EQ(back.mCurrentPage, nullptr);

    // With the current page emptied, the newest event is the last written page's.
    store->DeleteEventsInRange(31, 0xFFFFFFFF);
    EXPECT_EQ(store->GetLastEvent().GetEvent()->mEventID, 30);
}

TEST_F(EventStorageFlushTest, DeletingFromFiveToTheEndEmptiesLaterPagesAndDeletesTheirFiles)
{
    EventStorage* store = NewStore("log.estore", 0);
    AddEvents(*store, 4);
    store->ForceFlushPage();
    AddEvents(*store, 4);
    store->ForceFlushPage();
    AddEvents(*store, 3);
    ASSERT_TRUE(OnDisk("log_Page8.epage"));

    store->DeleteEventsInRange(5, 0xFFFFFFFF);
    EXPECT_EQ(WalkIDs(*store), Range(1, 4));
    ASSERT_EQ(store->mPages.GetSize(), 1);
    EXPECT_FALSE(OnDisk("log_Page8.epage"));
    EXPECT_TRUE(OnDisk("log_Page4.epage"));
    EXPECT_EQ(store->mCurrentPage->GetEventCount(), 0);
}

TEST_F(EventStorageFlushTest, TheRangeWalkStopsAtTheFirstPageReachingTheLastID)
{
    EventStorage* store = NewStore("walk.estore", 0);
    AddEvents(*store, 4);
    store->ForceFlushPage();
    AddEvents(*store, 4);
    // The first page reaches 4, so the walk stops there and the current page is not touched.
    store->DeleteEventsInRange(3, 4);
    EXPECT_EQ(WalkIDs(*store), (std::vector<uint32_t>{1, 2, 5, 6, 7, 8}));
    // A page whose first event is the last id loses that event.
    store->DeleteEventsInRange(5, 5);
    EXPECT_EQ(WalkIDs(*store), (std::vector<uint32_t>{1, 2, 6, 7, 8}));
}

TEST_F(EventStorageFlushTest, EmptyStoreWalkEndsAtOnceAndHoldsNothing)
{
    EventStorage* store = NewStore("empty.estore", 0);
    EventLogQuery query = store->BeginQuery();
    EXPECT_TRUE(query.IsEnd());
    EXPECT_TRUE(store->GetLastEvent().IsEnd());
    EXPECT_EQ(store->mRefCount.load(), 0);
}

TEST_F(EventStorageFlushTest, CopyingAStoreCopiesItsPagesUnderTheNewName)
{
    EventStorage* store = NewStore("orig.estore", 0);
    for (int32_t page = 0; page < 3; ++page)
    {
        AddEvents(*store, 3);
        store->ForceFlushPage();
    }
    AddEvents(*store, 2);
    store->WaitForSave();
    ASSERT_TRUE(Cache().CopyResource(mhStore, mpLocation->GetAddress().CreateChildString("copy.estore")));
    Handle<EventStorage> copy(mpLocation->GetAddress().CreateChild(Symbol("copy.estore")));
    ASSERT_NE(copy.GetObject(), nullptr);
    EXPECT_EQ(copy->mLastEventID, store->mLastEventID);
    EXPECT_EQ(copy->mName, String("copy.estore"));
    ASSERT_EQ(copy->mPages.GetSize(), 3);
    for (const char* name : {"copy_Page3.epage", "copy_Page6.epage", "copy_Page9.epage", "copy.estore"})
        EXPECT_TRUE(OnDisk(name)) << name;
    copy->WaitForSave();
    EXPECT_EQ(WalkIDs(*copy.GetObject()), Range(1, 11));
}

// A budget that notes the sizes it is asked about and told of, and refuses room to the names listed.
class NotingBudget : public EventStorageBudget
{
public:
    bool MakeRoom(const String& fileName, uint64_t size) override
    {
        mAsked[fileName.c_str()] = size;
        return mRefused.count(fileName.c_str()) == 0;
    }
    bool RecordFile(const String& fileName, uint64_t size) override
    {
        mRecorded[fileName.c_str()] = size;
        return true;
    }
    std::map<std::string, uint64_t> mAsked;
    std::map<std::string, uint64_t> mRecorded;
    std::set<std::string> mRefused;
};

class EventStorageBudgetTest : public EventStorageFlushTest
{
protected:
    std::string FileBytes(const char* name) const
    {
        std::ifstream file(mFolder.mPath / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // The store's write and those of its written pages finished.
    static void WaitForWrites(EventStorage& store)
    {
        store.WaitForSave();
        for (int32_t i = 0; i < store.mPages.GetSize(); ++i)
        {
            if (EventStoragePage* page = store.mPages[i].mhPage.GetObject())
                page->WaitForSave();
        }
    }

    // Flushes two pages, the store's second rewrite refused by the budget: what the budget records
    // is what each file holds, and a refused rewrite leaves the file as it was.
    void FlushUnderTheBudget()
    {
        EventStorage* store = NewStore("session_77.estore", 5120);
        store->mpFileBudget = &mBudget;
        AddEvents(*store, 20);
        store->ForceFlushPage();
        WaitForWrites(*store);
        for (const char* name : {"session_77_Page20.epage", "session_77.estore"})
        {
            ASSERT_TRUE(OnDisk(name)) << name;
            const uint64_t onDisk = FileBytes(name).size();
            EXPECT_GT(onDisk, 0u) << name;
            EXPECT_EQ(mBudget.mAsked[name], onDisk) << name;
            EXPECT_EQ(mBudget.mRecorded[name], onDisk) << name;
        }
        EventStoragePage page;
        Ptr<DataStream> file = mpLocation->Open(Symbol("session_77_Page20.epage"), ResourceOpenMode::Read,
                                                ResourceDisposition::OpenExisting);
        ASSERT_TRUE(file);
        MetaStream reader;
        ASSERT_TRUE(reader.Attach(file, eMetaStreamMode_Read, MetaStreamParams()));
        ASSERT_EQ(MetaSerializeObject(&reader, &page, GetMetaClassDescription<EventStoragePage>()), eMetaOp_Succeed);
        reader.Close();
        std::vector<uint32_t> ids;
        for (const EventLoggerEvent* event = page.GetFirstEvent(); event != nullptr; event = event->mpNext)
            ids.push_back(static_cast<uint32_t>(event->mEventID));
        EXPECT_EQ(ids, Range(1, 20));

        const std::string before = FileBytes("session_77.estore");
        mBudget.mRefused.insert("session_77.estore");
        AddEvents(*store, 10);
        store->ForceFlushPage();
        WaitForWrites(*store);
        EXPECT_TRUE(OnDisk("session_77_Page30.epage"));
        EXPECT_GT(mBudget.mAsked["session_77.estore"], before.size());
        EXPECT_EQ(mBudget.mRecorded["session_77.estore"], before.size());
        EXPECT_EQ(FileBytes("session_77.estore"), before);
    }

    NotingBudget mBudget;
};

TEST_F(EventStorageBudgetTest, TheBudgetRecordsTheBytesWrittenAndARefusedRewriteLeavesTheFile)
{
    FlushUnderTheBudget();
}

// The same with the writes finished by job workers (also run under ThreadSanitizer).
class EventStorageBudgetThreadedTest : public EventStorageBudgetTest
{
};

TEST_F(EventStorageBudgetThreadedTest, WritesByJobsRecordTheBytesWrittenToo)
{
    WorkerServices workers;
    FlushUnderTheBudget();
}

// A forced flush is on disk when it returns, though job workers write the files: a process ended
// right after (nothing waited for the jobs) keeps every event of the batch.
TEST_F(EventStorageFlushTest, AForcedFlushIsOnDiskWhenItReturns)
{
    WorkerServices workers;
    EventStorage* store = NewStore("session_90.estore", 5120);
    AddEvents(*store, 90);
    store->ForceFlushPage();
    ASSERT_EQ(store->mPages.GetSize(), 1);
    EventStoragePage* written = store->mPages[0].mhPage.GetObject();
    ASSERT_NE(written, nullptr);
    EXPECT_FALSE(written->HasPendingSave());
    EXPECT_FALSE(store->GetSaveJob().HasRecord());

    EventStoragePage page;
    Ptr<DataStream> file =
        mpLocation->Open(Symbol("session_90_Page90.epage"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    ASSERT_TRUE(file);
    MetaStream reader;
    ASSERT_TRUE(reader.Attach(file, eMetaStreamMode_Read, MetaStreamParams()));
    ASSERT_EQ(MetaSerializeObject(&reader, &page, GetMetaClassDescription<EventStoragePage>()), eMetaOp_Succeed);
    reader.Close();
    std::vector<uint32_t> ids;
    for (const EventLoggerEvent* event = page.GetFirstEvent(); event != nullptr; event = event->mpNext)
        ids.push_back(static_cast<uint32_t>(event->mEventID));
    EXPECT_EQ(ids, Range(1, 90));

    EventStorage back;
    Ptr<DataStream> storeFile =
        mpLocation->Open(Symbol("session_90.estore"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    ASSERT_TRUE(storeFile);
    MetaStream storeReader;
    ASSERT_TRUE(storeReader.Attach(storeFile, eMetaStreamMode_Read, MetaStreamParams()));
    ASSERT_EQ(MetaSerializeObject(&storeReader, &back, GetMetaClassDescription<EventStorage>()), eMetaOp_Succeed);
    storeReader.Close();
    ASSERT_EQ(back.mPages.GetSize(), 1);
    EXPECT_EQ(back.mPages[0].mMaxEventID, 90u);
}

// Another thread adds while the main thread walks, deletes and closes pages: walks see increasing
// ids, and nothing of a range deleted before its ids were handed out.
TEST(EventStorageThreaded, WalksAndDeletionsKeepApartFromAddsOnAnotherThread)
{
    EventStorage store(nullptr);
    store.mEventStoragePageSize = 1024;
    EventLogTagFilter all;
    std::atomic<bool> done{false};
    std::thread adder([&] {
        GetThreadContext();
        SourceEvents source;
        for (int32_t i = 0; i < 2000; ++i)
        {
            source.heap.Reset();
            store.AddEvent(all, *source.Make(100000 + i, {"Loading"}));
        }
        done.store(true);
    });
    SourceEvents source;
    int32_t rounds = 0;
    bool ordered = true;
    bool deletedGone = true;
    while (!done.load() || rounds < 5)
    {
        ++rounds;
        source.heap.Reset();
        store.AddEvent(all, *source.Make(rounds, {"Saving"}));
        uint32_t previous = 0;
        for (EventLogQuery query = store.BeginQuery(); !query.IsEnd(); query.Next())
        {
            const uint32_t id = static_cast<uint32_t>(query.GetEvent()->mEventID);
            ordered = ordered && id > previous;
            previous = id;
        }
        // Ids handed out after the deletion may fall in the range again.
        store.GetLock().Enter();
        const uint32_t handed = store.mLastEventID < 40 ? store.mLastEventID : 40;
        store.GetLock().Leave();
        store.DeleteEventsInRange(1, 40);
        for (EventLogQuery query = store.BeginQuery(); !query.IsEnd(); query.Next())
            deletedGone = deletedGone && static_cast<uint32_t>(query.GetEvent()->mEventID) > handed;
    }
    adder.join();
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(deletedGone);
    EXPECT_GE(store.mLastEventID, 2000u);
}
