// The network resources against the loopback bulk-resource service: instance numbers and item
// keys, uploads alone and in batches with their callbacks and files, downloads and their
// consumers, failures reported once, and the files dropped at shutdown.

#include "HttpRequestTestSupport.h"

#include "meta/MetaClassDescription.h"
#include "network/NetworkResources.h"
#include "properties/PropertySet.h"
#include "resources/ObjCacheMgr.h"
#include "streams/DataStream.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace
{

// The parser finds members by searching for the item key: one no document text holds.
constexpr const char* kItemKey = "vhg-item-7f3a.";

// What the record and request callbacks reported (they run on the pool workers).
struct Reports
{
    static void Record(const NetworkResourceInfo* record, const String& error, void* userData)
    {
        auto* reports = static_cast<Reports*>(userData);
        std::lock_guard<std::mutex> lock(reports->mutex);
        reports->records.push_back(std::string(record->mName.c_str()) + "#" + std::to_string(record->miInstance) + "=" +
                                   error.c_str());
    }
    static void Request(const NetworkResourceSet& records, const String& error, void* userData)
    {
        auto* reports = static_cast<Reports*>(userData);
        std::lock_guard<std::mutex> lock(reports->mutex);
        std::vector<std::string> sorted;
        for (const Ptr<NetworkResourceInfo>& record : records)
            sorted.push_back(record->mName.c_str());
        std::sort(sorted.begin(), sorted.end());
        std::string names;
        for (const std::string& name : sorted)
            names += name + ";";
        reports->requests.push_back(names + "=" + error.c_str());
    }
    std::vector<std::string> Records()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> sorted = records;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    std::mutex mutex;
    std::vector<std::string> records;
    std::vector<std::string> requests;
};

class NetworkResourcesTest : public HttpRequestTest
{
protected:
    void SetUp() override
    {
        HttpRequestTest::SetUp();
        Prefs().SetKeyValue(Symbol("Varnholt API URL"), String(mServices.BaseUrl().c_str()));
        mServices.ServeBulkResource(kItemKey, mPolicy);
        NetworkResources::Initialize();
        ASSERT_NE(GetNetworkResources(), nullptr);
    }
    void TearDown() override
    {
        WaitForQueuedRequests();
        NetworkResources::Shutdown();
        HttpRequestTest::TearDown();
    }

    NetworkResources& Manager() { return *GetNetworkResources(); }

    bool UploadText(const std::string& name, const std::string& json, bool defer, Reports* reports = nullptr)
    {
        Ptr<DataStream> source = NewTextStream(json);
        const bool queued = Manager().UploadJSON(source, String(name.c_str()), defer,
                                                 reports != nullptr ? &Reports::Record : nullptr, reports);
        EXPECT_FALSE(source);
        return queued;
    }
    Ptr<DataStream> NewTextStream(const std::string& text)
    {
        const std::string fileName = "source" + std::to_string(mSources++) + ".json";
        std::ofstream(mTempFolder.mPath / fileName, std::ios::binary) << text;
        Ptr<ResourceConcreteLocation> temp = Manager().GetTempLocation();
        return temp->Open(Symbol(fileName.c_str()), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    }
    bool TempFileExists(const std::string& name) const { return std::filesystem::exists(mTempFolder.mPath / name); }
    std::string TempFile(const std::string& name) const
    {
        std::ifstream file(mTempFolder.mPath / name, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    // Keys of the members every POST carried (a batch's members come in no set order), sorted.
    std::vector<std::string> UploadedKeys() const
    {
        std::vector<std::string> keys;
        for (const auto& member : mServices.BulkUploads())
            keys.push_back(member.first);
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    std::string ItemKeyOf(const String& name, int32_t instance)
    {
        NetworkResourceInfo* record = Manager().FindRecord(name, instance, true);
        return record != nullptr ? Manager().GetItemKey(*record).c_str() : "<none>";
    }
    void Insert(const char* name)
    {
        Ptr<NetworkResourceInfo> record(Manager().NewRecord(String(name), true, nullptr, nullptr));
        ASSERT_TRUE(record);
        Manager().InsertRecord(record);
    }

    FakeWebServices mServices;
    FakeBulkResourcePolicy mPolicy;
    int mSources = 0;
};

TEST_F(NetworkResourcesTest, ItemKeysFollowTheRecordsOfOneName)
{
    Insert("doc");
    EXPECT_EQ(ItemKeyOf(String("doc"), 0), "doc");
    Insert("doc");
    EXPECT_EQ(ItemKeyOf(String("doc"), 0), "doc:0");
    EXPECT_EQ(ItemKeyOf(String("doc"), 1), "doc:1");
    Manager().RemoveRecord(Manager().FindRecord(String("doc"), 0, true), false);
    EXPECT_EQ(ItemKeyOf(String("doc"), 1), "doc:1");

    const struct
    {
        const char* key;
        const char* name;
        int32_t instance;
    } splits[] = {{"doc", "doc", 0},  {"doc:1", "doc", 1}, {"doc:12x", "doc", 12},
                  {"doc:", "doc", 0}, {"a:b:3", "a", 0},   {":7", "", 7}};
    for (const auto& split : splits)
    {
        String name;
        int32_t instance = -1;
        NetworkResources::SplitItemKey(String(split.key), name, instance);
        EXPECT_STREQ(name.c_str(), split.name) << split.key;
        EXPECT_EQ(instance, split.instance) << split.key;
    }
}

TEST_F(NetworkResourcesTest, FreedInstancesAreReusedMostRecentFirst)
{
    Insert("n");
    Insert("n");
    Insert("n");
    Manager().RemoveRecord(Manager().FindRecord(String("n"), 1, true), false);
    Manager().RemoveRecord(Manager().FindRecord(String("n"), 0, true), false);
    Insert("n");
    Insert("n");
    EXPECT_NE(Manager().FindRecord(String("n"), 0, true), nullptr);
    EXPECT_NE(Manager().FindRecord(String("n"), 1, true), nullptr);
    EXPECT_NE(Manager().FindRecord(String("n"), 2, true), nullptr);
    EXPECT_EQ(Manager().FindRecord(String("n"), 3, true), nullptr);
    // Incoming and outgoing records are numbered apart.
    EXPECT_FALSE(Manager().HasResource(String("n"), false));
}

// A colon would end the name read back from the record's key: such a record could never complete.
TEST_F(NetworkResourcesTest, ANameHoldingAColonMakesNoRecord)
{
    EXPECT_EQ(Manager().NewRecord(String("a:b"), true, nullptr, nullptr), nullptr);
    EXPECT_FALSE(UploadText("a:b", "{}", true));
    EXPECT_FALSE(Manager().HasResource(String("a:b"), true));
}

TEST_F(NetworkResourcesTest, TwoDeferredUploadsOfOneNameTravelTogetherEachWithItsOwnBytes)
{
    Reports reports;
    ASSERT_TRUE(UploadText("doc", "{\"v\":1}", true, &reports));
    ASSERT_TRUE(UploadText("doc", "{\"v\":2}", true, &reports));
    EXPECT_EQ(TempFile("OUT_doc"), "{\"v\":1}");
    EXPECT_EQ(TempFile("OUT_doc~1"), "{\"v\":2}");
    ASSERT_TRUE(Manager().UploadPendingObjects(&Reports::Request, &reports));
    WaitForQueuedRequests();

    EXPECT_EQ(mServices.Requests().size(), 1u);
    auto uploads = mServices.BulkUploads();
    std::sort(uploads.begin(), uploads.end());
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0], std::make_pair(std::string("doc:0"), std::string("{\"v\":1}")));
    EXPECT_EQ(uploads[1], std::make_pair(std::string("doc:1"), std::string("{\"v\":2}")));
    EXPECT_EQ(reports.Records(), (std::vector<std::string>{"doc#0=", "doc#1="}));
    EXPECT_EQ(reports.requests, (std::vector<std::string>{"doc;doc;="}));
    EXPECT_FALSE(Manager().HasResource(String("doc"), true));
    EXPECT_FALSE(TempFileExists("OUT_doc"));
    EXPECT_FALSE(TempFileExists("OUT_doc~1"));

    ASSERT_TRUE(UploadText("doc", "{\"v\":3}", false));
    WaitForQueuedRequests();
    EXPECT_EQ(mServices.BulkUploads().back().first, "doc");
}

TEST_F(NetworkResourcesTest, NothingUnsentSendsNothingAndLeavesTheLockFree)
{
    EXPECT_FALSE(Manager().UploadPendingObjects(nullptr, nullptr));
    ASSERT_TRUE(UploadText("one", "[1]", false));
    WaitForQueuedRequests();
    // The completion could take the lock and remove its record.
    EXPECT_FALSE(Manager().HasResource(String("one"), true));
    EXPECT_FALSE(Manager().UploadPendingObjects(nullptr, nullptr));
    EXPECT_EQ(mServices.Requests().size(), 1u);
}

TEST_F(NetworkResourcesTest, EmptyTextOrAnUnreadableFileIsNotSent)
{
    EXPECT_FALSE(UploadText("empty", "", true));
    EXPECT_FALSE(Manager().HasResource(String("empty"), true));

    Ptr<ResourceConcreteLocation> temp = Manager().GetTempLocation();
    ASSERT_TRUE(Manager().UploadObject(temp->GetAddress().CreateChildString(String("absent.json")), String("gone"),
                                       true, nullptr, nullptr));
    EXPECT_FALSE(Manager().UploadPendingObjects(nullptr, nullptr));
    EXPECT_TRUE(Manager().HasResource(String("gone"), true));
    EXPECT_TRUE(mServices.Requests().empty());
}

TEST_F(NetworkResourcesTest, ARecordSentAloneBesideAnOlderOneTravelsWithItsInstance)
{
    Reports reports;
    ASSERT_TRUE(UploadText("page", "1", true, &reports));
    ASSERT_TRUE(UploadText("page", "2", false, &reports));
    WaitForQueuedRequests();
    EXPECT_EQ(UploadedKeys(), (std::vector<std::string>{"page:1"}));
    EXPECT_EQ(reports.Records(), (std::vector<std::string>{"page#1="}));
    EXPECT_NE(Manager().FindRecord(String("page"), 0, true), nullptr);
    // The one that left took only its own file: the older record still goes with its bytes.
    ASSERT_TRUE(Manager().UploadPendingObjects(nullptr, nullptr));
    WaitForQueuedRequests();
    const auto uploads = mServices.BulkUploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1], std::make_pair(std::string("page"), std::string("1")));
}

TEST_F(NetworkResourcesTest, ACachedObjectTravelsAsAVersionedJsonDocument)
{
    MetaClassDescription* type = GetMetaClassDescription<int64_t>();
    void* object = type->New();
    *static_cast<int64_t*>(object) = 1;
    const ResourceAddress address(Symbol("network_resources_one.i64"), ResourceAddress::eScheme_VHCache);
    HandleBase handle = ObjCacheMgr::Get()->AddObject(address, object, type);
    ASSERT_NE(handle.GetHandleObjectInfo(), nullptr);
    ASSERT_TRUE(Manager().UploadCachedObject(handle, String("one"), false, nullptr, nullptr));
    WaitForQueuedRequests();
    const auto uploads = mServices.BulkUploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].first, "one");
    EXPECT_NE(uploads[0].second.find("\"AAAAAAAAAAE=\""), std::string::npos) << uploads[0].second;
    EXPECT_EQ(uploads[0].second.rfind("{\"Stream Data\":", 0), 0u) << uploads[0].second;
    ObjCacheMgr::Get()->UnloadHandle(handle);
}

TEST_F(NetworkResourcesTest, ResultsReachEveryRecordOnce)
{
    // The manifest's result per document; a transfer failure for all; no document list confirms all.
    struct Case
    {
        const char* label;
        std::function<std::string(const std::string&)> result;
        bool omitDocList;
        int status;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"manifest",
         [](const std::string& key) { return key == "b" ? "quota" : "success"; },
         false,
         200,
         {"a#0=", "b#0=quota"}},
        {"no doclist", [](const std::string&) { return "refused"; }, true, 200, {"a#0=", "b#0="}},
        {"status", [](const std::string&) { return "success"; }, false, 500, {}},
    };
    for (const Case& c : cases)
    {
        FakeBulkResourcePolicy policy;
        policy.result = c.result;
        policy.omitDocList = c.omitDocList;
        policy.status = c.status;
        mServices.ServeBulkResource(kItemKey, policy);
        Reports reports;
        ASSERT_TRUE(UploadText("a", "1", true, &reports));
        ASSERT_TRUE(UploadText("b", "2", true, &reports));
        ASSERT_TRUE(Manager().UploadPendingObjects(&Reports::Request, &reports));
        WaitForQueuedRequests();
        std::vector<std::string> seen = reports.Records();
        ASSERT_EQ(seen.size(), 2u) << c.label;
        if (c.status != 200)
        {
            // The same transport text for both, and the request callback gets it too.
            EXPECT_EQ(seen[0].substr(4), seen[1].substr(4)) << c.label;
            EXPECT_NE(seen[0].find("500"), std::string::npos) << seen[0];
            EXPECT_EQ(reports.requests.at(0), "a;b;=" + seen[0].substr(4)) << c.label;
        }
        else
            EXPECT_EQ(seen, c.expected) << c.label;
        EXPECT_FALSE(Manager().HasResource(String("a"), true)) << c.label;
        EXPECT_FALSE(TempFileExists("OUT_a")) << c.label;
        EXPECT_FALSE(TempFileExists("OUT_b")) << c.label;
    }
}

TEST_F(NetworkResourcesTest, DownloadsAskForTheNamedDocumentsInOrder)
{
    mServices.PutBulkDocument("a", "\"first\"");
    mServices.PutBulkDocument("b", "{\"x\":2}");
    mServices.PutBulkDocument("c", "3");
    Set<String> names;
    names.insert(String("b"));
    names.insert(String("a"));
    Reports reports;
    ASSERT_TRUE(Manager().DownloadDocuments(&names, &Reports::Request, &reports));
    WaitForQueuedRequests();
    ASSERT_EQ(mServices.Requests().size(), 1u);
    EXPECT_EQ(mServices.Requests()[0].Header("X-VHG-includeOnly"), "a,b");
    ASSERT_EQ(reports.requests.size(), 1u);
    EXPECT_TRUE(Manager().HasResource(String("a"), false));
    EXPECT_TRUE(Manager().HasResource(String("b"), false));
    EXPECT_FALSE(Manager().HasResource(String("c"), false));

    Set<String> none;
    ASSERT_TRUE(Manager().DownloadDocuments(&none, nullptr, nullptr));
    ASSERT_TRUE(Manager().DownloadDocuments(nullptr, nullptr, nullptr));
    WaitForQueuedRequests();
    const auto requests = mServices.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[1].HasHeader("X-VHG-includeOnly"));
    EXPECT_FALSE(requests[2].HasHeader("X-VHG-includeOnly"));
    // Downloading a present name replaced its record: one record, the newest content.
    EXPECT_NE(Manager().FindRecord(String("a"), 0, false), nullptr);
    EXPECT_EQ(Manager().FindRecord(String("a"), 1, false), nullptr);
    EXPECT_TRUE(Manager().HasResource(String("c"), false));
}

// A download whose transfer worked but whose answer's document was refused (by the parser, or by
// the manifest's result for it) is no success: the callback, and a script's, hear why.
TEST_F(NetworkResourcesTest, ADownloadReportsTheRefusedDocumentsOfItsAnswer)
{
    struct Case
    {
        const char* label;
        std::vector<FakeServiceDocument> documents;
        const char* error;
    };
    const Case cases[] = {
        {"accepted", {{"kept", "1", "success"}}, ""},
        {"a name the parser refuses", {{"kept", "1", "success"}, {"../escape", "2", "success"}}, "Parse Error"},
        {"a result other than success", {{"kept", "1", "success"}, {"denied", "2", "not allowed"}}, "not allowed"},
    };
    Run("done = {} function OnDownloaded(ok, err) done[#done + 1] = tostring(ok) .. ':' .. tostring(err) end");
    int scriptCalls = 0;
    for (const Case& c : cases)
    {
        const std::string body = FakeWebServices::MultiDocumentBody(kItemKey, c.documents);
        mServices.Server().Handle("/1/bulkresource/", [body](const FakeHttpRequest&) {
            FakeHttpResponse answer;
            answer.headers.push_back({"X-VHG-itemKey", kItemKey});
            answer.body = body;
            return answer;
        });
        Reports reports;
        ASSERT_TRUE(Manager().DownloadDocuments(nullptr, &Reports::Request, &reports));
        Run("DownloadDocumentsFromServer('OnDownloaded', {})");
        WaitForQueuedRequests();
        RunQueuedScriptCalls(GetLuaState());
        ++scriptCalls;
        ASSERT_EQ(reports.requests.size(), 1u) << c.label;
        const std::string error = c.error;
        EXPECT_EQ(reports.requests[0].substr(reports.requests[0].find('=') + 1), error) << c.label;
        EXPECT_EQ(Global(("done[" + std::to_string(scriptCalls) + "]").c_str()),
                  error.empty() ? std::string("true:nil") : "false:" + error)
            << c.label;
    }
}

TEST_F(NetworkResourcesTest, ConsumersTakeADownloadedDocument)
{
    mServices.PutBulkDocument("text", "\"line\"");
    mServices.PutBulkDocument("props", "{\"Key\":\"value\"}");
    ASSERT_TRUE(Manager().DownloadDocuments(nullptr, nullptr, nullptr));
    WaitForQueuedRequests();
    ResourceAddressString address;
    ASSERT_TRUE(Manager().GetDocumentAddress(address, String("text")));
    EXPECT_STREQ(address.GetResourceName().c_str(), "IN_text");

    // The document's own bytes end in a line end: it is taken away.
    std::ofstream(mTempFolder.mPath / "IN_text", std::ios::binary) << "line\r\n";
    String text;
    EXPECT_TRUE(Manager().RetrieveDocument(text, String("text"), true));
    EXPECT_STREQ(text.c_str(), "line");
    EXPECT_FALSE(TempFileExists("IN_text"));
    EXPECT_FALSE(Manager().RetrieveDocument(text, String("text"), true));

    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    auto* set = static_cast<PropertySet*>(type->New());
    Ptr<PropertySet> target(set);
    EXPECT_TRUE(Manager().SaveDocumentAsPropertySet(target, String("props"), false));
    EXPECT_FALSE(target);
    EXPECT_TRUE(set->ExistKey(Symbol("Key"), false));
    EXPECT_TRUE(Manager().HasResource(String("props"), false));
    type->Delete(set);
}

TEST_F(NetworkResourcesTest, ShutdownDropsUnsentUploadsAndUnconsumedDownloads)
{
    mServices.PutBulkDocument("kept", "1");
    ASSERT_TRUE(Manager().DownloadDocuments(nullptr, nullptr, nullptr));
    WaitForQueuedRequests();
    ASSERT_TRUE(UploadText("later", "2", true));
    ASSERT_TRUE(TempFileExists("IN_kept"));
    ASSERT_TRUE(TempFileExists("OUT_later"));
    NetworkResources::Shutdown();
    EXPECT_EQ(GetNetworkResources(), nullptr);
    EXPECT_FALSE(TempFileExists("IN_kept"));
    EXPECT_FALSE(TempFileExists("OUT_later"));
    NetworkResources::Initialize();
}

TEST_F(NetworkResourcesTest, ScriptFunctionsDownloadRetrieveAndUpload)
{
    mServices.PutBulkDocument("greeting", "\"hello\"");
    Run("done = {} function OnDownloaded(ok, err) done[#done + 1] = tostring(ok) .. ':' .. tostring(err) end");
    Run("DownloadDocumentsFromServer('OnDownloaded', {'greeting'})");
    WaitForQueuedRequests();
    RunQueuedScriptCalls(GetLuaState());
    EXPECT_EQ(Global("done[1]"), "true:nil");
    EXPECT_EQ(mServices.Requests().back().Header("X-VHG-includeOnly"), "greeting");
    EXPECT_EQ(Global("DownloadDocumentRetrieve('greeting')"), "\"hello\"");
    EXPECT_EQ(Global("DownloadDocumentRetrieve('greeting')"), "nil");

    // A script names the resource by its address; its type comes from the extension.
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    void* object = type->New();
    const ResourceAddress address(Symbol("network_resources_script.prop"), ResourceAddress::eScheme_VHCache);
    HandleBase handle = ObjCacheMgr::Get()->AddObject(address, object, type);
    EXPECT_EQ(Run("UploadCachedObjectToServer('vhcache:network_resources_script.prop', 'first', true)"), "nil");
    Run("UploadCachedObjectToServer('vhcache:network_resources_script.prop', 'second', true)");
    EXPECT_TRUE(Manager().HasResource(String("first"), true));
    Run("UploadPendingObjectsToServer()");
    WaitForQueuedRequests();
    EXPECT_EQ(UploadedKeys(), (std::vector<std::string>{"first", "second"}));
    ObjCacheMgr::Get()->UnloadHandle(handle);
}

} // namespace

namespace
{

TEST_F(NetworkResourcesTest, ScriptsKeepADownloadedDocumentAsAPropertySet)
{
    mServices.PutBulkDocument("settings", "{\"Volume\":7}");
    ASSERT_TRUE(Manager().DownloadDocuments(nullptr, nullptr, nullptr));
    WaitForQueuedRequests();
    EXPECT_EQ(Global("SaveDownloadedDocumentAsPropertySet('settings', '')"), "false");
    EXPECT_EQ(Global("SaveDownloadedDocumentAsPropertySet('absent', 'vhcache:net_saved.prop')"), "false");
    EXPECT_EQ(Global("SaveDownloadedDocumentAsPropertySet('settings', 'vhcache:net_saved.prop')"), "true");
    EXPECT_FALSE(Manager().HasResource(String("settings"), false));
    EXPECT_FALSE(TempFileExists("IN_settings"));
    HandleBase saved =
        ObjCacheMgr::Get()->Find(ResourceAddress(Symbol("net_saved.prop"), ResourceAddress::eScheme_VHCache));
    ASSERT_NE(saved.GetHandleObjectInfo(), nullptr);
    auto* set = static_cast<PropertySet*>(saved.GetHandleObjectInfo()->GetObject());
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->ExistKey(Symbol("Volume"), false));
    ObjCacheMgr::Get()->UnloadHandle(saved);
}

} // namespace
