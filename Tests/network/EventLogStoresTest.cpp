// Event-log stores: the telemetry back end that keeps the events its filters accept in a storage
// listed in the object cache, the store map, replacing a store under a taken name, removal, and the
// shutdown that saves each storage with its current page inline.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "address/ResourceRootLocation.h"
#include "core/diag/EventLogger.h"
#include "core/diag/EventLoggerEvent.h"
#include "core/thread/ThreadContext.h"
#include "network/eventlog/EventLogStores.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "streams/MetaStream.h"
#include "support/TestFolderLocation.h"

namespace
{
class EventLogStoresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetThreadContext();
        mOwnsLogger = !EventLogger::IsInitialized();
        if (mOwnsLogger)
            EventLogger::Initialize();
        mpLocation = ResourceConcreteLocation_Directory::Create(Symbol(("<" + Name("store folder>/")).c_str()),
                                                                String(mFolder.mPath.c_str()), false);
        ASSERT_TRUE(mpLocation);
        EventLogStores::Initialize();
    }
    void TearDown() override
    {
        EventLogStores::Shutdown();
        for (const char* name : {"a.estore", "b.estore"})
            ObjCacheMgr::Get()->UnloadAddress(mpLocation->GetAddress().CreateChild(Symbol(Name(name).c_str())));
        // The cache keeps its records of the folder's files until the engine stops, so the folder's
        // location lives as long.
        static std::vector<Ptr<ResourceConcreteLocation>> sLocations;
        sLocations.push_back(mpLocation);
        if (mOwnsLogger)
            EventLogger::Shutdown();
    }

    // File names of this test alone: the cache keeps its records by name for the whole run.
    std::string Name(const char* name) const { return "t" + std::to_string(mRun) + "_" + name; }

    Handle<EventStorage> NewStorage(const char* shortName)
    {
        const std::string unique = Name(shortName);
        const char* fileName = unique.c_str();
        auto* storage = new EventStorage(nullptr);
        storage->mName = fileName;
        mpLocation->Create(String(fileName), ResourceOpenMode::Write);
        return Handle<EventStorage>(ObjCacheMgr::Get()
                                        ->AddObject(mpLocation->GetAddress().CreateChild(Symbol(fileName)), storage,
                                                    GetMetaClassDescription<EventStorage>())
                                        .GetHandleObjectInfo());
    }

    static void Record(std::initializer_list<const char*> keys)
    {
        EventLogger::BeginEvent(__FILE__, __LINE__);
        for (const char* key : keys)
            EventLogger::AddValue(Symbol(key), int64_t{7}, 5, eEventMerge_Collect);
        EventLogger::EndEvent();
    }

    static Set<Symbol> Tags(std::initializer_list<const char*> names)
    {
        Set<Symbol> tags;
        for (const char* name : names)
            tags.insert(Symbol(name));
        return tags;
    }

    TempFolder mFolder{"event_log_stores"};
    Ptr<ResourceConcreteLocation> mpLocation;
    bool mOwnsLogger = false;
    static inline int32_t sRuns = 0;
    int32_t mRun = ++sRuns;
};
} // namespace

TEST_F(EventLogStoresTest, StoreKeepsAdmittedEventsAndLaterTagsApplyOnlyAfterwards)
{
    const int32_t logsBefore = EventLogger::GetLogCount();
    Handle<EventStorage> storage = NewStorage("a.estore");
    ASSERT_TRUE(EventLogStores::Create("a", storage, Tags({"Loading"}), Tags({"Loading"})));
    EXPECT_EQ(EventLogger::GetLogCount(), logsBefore + 1);
    ASSERT_NE(EventLogStores::Find("a").Get(), nullptr);
    EXPECT_EQ(EventLogStores::Find("missing").Get(), nullptr);

    Record({"Saving"});
    Record({"Loading", "Saving"});
    ASSERT_NE(storage->mCurrentPage, nullptr);
    ASSERT_EQ(storage->mCurrentPage->GetEventCount(), 1);
    EXPECT_EQ(storage->mCurrentPage->GetFirstEvent()->mGroupCount, 1);
    EXPECT_EQ(storage->GetMappedIDCount(), 0);

    EventLogStores::Find("a")->AddTags(Tags({"Saving"}), Tags({"Saving"}));
    Record({"Saving"});
    EXPECT_EQ(storage->mCurrentPage->GetEventCount(), 2);
    EXPECT_NE(storage->mCurrentPage->GetLastEvent()->FindKey(Symbol("Saving")), nullptr);
}

TEST_F(EventLogStoresTest, CreatingUnderATakenNameReplacesTheEarlierStore)
{
    const int32_t logsBefore = EventLogger::GetLogCount();
    Handle<EventStorage> first = NewStorage("a.estore");
    Handle<EventStorage> second = NewStorage("b.estore");
    ASSERT_TRUE(EventLogStores::Create("log", first, {}, {}));
    ASSERT_TRUE(EventLogStores::Create("log", second, {}, {}));
    // The earlier store left the front end: only the new one receives events.
    EXPECT_EQ(EventLogger::GetLogCount(), logsBefore + 1);
    Record({"Anything"});
    EXPECT_EQ(first->mCurrentPage, nullptr);
    ASSERT_NE(second->mCurrentPage, nullptr);
    EXPECT_EQ(second->mCurrentPage->GetEventCount(), 1);

    EXPECT_TRUE(EventLogStores::Remove("log"));
    EXPECT_EQ(EventLogStores::Find("log").Get(), nullptr);
    EXPECT_EQ(EventLogger::GetLogCount(), logsBefore);
    EXPECT_TRUE(EventLogStores::Remove("log"));
}

TEST_F(EventLogStoresTest, ShutdownSavesEachStorageWithItsCurrentPageInline)
{
    Handle<EventStorage> storage = NewStorage("a.estore");
    ASSERT_TRUE(EventLogStores::Create("a", storage, {}, {}));
    Record({"One"});
    // A page waiting to be written is finished before the save, so no event is missing.
    {
        EventStorage* store = storage.GetObject();
        store->GetLock().Enter();
        store->BeginPageFlush();
        store->GetLock().Leave();
    }
    Record({"Two"});
    EventLogStores::Shutdown();

    Ptr<DataStream> file =
        mpLocation->Open(Symbol(Name("a.estore").c_str()), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    ASSERT_TRUE(file);
    EventStorage back;
    MetaStream reader;
    ASSERT_TRUE(reader.Attach(file, eMetaStreamMode_Read, MetaStreamParams()));
    ASSERT_EQ(MetaSerializeObject(&reader, &back, GetMetaClassDescription<EventStorage>()), eMetaOp_Succeed);
    reader.Close();
    ASSERT_EQ(back.mPages.GetSize(), 1);
    EXPECT_EQ(back.mPages[0].mMaxEventID, 1u);
    ASSERT_NE(back.mCurrentPage, nullptr);
    ASSERT_EQ(back.mCurrentPage->GetEventCount(), 1);
    EXPECT_NE(back.mCurrentPage->GetFirstEvent()->FindKey(Symbol("Two")), nullptr);
    EXPECT_TRUE(std::filesystem::exists(mFolder.mPath / Name("a_Page1.epage")));
}
