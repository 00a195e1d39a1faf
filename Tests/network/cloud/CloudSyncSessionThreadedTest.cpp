// Cloud sync sessions (threaded: the HTTP pool) against the fake cloud-sync service: the first Sync
// of a location and its Commit, a second machine getting the file back, a busy Commit sent again a
// second later by the injected clock (and given up after six sends), lockout, an HTTP status, a
// missing document, a download whose digest is wrong, a conflict paused until resolved, and the
// credential uploads for a token.

#include "../ServiceTestSupport.h"

#include "CloudTestSupport.h"
#include "core/diag/EngineClock.h"
#include "core/diag/EventLog.h"
#include "core/diag/EventLogger.h"
#include "core/diag/EventLoggerEvent.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "core/thread/ThreadContext.h"
#include "core/thread/ThreadPool.h"
#include "network/CredentialStore.h"
#include "network/NetworkDocumentCache.h"
#include "network/cloud/CloudSyncRecords.h"
#include "network/cloud/NetworkCloudSync.h"
#include "network/cloud/NetworkCloudSyncFileManager.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "support/TestFolderLocation.h"
#include "support/network/FakeWebServices.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The status of every cloud sync event, in the order they were delivered.
class CloudStatusRecorder : public EventLog
{
public:
    int32_t OnEvent(EventLoggerEvent* event) override
    {
        const uint64_t statusKey = Symbol("cloud sync status").GetCRC();
        for (const EventKeyGroup* group = event->mpFirstGroup; group != nullptr; group = group->mpNext)
            if (group->mKey.GetCRC() == statusKey && group->mpFirstValue != nullptr)
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mStatuses.push_back({group->mpFirstValue->mSymbol, group->mpFirstValue->mLevel});
            }
        return 1;
    }
    std::vector<std::string> Statuses(const std::vector<std::string>& words) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<std::string> out;
        for (const auto& [crc, level] : mStatuses)
            for (const std::string& word : words)
                if (Symbol(word.c_str()).GetCRC() == crc)
                    out.push_back(word + "@" + std::to_string(level));
        return out;
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::pair<uint64_t, int32_t>> mStatuses;
};

const std::vector<std::string> kStatusWords = {"started", "retrying", "success", "failure", "failure (lockout)"};

// The test drives the engine clock: one tick a microsecond.
uint64_t gSessionClockNow = 1;
uint64_t SessionTestClock()
{
    return gSessionClockNow;
}
constexpr uint64_t kTicksPerSecond = 1000000;

struct Outcome
{
    int count = 0;
    bool sessionFlag = false;
    bool lockout = false;
    bool localChanged = false;
    bool conflict = false;
    bool failed = false;
    std::string detail;
};

class CloudSyncSessionThreadedTest : public ServiceTest
{
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        GetThreadContext();
        mbOwnsLogger = !EventLogger::IsInitialized();
        if (mbOwnsLogger)
            EventLogger::Initialize();
        mEvents = std::make_unique<CloudStatusRecorder>();
        SetEngineClockSource(&SessionTestClock, kTicksPerSecond);
        gSessionClockNow = 1;
        MTQueuedActionQueue::Initialize();
        Prefs().SetKeyValue(Symbol("Varnholt API URL"), String(mServices.BaseUrl().c_str()));
        mServices.ServeCloudSync();
        SetServiceToken(String("account-1"));
        CreateHttpThreadPool();
    }
    void TearDown() override
    {
        Pump([] { return false; }, 50);
        NetworkCloudSync::Shutdown();
        NetworkCloudSyncFileManager::Destroy();
        DestroyHttpThreadPool();
        MTQueuedActionQueue::Shutdown();
        MTQueuedActionQueue::Initialize();
        SetEngineClockSource(nullptr, 0);
        mEvents.reset();
        if (mbOwnsLogger)
            EventLogger::Shutdown();
        ServiceTest::TearDown();
    }

    void Start()
    {
        ResourceDirectory::RefreshAll();
        NetworkCloudSync::Create();
        ASSERT_TRUE(HasNetworkCloudSync());
        Manager().InitializeAt(String((mUserFolder.mPath.string() + "/").c_str()));
    }
    NetworkCloudSync& Manager() { return *GetNetworkCloudSync(); }

    static void Complete(CloudLocation*, bool sessionFlag, bool lockout, bool, bool localChanged, bool conflict,
                         bool failed, const String& detail, void* userData)
    {
        Outcome& outcome = static_cast<CloudSyncSessionThreadedTest*>(userData)->mOutcome;
        ++outcome.count;
        outcome.sessionFlag = sessionFlag;
        outcome.lockout = lockout;
        outcome.localChanged = localChanged;
        outcome.conflict = conflict;
        outcome.failed = failed;
        outcome.detail = detail.c_str();
    }

    // Frames of the main thread: queued actions, the manager's update and the transfer queue's,
    // until the condition holds or the frames run out (each frame lets the workers run).
    template <typename Condition>
    bool Pump(Condition done, int frames = 20000)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            MTQueuedActionQueue::RunPrimary(64);
            if (HasNetworkCloudSync())
                Manager().Update();
            if (NetworkCloudSyncFileManager* queue = GetNetworkCloudSyncFileManager())
                queue->Update();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
    bool PumpUntilReported()
    {
        return Pump([this] { return mOutcome.count > 0; });
    }
    size_t CloudRequestCount() const { return mServices.CloudSyncRequests().size(); }

    // The user-data location "L" over the save file, its session started.
    bool Sync(bool startSession)
    {
        Set<String> patterns;
        patterns.insert(String("*.dat"));
        EXPECT_TRUE(Manager().PrepareLocation(String("L"), eCloudLocationKind_UserDataSync, patterns));
        return Manager().StartSync(String("L"), startSession, &Complete, this, nullptr, nullptr);
    }

    std::filesystem::path User() const { return mUserFolder.mPath; }
    static Ptr<ResourceDirectory> Folder(const std::filesystem::path& path)
    {
        return ResourceDirectory::Create(String((path.string() + "/").c_str()), true);
    }

    FakeWebServices mServices;
    std::unique_ptr<CloudStatusRecorder> mEvents;
    bool mbOwnsLogger = false;
    Outcome mOutcome;
    TempFolder mUserFolder{"cloud_session_user"};
    bool mbNetMade = std::filesystem::create_directories(mUserFolder.mPath / "Net");
    ResourceConcreteLocation_Directory mUser{Symbol(kCloudUserLocationName), Folder(mUserFolder.mPath)};
    ResourceConcreteLocation_Directory mSpace{Symbol(NetworkCloudSyncFileManager::kCloudUserSpaceLocationName),
                                              Folder(mUserFolder.mPath / "Net")};
    TempFolder mTempFolder{"cloud_session_temp"};
    TestFolderLocation mTemp{mTempFolder.mPath, NetworkDocumentCache::kTempLocationName};
};

TEST_F(CloudSyncSessionThreadedTest, FirstSyncUploadsTheFileAndCommits)
{
    WriteCloudTestFile(User() / "save.dat", "hello world\n");
    Start();
    ASSERT_TRUE(Sync(true));
    ASSERT_TRUE(PumpUntilReported());

    const std::vector<FakeCloudSyncRequest> requests = mServices.CloudSyncRequests();
    ASSERT_EQ(requests.size(), 2u);
    // The file time is the file system's; every other member is fixed, in order, without white space.
    const std::string sync =
        std::regex_replace(requests[0].envelope, std::regex("\"filetime\":[0-9]+"), "\"filetime\":T");
    EXPECT_EQ(sync, std::string("{\"action\":\"Sync\",\"start_sync_session\":true,\"disable_sync_lock\":false,"
                                "\"disable_transactions\":false,\"requestid\":1,\"request\":{\"type\":"
                                "\"userdatasync\",\"location\":\"L\",\"status\":\"success\",\"numfiles\":1,"
                                "\"conflicts\":0,\"errors\":0,\"files\":[{\"action\":\"noaction\",\"filename\":"
                                "\"save.dat\",\"hash\":\"") +
                        kCloudHelloHash +
                        "\",\"size\":12,\"filetime\":T,\"prevfiletime\":0,\"prevhash\":\"\","
                        "\"serverhash\":\"unknown\",\"state\":\"new\"}]}}");
    EXPECT_EQ(requests[1].action, "Commit");
    EXPECT_EQ(requests[1].requestId, 2);
    EXPECT_NE(requests[1].envelope.find("\"start_sync_session\":false"), std::string::npos);

    EXPECT_EQ(mOutcome.count, 1);
    EXPECT_FALSE(mOutcome.failed);
    EXPECT_FALSE(mOutcome.conflict);
    EXPECT_TRUE(mOutcome.sessionFlag);
    EXPECT_EQ(mOutcome.detail, "");
    EXPECT_EQ(mServices.CloudSyncFiles("L"), (std::map<std::string, std::string>{{"save.dat", "hello world\n"}}));
    EXPECT_TRUE(std::filesystem::exists(User() / "L.mft"));
    EXPECT_EQ(mEvents->Statuses(kStatusWords), (std::vector<std::string>{"started@10", "success@10"}));
    const CloudLocation* location = Manager().FindLocation(String("L"));
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->mRequestKind, eCloudRequestKind_None);
    EXPECT_EQ(location->mFiles.find(String("save.dat"))->second.mPrevHash, kCloudHelloHash);

    // Nothing changed since: the answer names only noaction, and the Commit follows at once.
    mOutcome = Outcome();
    ASSERT_TRUE(Sync(false));
    ASSERT_TRUE(PumpUntilReported());
    EXPECT_FALSE(mOutcome.failed) << mOutcome.detail;
    EXPECT_FALSE(mOutcome.localChanged);
    const std::vector<FakeCloudSyncRequest> again = mServices.CloudSyncRequests();
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[2].action + " " + std::to_string(again[2].requestId), "Sync 3");
    EXPECT_EQ(again[3].action + " " + std::to_string(again[3].requestId), "Commit 4");
    size_t transfers = 0;
    for (const FakeHttpRequest& request : mServices.Requests())
        transfers += request.target.rfind("/cloudfile/", 0) == 0 ? 1 : 0;
    EXPECT_EQ(transfers, 1u) << "only the first session's upload";
}

TEST_F(CloudSyncSessionThreadedTest, AnEmptyFolderGetsTheFileBackByteForByte)
{
    mServices.PutCloudSyncFile("L", "save.dat", "hello world\n", kCloudHelloHash);
    Start();
    ASSERT_TRUE(Sync(false));
    ASSERT_TRUE(PumpUntilReported());
    EXPECT_FALSE(mOutcome.failed) << mOutcome.detail;
    EXPECT_TRUE(mOutcome.localChanged);
    EXPECT_EQ(ReadCloudTestFile(User() / "save.dat"), "hello world\n");
    // The staged copy went once it moved into place.
    EXPECT_FALSE(std::filesystem::exists(User() / "Net" / (std::string(kCloudHelloHash) + "_save.dat")));
    EXPECT_TRUE(std::filesystem::exists(User() / "L.mft"));
}

TEST_F(CloudSyncSessionThreadedTest, ABusyCommitIsSentAgainEverySecondWithTheSameText)
{
    WriteCloudTestFile(User() / "save.dat", "hello world\n");
    FakeCloudSyncFault busy;
    busy.kind = FakeCloudSyncFault::Code;
    busy.value = 1823;
    busy.result = "busy";
    mServices.ScriptCloudSyncFaults("L", "Commit", {busy, busy, busy, busy});
    Start();
    ASSERT_TRUE(Sync(true));

    for (size_t busyAnswers = 1; busyAnswers <= 4; ++busyAnswers)
    {
        ASSERT_TRUE(Pump([&] { return mEvents->Statuses({"retrying"}).size() == busyAnswers; })) << busyAnswers;
        // Until the clock has moved a whole second from the busy answer, nothing is sent again.
        const size_t before = CloudRequestCount();
        gSessionClockNow += kTicksPerSecond - 1;
        EXPECT_FALSE(Pump([&] { return CloudRequestCount() > before; }, 200)) << busyAnswers;
        gSessionClockNow += 1;
        ASSERT_TRUE(Pump([&] { return CloudRequestCount() == before + 1; })) << busyAnswers;
    }
    ASSERT_TRUE(PumpUntilReported());

    const std::vector<FakeCloudSyncRequest> requests = mServices.CloudSyncRequests();
    ASSERT_EQ(requests.size(), 6u);
    for (size_t i = 2; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].envelope, requests[1].envelope) << i;
    EXPECT_EQ(requests[5].requestId, 2);
    EXPECT_FALSE(mOutcome.failed) << mOutcome.detail;
    EXPECT_EQ(mEvents->Statuses(kStatusWords), (std::vector<std::string>{"started@10", "retrying@20", "retrying@20",
                                                                         "retrying@20", "retrying@20", "success@10"}));
}

TEST_F(CloudSyncSessionThreadedTest, SessionFailures)
{
    struct Case
    {
        const char* label;
        const char* action;
        FakeCloudSyncFault fault;
        int faults;
        size_t requests;
        std::string detail;
        bool lockout;
        std::vector<std::string> statuses;
    };
    const FakeCloudSyncFault busy{FakeCloudSyncFault::Code, 1824, "busy"};
    const std::vector<Case> cases = {
        {"a Commit busy six times",
         "Commit",
         busy,
         6,
         7,
         "busy",
         false,
         {"started@10", "retrying@20", "retrying@20", "retrying@20", "retrying@20", "retrying@20", "failure@20"}},
        {"a busy Sync", "Sync", busy, 1, 1, "busy", false, {"started@10", "failure@30"}},
        {"lockout 1830",
         "Sync",
         FakeCloudSyncFault{FakeCloudSyncFault::Code, 1830, "locked"},
         1,
         1,
         "locked",
         true,
         {"started@10", "failure (lockout)@20"}},
        {"lockout 1832 on the Commit",
         "Commit",
         FakeCloudSyncFault{FakeCloudSyncFault::Code, 1832, "locked"},
         1,
         2,
         "locked",
         true,
         {"started@10", "failure (lockout)@20"}},
        {"status 500",
         "Sync",
         FakeCloudSyncFault{FakeCloudSyncFault::Status, 500, ""},
         1,
         1,
         "HTTP status 500",
         false,
         {"started@10", "failure@20"}},
        {"no document",
         "Sync",
         FakeCloudSyncFault{FakeCloudSyncFault::MissingDocument, 0, ""},
         1,
         1,
         "NoDocument",
         false,
         {"started@10", "failure@20"}},
    };
    WriteCloudTestFile(User() / "save.dat", "hello world\n");
    Start();
    for (const Case& c : cases)
    {
        mServices.ScriptCloudSyncFaults("L", c.action, std::vector<FakeCloudSyncFault>(c.faults, c.fault));
        mOutcome = Outcome();
        const size_t before = CloudRequestCount();
        CloudStatusRecorder events;
        ASSERT_TRUE(Sync(false)) << c.label;
        ASSERT_TRUE(Pump([&] {
            gSessionClockNow += kTicksPerSecond;
            return mOutcome.count > 0;
        })) << c.label;
        EXPECT_EQ(CloudRequestCount() - before, c.requests) << c.label;
        EXPECT_EQ(mOutcome.count, 1) << c.label;
        EXPECT_TRUE(mOutcome.failed) << c.label;
        EXPECT_EQ(mOutcome.lockout, c.lockout) << c.label;
        EXPECT_EQ(mOutcome.detail, c.detail) << c.label;
        EXPECT_EQ(events.Statuses(kStatusWords), c.statuses) << c.label;
        // Nothing more is sent once the failure is reported.
        EXPECT_FALSE(Pump([&] { return CloudRequestCount() - before > c.requests; }, 100)) << c.label;
    }
}

TEST_F(CloudSyncSessionThreadedTest, ADownloadWhoseDigestIsWrongTwiceFailsTheSession)
{
    // The service names another file's digest: both fetches give a copy that does not match.
    mServices.PutCloudSyncFile("L", "save.dat", "hello world\n", kCloudOtherHash);
    Start();
    ASSERT_TRUE(Sync(false));
    ASSERT_TRUE(PumpUntilReported());
    EXPECT_TRUE(mOutcome.failed);
    EXPECT_EQ(mOutcome.detail, NetworkCloudSyncFileManager::kDownloadError);
    EXPECT_EQ(mServices.CloudFileFetches(FakeWebServices::CloudFilePath("L", "save.dat")), 2u);
    EXPECT_FALSE(std::filesystem::exists(User() / "save.dat"));
    EXPECT_EQ(mServices.CloudSyncRequests().size(), 1u); // no Commit
}

TEST_F(CloudSyncSessionThreadedTest, AConflictPausesTheSessionUntilTheCallerKeepsTheLocalFile)
{
    WriteCloudTestFile(User() / "save.dat", "hello world\n");
    Start();
    ASSERT_TRUE(Sync(false));
    ASSERT_TRUE(PumpUntilReported());
    ASSERT_FALSE(mOutcome.failed) << mOutcome.detail;

    // Both sides change the file.
    WriteCloudTestFile(User() / "save.dat", "second file!");
    mServices.PutCloudSyncFile("L", "save.dat", "theirs", "0123456789abcdef0123456789abcdef");
    ResourceDirectory::RefreshAll();
    mOutcome = Outcome();
    ASSERT_TRUE(Sync(false));
    ASSERT_TRUE(PumpUntilReported());
    EXPECT_TRUE(mOutcome.conflict);
    EXPECT_FALSE(mOutcome.failed);
    const CloudLocation* location = Manager().FindLocation(String("L"));
    ASSERT_NE(location, nullptr);
    EXPECT_NE(location->mPausedAt, 0u);
    const size_t requests = CloudRequestCount();
    EXPECT_FALSE(Pump([&] { return CloudRequestCount() > requests; }, 100)) << "paused until resolved";

    mOutcome = Outcome();
    ASSERT_TRUE(Manager().ResolveLocationConflict(String("L"), true, &Complete, this));
    ASSERT_TRUE(PumpUntilReported());
    EXPECT_FALSE(mOutcome.failed) << mOutcome.detail;
    EXPECT_FALSE(mOutcome.conflict);
    EXPECT_EQ(location->mPausedAt, 0u);
    EXPECT_EQ(mServices.CloudSyncRequests().back().action, "Commit");
    EXPECT_EQ(mServices.CloudSyncFiles("L"), (std::map<std::string, std::string>{{"save.dat", "second file!"}}));
    EXPECT_EQ(ReadCloudTestFile(User() / "save.dat"), "second file!");
    // Nothing is left to resolve.
    EXPECT_FALSE(Manager().ResolveLocationConflict(String("L"), true, &Complete, this));
}

TEST_F(CloudSyncSessionThreadedTest, AnUnknownLocationStartsNothing)
{
    Start();
    EXPECT_FALSE(Manager().StartSync(String("nowhere"), true, &Complete, this, nullptr, nullptr));
    EXPECT_FALSE(Pump([&] { return CloudRequestCount() > 0 || mOutcome.count > 0; }, 50));
}

} // namespace

namespace
{

class CloudSyncCredentialThreadedTest : public CloudSyncSessionThreadedTest
{
protected:
    void SetUp() override
    {
        CloudSyncSessionThreadedTest::SetUp();
        ClearServiceHeaderCache();
        CredentialStore::Create();
        ASSERT_NE(GetCredentialStore(), nullptr);
    }
    void TearDown() override
    {
        Pump([] { return false; }, 20);
        Http::Shutdown();
        CredentialStore::Destroy();
        CloudSyncSessionThreadedTest::TearDown();
    }
    size_t AuthRequests() const
    {
        size_t count = 0;
        for (const FakeHttpRequest& request : mServices.Requests())
            count += request.target == "/1/auth/" ? 1 : 0;
        return count;
    }

    TempFolder mCredentialFolder{"cloud_session_credentials"};
    TestFolderLocation mCredentialUser{mCredentialFolder.mPath, CredentialStore::kLocationName};
};

TEST_F(CloudSyncCredentialThreadedTest, TheCredentialsAreUploadedForAToken)
{
    mServices.AnswerAuth("auth.", "account-9", "url-9", "");
    WriteCloudTestFile(User() / "save.dat", "hello world\n");
    Start();
    ASSERT_TRUE(Sync(true));
    ASSERT_TRUE(PumpUntilReported());
    EXPECT_FALSE(mOutcome.failed) << mOutcome.detail;
    EXPECT_EQ(AuthRequests(), 1u);
    EXPECT_EQ(mServices.CloudSyncRequests().size(), 2u);
    for (const FakeHttpRequest& request : mServices.Requests())
    {
        if (request.target == "/1/cloudsync/")
        {
            EXPECT_EQ(request.Header("X-VHG-token"), "account-9");
        }
    }
}

TEST_F(CloudSyncCredentialThreadedTest, AnUploadThatLeavesNoTokenIsRetriedOnceThenTheSessionFails)
{
    // The token document names no account: the upload succeeds and leaves no token.
    mServices.AnswerAuth("auth.", "", "", "");
    WriteCloudTestFile(User() / "save.dat", "hello world\n");
    Start();
    ASSERT_TRUE(Sync(true));
    ASSERT_TRUE(PumpUntilReported());
    EXPECT_TRUE(mOutcome.failed);
    EXPECT_EQ(mOutcome.detail, NetworkCloudSync::kNoServiceToken);
    EXPECT_EQ(AuthRequests(), 2u);
    EXPECT_TRUE(mServices.CloudSyncRequests().empty());
    EXPECT_FALSE(Pump([&] { return AuthRequests() > 2; }, 100));
    EXPECT_EQ(mEvents->Statuses(kStatusWords), (std::vector<std::string>{"started@10", "failure@20"}));
}

TEST_F(CloudSyncCredentialThreadedTest, AFailedUploadFailsTheSessionWithItsErrorText)
{
    FakeHttpResponse refused;
    refused.status = 503;
    refused.body = "down";
    mServices.Server().Route("/1/auth/", refused);
    WriteCloudTestFile(User() / "save.dat", "hello world\n");
    Start();
    ASSERT_TRUE(Sync(true));
    ASSERT_TRUE(PumpUntilReported());
    EXPECT_TRUE(mOutcome.failed);
    EXPECT_NE(mOutcome.detail.find("503"), std::string::npos) << mOutcome.detail;
    EXPECT_EQ(AuthRequests(), 1u);
    EXPECT_TRUE(mServices.CloudSyncRequests().empty());
}

} // namespace
