// The network API's script functions: the credential list's keys, tables with number keys, the
// credential callback's rules, and a cloud sync session's completion as the script hears it (the
// arguments in their order), for a failed session and a successful one.

#include "../HttpRequestTestSupport.h"

#include "CloudTestSupport.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "core/thread/FrameTimer.h"
#include "network/CredentialStore.h"
#include "network/NetworkResources.h"
#include "network/cloud/NetworkCloudSync.h"
#include "network/cloud/NetworkCloudSyncFileManager.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "support/TestFolderLocation.h"

#include <filesystem>
#include <string>
#include <thread>

namespace
{

class NetworkAPIScriptFunctionsThreadedTest : public HttpRequestTest
{
protected:
    void SetUp() override
    {
        HttpRequestTest::SetUp();
        MTQueuedActionQueue::Initialize();
        CredentialStore::Create();
        ASSERT_NE(GetCredentialStore(), nullptr);
        Prefs().SetKeyValue(Symbol("Varnholt API URL"), String(mServices.BaseUrl().c_str()));
        mServices.ServeCloudSync();
        SetServiceToken(String("account-1"));
    }
    void TearDown() override
    {
        Frames([] { return false; }, 20);
        NetworkCloudSync::Shutdown();
        NetworkCloudSyncFileManager::Destroy();
        Http::Shutdown();
        CredentialStore::Destroy();
        MTQueuedActionQueue::Shutdown();
        MTQueuedActionQueue::Initialize();
        HttpRequestTest::TearDown();
    }

    void StartCloudSync()
    {
        ResourceDirectory::RefreshAll();
        NetworkCloudSync::Create();
        ASSERT_TRUE(HasNetworkCloudSync());
        GetNetworkCloudSync()->InitializeAt(String((mUserFolder.mPath.string() + "/").c_str()));
    }

    // Main-thread frames: queued actions, cloud sync's updates, then the queued script calls.
    template <typename Condition>
    bool Frames(Condition done, int frames = 20000)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            MTQueuedActionQueue::RunPrimary(64);
            if (NetworkCloudSync* manager = GetNetworkCloudSync())
                manager->Update();
            if (NetworkCloudSyncFileManager* queue = GetNetworkCloudSyncFileManager())
                queue->Update();
            RunQueuedScriptCalls(GetLuaState());
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    static Ptr<ResourceDirectory> Folder(const std::filesystem::path& path)
    {
        return ResourceDirectory::Create(String((path.string() + "/").c_str()), true);
    }

    FakeWebServices mServices;
    TempFolder mUserFolder{"network_api_user"};
    bool mbNetMade = std::filesystem::create_directories(mUserFolder.mPath / "Net");
    ResourceConcreteLocation_Directory mCloudUser{Symbol(kCloudUserLocationName), Folder(mUserFolder.mPath)};
    ResourceConcreteLocation_Directory mSpace{Symbol(NetworkCloudSyncFileManager::kCloudUserSpaceLocationName),
                                              Folder(mUserFolder.mPath / "Net")};
    TestFolderLocation mUser{mUserFolder.mPath / "credentials", CredentialStore::kLocationName};
    bool mbCredentialsMade = std::filesystem::create_directories(mUserFolder.mPath / "credentials");
};

// The completion a script names, keeping its arguments as one text.
constexpr const char* kKeepCompletion =
    "done = nil function onSync(...) local n = select('#', ...) local parts = {} "
    "for i = 1, n do parts[i] = tostring((select(i, ...))) end done = n .. ':' .. table.concat(parts, ',') end";

TEST_F(NetworkAPIScriptFunctionsThreadedTest, TheCredentialListStartsAtKeyTwo)
{
    Run("NetworkAPIAddCredential('b', {user = 'B'}) NetworkAPIAddCredential('a', {user = 'A'})");
    EXPECT_EQ(Run("local t = NetworkAPIGetCredentialList() "
                  "return tostring(t[1]) .. '|' .. tostring(t[2]) .. '|' .. tostring(t[3]) .. '|' .. #t"),
              "nil|a|b|0");
    EXPECT_EQ(Run("return NetworkAPIGetCredential('a').user"), "A");
    EXPECT_EQ(Run("return tostring(NetworkAPIGetCredential('missing'))"), "nil");
}

TEST_F(NetworkAPIScriptFunctionsThreadedTest, TablesWithNumberKeysAreReadWhole)
{
    // A number key converted in place would end the walk with an error; each key is copied first.
    Run("NetworkAPIAddCredential('svc', {[1] = 'one', [2] = 'two', name = 'n'})");
    EXPECT_EQ(Run("local t = NetworkAPIGetCredential('svc') return t['1'] .. t['2'] .. t.name"), "onetwon");
    Run("NetworkAPIUpdateCredential('svc', {[7] = 'seven', name = 'm'})");
    EXPECT_EQ(Run("local t = NetworkAPIGetCredential('svc') return t['1'] .. t['7'] .. t.name"), "onesevenm");
}

TEST_F(NetworkAPIScriptFunctionsThreadedTest, ACallbackWithoutUploadIsNeverCalled)
{
    Run("called = false function onCredentials() called = true end "
        "NetworkAPIAddCredential('svc', {user = 'u'}, {}, false, 'onCredentials')");
    Frames([] { return false; }, 20);
    EXPECT_EQ(Global("called"), "false");
}

TEST_F(NetworkAPIScriptFunctionsThreadedTest, ScriptsHearTheSessionInTheirArgumentOrder)
{
    WriteCloudTestFile(mUserFolder.mPath / "save.dat", "hello world\n");
    StartCloudSync();
    Run(kKeepCompletion);
    struct Case
    {
        const char* label;
        std::vector<FakeCloudSyncFault> faults;
        const char* startFlag;
        const char* heard;
    };
    const std::vector<Case> cases = {
        {"status 500",
         {FakeCloudSyncFault{FakeCloudSyncFault::Status, 500, ""}},
         "true",
         "7:false,HTTP status 500,true,false,true,false,false"},
        {"lockout",
         {FakeCloudSyncFault{FakeCloudSyncFault::Code, 1830, "locked"}},
         "false",
         "7:false,locked,true,false,false,true,false"},
        {"success", {}, "false", "7:false,,false,false,false,false,false"},
    };
    for (const Case& c : cases)
    {
        mServices.ScriptCloudSyncFaults("L", "Sync", c.faults);
        Run("done = nil");
        EXPECT_EQ(
            Run(std::string("return NetworkAPICloudSyncUserData('L', {'*.dat'}, 'onSync', true, ") + c.startFlag + ")"),
            "true")
            << c.label;
        ASSERT_TRUE(Frames([this] { return Global("done") != "nil"; })) << c.label;
        EXPECT_EQ(Global("done"), c.heard) << c.label;
    }
    EXPECT_EQ(mServices.CloudSyncFiles("L"), (std::map<std::string, std::string>{{"save.dat", "hello world\n"}}));
}

TEST_F(NetworkAPIScriptFunctionsThreadedTest, CloudFunctionsWithoutTheManager)
{
    EXPECT_EQ(Run("return NetworkAPICloudSyncUserData('L', {}, 'onSync')"), "false");
    EXPECT_EQ(Run("return NetworkAPICloudSyncContent('L', true, 'onSync', 'onProgress')"), "false");
    EXPECT_EQ(Run("return NetworkAPICloudSyncResolveLocationConflict('L', true, 'onSync')"), "false");
    EXPECT_EQ(Run("return tostring(NetworkAPICloudGetPatchPath())"), "nil");
    EXPECT_EQ(Run("return NetworkAPICloudCheckLocalSize('L')"), "0");
}

TEST_F(NetworkAPIScriptFunctionsThreadedTest, AContentSyncThatDoesNotStartEndsItsProgressThread)
{
    StartCloudSync();
    const int before = CountRunningThreads();
    // A name the services refuse is never sent.
    EXPECT_EQ(Run("progressCalls = 0 function onProgress() progressCalls = progressCalls + 1 end "
                  "return NetworkAPICloudSyncContent('no/name', false, 'onSync', 'onProgress')"),
              "false");
    FrameTimer::Wait();
    UpdateScriptThreads(GetLuaState());
    EXPECT_EQ(CountRunningThreads(), before);
    EXPECT_EQ(Global("progressCalls"), "0");
}

TEST_F(NetworkAPIScriptFunctionsThreadedTest, AContentSyncDownloadsWithItsProgressThread)
{
    mServices.PutCloudSyncFile("dlc", "pack.bin", "hello world\n", kCloudHelloHash);
    StartCloudSync();
    Run(kKeepCompletion);
    // A cancel before the session does not reach it: each session clears the flag at its start.
    Run("NetworkAPICloudCancelAll()");
    const int before = CountRunningThreads();
    EXPECT_EQ(Run("progress = {} function onProgress(ratio, done, total) "
                  "progress[#progress + 1] = ratio .. ',' .. done .. ',' .. total end "
                  "return NetworkAPICloudSyncContent('dlc', false, 'onSync', 'onProgress')"),
              "true");
    EXPECT_EQ(CountRunningThreads(), before + 1);
    ASSERT_TRUE(Frames([this] {
        FrameTimer::Wait();
        UpdateScriptThreads(GetLuaState());
        return Global("done") != "nil";
    }));
    // (local changed, text, failed, conflict, start flag, lockout, fourth flag)
    EXPECT_EQ(Global("done"), "7:true,,false,false,false,false,false");
    EXPECT_EQ(ReadCloudTestFile(mUserFolder.mPath / "Net" / "pack.bin"), "hello world\n");
    // The finished session ends the progress thread on its next frame; every call it made had a total.
    FrameTimer::Wait();
    UpdateScriptThreads(GetLuaState());
    EXPECT_EQ(CountRunningThreads(), before);
    EXPECT_EQ(Run("for _, p in ipairs(progress) do if not p:find(',12$') then return p end end return 'ok'"), "ok");
}

TEST_F(NetworkAPIScriptFunctionsThreadedTest, SizePatchPathAndErase)
{
    WriteCloudTestFile(mUserFolder.mPath / "save.dat", "hello world\n");
    StartCloudSync();
    Run(kKeepCompletion);
    ASSERT_EQ(Run("return NetworkAPICloudSyncUserData('L', {'*.dat'}, 'onSync', true)"), "true");
    ASSERT_TRUE(Frames([this] { return Global("done") != "nil"; }));
    EXPECT_EQ(Run("return NetworkAPICloudCheckLocalSize('L')"), "12");
    EXPECT_EQ(Run("return NetworkAPICloudGetPatchPath()"), (mUserFolder.mPath / "Net").string() + "/");
    ASSERT_TRUE(std::filesystem::exists(mUserFolder.mPath / "L.mft"));
    Run("NetworkAPICloudMountAllContent() NetworkCloudErase('L')");
    EXPECT_FALSE(std::filesystem::exists(mUserFolder.mPath / "L.mft"));
    EXPECT_EQ(GetNetworkCloudSync()->FindLocation(String("L")), nullptr);
    EXPECT_EQ(Run("return NetworkAPICloudCheckLocalSize('L')"), "0");
    // The player's own file stays: only downloadable content is deleted with its location.
    EXPECT_TRUE(std::filesystem::exists(mUserFolder.mPath / "save.dat"));
}

TEST_F(NetworkAPIScriptFunctionsThreadedTest, AWaitedJsonUploadResumesTheScript)
{
    mServices.ServeBulkResource("K.");
    NetworkResources::Initialize();
    Run("waited = nil");
    ScriptThread* thread = Start("local ok, err = NetworkResourceUploadJSON('scores', '{\"best\":3}', true) "
                                 "waited = tostring(ok) .. '|' .. tostring(err)");
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(Global("waited"), "nil");
    ASSERT_TRUE(Frames([this] { return Global("waited") != "nil"; }));
    EXPECT_EQ(Global("waited"), "true|nil");
    // Unwaited, the document goes with the next batch; an empty text is never queued.
    Run("NetworkResourceUploadJSON('later', '{\"n\":1}') NetworkResourceUploadJSON('empty', '')");
    EXPECT_EQ(mServices.BulkUploads().size(), 1u);
    Run("UploadPendingObjectsToServer()");
    ASSERT_TRUE(Frames([this] { return mServices.BulkUploads().size() == 2; }));
    const auto uploads = mServices.BulkUploads();
    EXPECT_EQ(uploads[0].second, "{\"best\":3}");
    EXPECT_EQ(uploads[1].second, "{\"n\":1}");
    WaitForQueuedRequests();
    NetworkResources::Shutdown();
}

} // namespace
