// The session log against the loopback bulk-resource service: the session store opened or created
// in the user folder with its "Time On Boot" event, the passes that queue a family's written pages
// and older stores once per run, the completions that put uploaded files on the delete list, the
// quota that gives failed files up, and the switches that keep everything at home.

#include "../HttpRequestTestSupport.h"

#include "core/diag/EventLogger.h"
#include "core/diag/EventLoggerEvent.h"
#include "meta/MetaOperations.h"
#include "network/NetworkResources.h"
#include "network/eventlog/EventLogFileBudget.h"
#include "network/eventlog/EventLogStores.h"
#include "network/eventlog/SessionEventLog.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "resources/eventstorage/EventLogQuery.h"
#include "resources/eventstorage/EventStorage.h"
#include "resources/eventstorage/EventStoragePage.h"
#include "streams/MetaStream_JSON.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr const char* kSessionItemKey = "vhg-item-e10g.";

class OnlinePlatform : public ServiceTestPlatform
{
public:
    bool IsConnectedToInternet() override { return online; }
    bool IsUserStorageAvailable() override { return userStorage; }
    bool online = true;
    bool userStorage = true;
};

class SessionEventLogTest : public HttpRequestTest
{
protected:
    void SetUp() override
    {
        HttpRequestTest::SetUp();
        VHPlatform::Set(&mOnline);
        mOwnsLogger = !EventLogger::IsInitialized();
        if (mOwnsLogger)
            EventLogger::Initialize();
        FakeBulkResourcePolicy policy;
        policy.result = [this](const std::string&) { return mFailUploads ? "failure" : "success"; };
        mServices.ServeBulkResource(kSessionItemKey, policy);
        Prefs().SetKeyValue(Symbol("Varnholt API URL"), String(mServices.BaseUrl().c_str()));
        mUser = new ResourceConcreteLocation_Directory(
            Symbol(EventLogFileBudget::kLocationName),
            ResourceDirectory::Create(String((mUserFolder.mPath.string() + "/").c_str()), false));
        NetworkResources::Initialize();
        StartEngineLife();
    }
    void TearDown() override
    {
        WaitForQueuedRequests();
        StopEngineLife();
        NetworkResources::Shutdown();
        // The cache keeps its records of the folder's files until the engine stops.
        static std::vector<Ptr<ResourceConcreteLocation>> sLocations;
        sLocations.push_back(mUser);
        if (mOwnsLogger)
            EventLogger::Shutdown();
        VHPlatform::Set(&mPlatform);
        HttpRequestTest::TearDown();
    }

    // The session log's part of engine initialisation and shutdown.
    void StartEngineLife(bool commandLine = false)
    {
        EventLogFileBudget::Create();
        SessionEventLog::CreateManager();
        EventLogStores::Initialize();
        Session().Initialize(commandLine);
    }
    void StopEngineLife()
    {
        EventLogStores::Shutdown();
        EventLogFileBudget::Destroy();
        SessionEventLog::DestroyManager();
    }

    SessionEventLog& Session() { return *GetSessionEventLog(); }
    static String SessionLogName() { return SessionEventLog::BuildLogName(String("session")); }
    static std::string SessionFile() { return std::string(SessionLogName().c_str()) + ".estore"; }
    EventStorage* SessionStorage()
    {
        Ptr<EventLog_Store> store = EventLogStores::Find(SessionLogName());
        return store.Get() != nullptr ? store->GetStorage() : nullptr;
    }

    static void RecordLoading(int64_t value)
    {
        EventLogger::BeginEvent(__FILE__, __LINE__);
        EventLogger::AddValue(Symbol("Loading"), value, 10, eEventMerge_Collect);
        EventLogger::AddValue(Symbol("Not Kept"), value, 10, eEventMerge_Collect);
        EventLogger::EndEvent();
    }

    // The values of a key over every event of the storage, oldest first.
    static std::vector<int64_t> Values(EventStorage& storage, const char* key)
    {
        std::vector<int64_t> values;
        for (EventLogQuery query = storage.BeginQuery(); !query.IsEnd(); query.Next())
            if (const EventKeyGroup* group = query.GetEvent()->FindKey(Symbol(key)))
                for (const EventValue* value = group->mpFirstValue; value != nullptr; value = value->mpNext)
                    values.push_back(value->mInt);
        return values;
    }

    // An older store of the family: one written page and, saved inline, a current page.
    std::string MakeOlderStore(const std::string& name)
    {
        auto* storage = new EventStorage(nullptr);
        storage->mName = name.c_str();
        mUser->Create(String(name.c_str()), ResourceOpenMode::Write);
        Handle<EventStorage> handle(ObjCacheMgr::Get()
                                        ->AddObject(mUser->GetAddress().CreateChild(Symbol(name.c_str())), storage,
                                                    GetMetaClassDescription<EventStorage>())
                                        .GetHandleObjectInfo());
        Set<Symbol> tags;
        tags.insert(Symbol("Loading"));
        EXPECT_TRUE(EventLogStores::Create("older", handle, tags, tags));
        RecordLoading(1);
        storage->ForceFlushPage();
        RecordLoading(2);
        EXPECT_TRUE(handle.Save());
        storage->WaitForSave();
        EventLogStores::Remove("older");
        ResourceDirectory::RefreshAll();
        return name;
    }

    std::vector<std::string> Queued()
    {
        NetworkResourceSet records;
        GetNetworkResources()->CollectRecords(String("elog_session"), true, records);
        std::vector<std::string> files;
        for (const Ptr<NetworkResourceInfo>& record : records)
            files.push_back(std::filesystem::path(record->mAddress.GetResourceName().c_str()).filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }

    std::set<std::string> UserFiles(const std::string& extension, const std::string& prefix = "")
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mUserFolder.mPath))
        {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == extension && name.rfind(prefix, 0) == 0)
                names.insert(name);
        }
        return names;
    }

    std::set<std::string> DeleteList()
    {
        EventLogFileBudget* budget = GetEventLogFileBudget();
        budget->Update();
        std::set<std::string> names;
        for (const String& name : budget->GetDeleteList())
            names.insert(name.c_str());
        return names;
    }

    // A captured document read as a page through a JSON meta stream.
    bool ReadPage(const std::string& body, EventStoragePage& page)
    {
        const std::string name = "captured_" + std::to_string(mRun) + ".json";
        std::ofstream(mFolder.mPath / name, std::ios::binary) << body;
        Ptr<DataStream> stream =
            mLocation.Open(Symbol(name.c_str()), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
        MetaStream_JSON json(MetaStream_JSON::eFormat_Versioned);
        return stream && json.Attach(stream, eMetaStreamMode_Read, MetaStreamParams()) &&
               MetaSerializeObject(&json, &page, GetMetaClassDescription<EventStoragePage>()) == eMetaOp_Succeed;
    }

    void SendAndWait()
    {
        EXPECT_TRUE(GetNetworkResources()->UploadPendingObjects(nullptr, nullptr));
        WaitForQueuedRequests();
    }

    FakeWebServices mServices;
    std::atomic<bool> mFailUploads{false};
    OnlinePlatform mOnline;
    TempFolder mUserFolder{"session_event_log"};
    Ptr<ResourceConcreteLocation> mUser;
    bool mOwnsLogger = false;
    static inline int32_t sRuns = 0;
    int32_t mRun = ++sRuns;
};

} // namespace

TEST_F(SessionEventLogTest, TheSessionStoreIsNamedAfterTheSessionAndKeepsItsTagsOnly)
{
    const std::string expected = "session_" + std::to_string(EventStorage::GetSessionID());
    EXPECT_EQ(std::string(SessionLogName().c_str()), expected);
    EXPECT_EQ(std::string(SessionEventLog::BuildLogName(String("other")).c_str()),
              "other_" + std::to_string(EventStorage::GetSessionID()));
    EXPECT_TRUE(std::filesystem::exists(mUserFolder.mPath / (expected + ".estore")));
    EXPECT_TRUE(Session().IsEnabled());
    EXPECT_EQ(Session().GetUploadNames().size(), 1u);
    EXPECT_EQ(SessionEventLog::GetSessionTags().size(), 28u);

    EventStorage* storage = SessionStorage();
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->mEventStoragePageSize, 5120);
    EXPECT_EQ(std::string(storage->mName.c_str()), expected + ".estore");
    EXPECT_EQ(Values(*storage, "Time On Boot"), (std::vector<int64_t>{int64_t(EventStorage::GetSessionID())}));
    RecordLoading(5);
    EXPECT_EQ(Values(*storage, "Loading"), (std::vector<int64_t>{5}));
    EXPECT_TRUE(Values(*storage, "Not Kept").empty());
}

TEST_F(SessionEventLogTest, ARestartReopensTheStoreAndRecordsASecondBoot)
{
    RecordLoading(3);
    StopEngineLife();
    StartEngineLife();
    EventStorage* storage = SessionStorage();
    ASSERT_NE(storage, nullptr);
    const int64_t id = int64_t(EventStorage::GetSessionID());
    EXPECT_EQ(Values(*storage, "Time On Boot"), (std::vector<int64_t>{id, id}));
    EXPECT_EQ(Values(*storage, "Loading"), (std::vector<int64_t>{3}));
}

TEST_F(SessionEventLogTest, NoSessionLogWithACommandLineOrWithoutUserStorage)
{
    struct Case
    {
        const char* label;
        bool commandLine;
        bool userStorage;
    };
    for (const Case& c : {Case{"command line", true, true}, Case{"no user storage", false, false}})
    {
        StopEngineLife();
        std::filesystem::remove(mUserFolder.mPath / SessionFile());
        ResourceDirectory::RefreshAll();
        mOnline.userStorage = c.userStorage;
        StartEngineLife(c.commandLine);
        EXPECT_EQ(SessionStorage(), nullptr) << c.label;
        EXPECT_FALSE(GetEventLogFileBudget()->IsActive()) << c.label;
        EXPECT_FALSE(Session().IsEnabled()) << c.label;
        EXPECT_FALSE(std::filesystem::exists(mUserFolder.mPath / SessionFile())) << c.label;
        mOnline.userStorage = true;
    }
}

TEST_F(SessionEventLogTest, APassQueuesFlushedPagesAndOlderStoresOncePerRun)
{
    const std::string older = MakeOlderStore("session_" + std::to_string(mRun) + "00.estore");
    EventStorage* storage = SessionStorage();
    ASSERT_NE(storage, nullptr);
    RecordLoading(10);
    storage->ForceFlushPage();
    RecordLoading(11);
    storage->ForceFlushPage();
    RecordLoading(12); // the open store's current page stays at home

    ASSERT_TRUE(Session().ProcessUploads(true));
    const std::string oldStem = ObjCacheMgr::Get()
                                    ->Find(mUser->GetAddress().CreateChild(Symbol(older.c_str())))
                                    .GetHandleObjectInfo()
                                    ->GetName()
                                    .AsString();
    const std::string stem = Symbol(SessionFile().c_str()).AsString();
    std::vector<std::string> files{oldStem + ".tmp", oldStem + "_0.tmp", stem + "_0.tmp", stem + "_1.tmp"};
    std::sort(files.begin(), files.end());
    EXPECT_EQ(Queued(), files);
    EXPECT_GT(Session().GetBytesThisPass(), 0u);
    EXPECT_FALSE(Session().IsOverQuota());

    // Queued files are not offered again in this run, whatever their outcome.
    EXPECT_FALSE(Session().ProcessUploads(true));
    EXPECT_EQ(Queued().size(), 4u);

    SendAndWait();
    const std::vector<std::pair<std::string, std::string>> uploads = mServices.BulkUploads();
    std::vector<std::string> keys;
    std::vector<int64_t> loading;
    for (const auto& [key, body] : uploads)
    {
        keys.push_back(key);
        // Each document reads back as a page: the session store's pages (its boot event and the
        // events the older store took meanwhile), the older store's page and its current page.
        EventStoragePage page;
        ASSERT_TRUE(ReadPage(body, page)) << key;
        for (EventLoggerEvent* event = page.GetFirstEvent(); event != nullptr; event = event->mpNext)
            if (const EventKeyGroup* group = event->FindKey(Symbol("Loading")))
                loading.push_back(group->mpFirstValue->mInt);
    }
    std::sort(loading.begin(), loading.end());
    EXPECT_EQ(loading, (std::vector<int64_t>{1, 1, 2, 2, 10, 11}));
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"elog_session:0", "elog_session:1", "elog_session:2", "elog_session:3"}));
    EXPECT_TRUE(Queued().empty());

    std::set<std::string> expected = UserFiles(".epage");
    EXPECT_EQ(expected.size(), 3u);
    expected.insert(older);
    EXPECT_EQ(DeleteList(), expected);
    for (const std::string& name : expected)
        EXPECT_EQ(Session().GetFileState(String(name.c_str())), eLogFileState_Done) << name;
    EXPECT_EQ(Session().GetFileState(String(SessionFile().c_str())), eLogFileState_None);

    // The next run deletes them through the delete list.
    StopEngineLife();
    StartEngineLife();
    EXPECT_TRUE(UserFiles(".epage").empty());
    EXPECT_EQ(UserFiles(".estore"), (std::set<std::string>{SessionFile()}));
}

TEST_F(SessionEventLogTest, OfflineDisabledOrWithoutConsentNothingIsQueuedOrSent)
{
    struct Case
    {
        const char* label;
        bool online;
        bool consent;
        bool scriptEnabled;
    };
    for (const Case& c : {Case{"offline", false, true, true}, Case{"switched off", true, true, false},
                          Case{"no consent", true, false, true}})
    {
        StopEngineLife();
        Prefs().SetKeyValue(Symbol("Upload Event Logs"), c.consent);
        mOnline.online = c.online;
        StartEngineLife();
        ASSERT_NE(SessionStorage(), nullptr) << c.label;
        RecordLoading(1);
        SessionStorage()->ForceFlushPage();
        if (!c.scriptEnabled)
            Session().SetEnabled(false);
        EXPECT_EQ(Session().IsEnabled(), c.consent && c.scriptEnabled) << c.label;
        EXPECT_FALSE(Session().ProcessUploads(false)) << c.label;
        EXPECT_FALSE(Session().ProcessUploads(true)) << c.label;
        EXPECT_TRUE(Queued().empty()) << c.label;
    }
    WaitForQueuedRequests();
    EXPECT_TRUE(mServices.BulkUploads().empty());
    EXPECT_TRUE(mServices.Requests().empty());
}

TEST_F(SessionEventLogTest, FailedUploadsStayUnlessAPassWentOverQuota)
{
    mFailUploads = true;
    const std::string older = MakeOlderStore("session_" + std::to_string(mRun) + "00.estore");
    ASSERT_TRUE(Session().ProcessUploads(true));
    SendAndWait();
    EXPECT_TRUE(DeleteList().empty());
    EXPECT_EQ(Session().GetFileState(String(older.c_str())), eLogFileState_Queued);
    EXPECT_FALSE(Session().ProcessUploads(true));

    // A pass that writes more than 5242880 bytes: what fails afterwards is given up.
    auto* big = new EventStorage(nullptr);
    const std::string bigName = "session_" + std::to_string(mRun) + "01.estore";
    big->mName = bigName.c_str();
    big->mEventStoragePageSize = 4 << 20;
    mUser->Create(String(bigName.c_str()), ResourceOpenMode::Write);
    Handle<EventStorage> handle(ObjCacheMgr::Get()
                                    ->AddObject(mUser->GetAddress().CreateChild(Symbol(bigName.c_str())), big,
                                                GetMetaClassDescription<EventStorage>())
                                    .GetHandleObjectInfo());
    Set<Symbol> tags;
    tags.insert(Symbol("Bulk"));
    ASSERT_TRUE(EventLogStores::Create("bulk", handle, tags, tags));
    // About 200 bytes of JSON each: some 6 MB in all.
    for (int64_t i = 0; i < 30000; ++i)
    {
        EventLogger::BeginEvent(__FILE__, __LINE__);
        for (int64_t k = 0; k < 4; ++k)
            EventLogger::AddValue(Symbol("Bulk"), i * 4 + k, 10, eEventMerge_Collect);
        EventLogger::EndEvent();
    }
    ASSERT_TRUE(handle.Save());
    big->WaitForSave();
    EventLogStores::Remove("bulk");
    ResourceDirectory::RefreshAll();

    ASSERT_TRUE(Session().ProcessUploads(true));
    EXPECT_GT(Session().GetBytesThisPass(), SessionEventLog::kPassQuotaBytes);
    EXPECT_TRUE(Session().IsOverQuota());
    SendAndWait();
    std::set<std::string> givenUp = UserFiles(".epage", "session_" + std::to_string(mRun) + "01");
    givenUp.insert(bigName);
    EXPECT_EQ(DeleteList(), givenUp);
    // Sticky: a later small pass leaves it set.
    EXPECT_FALSE(Session().ProcessUploads(true));
    EXPECT_TRUE(Session().IsOverQuota());
}
