// SyncFs refreshes against the fake web services: files placed from their contents (one download
// per content), entity tags and 304 answers, resumed and refetched contents, refused manifests,
// the order requests are served in, erasing, sizes, the start-up scan and cancelling.

#include "SyncFsTestSupport.h"

#include <csignal>
#include <optional>
#include <thread>

#include <sys/wait.h>

namespace syncfs_test
{

namespace
{

const std::vector<ServedFile> kThreeFiles = {
    {"a.txt", "hello world!", ""},
    {"b.txt", "shared", ""},
    {"c.txt", "shared", ""},
};

bool HasServiceHeader(const FakeHttpRequest& request)
{
    for (const std::string& name : request.HeaderNames())
        if (name.size() >= 6 && (name.compare(0, 6, "X-VHG-") == 0 || name.compare(0, 6, "x-vhg-") == 0))
            return true;
    return false;
}

// The step of Apply a child process dies at.
int32_t gKillAtApplyStep = 0;

void KillAtApplyStep(int32_t step)
{
    if (step == gKillAtApplyStep)
        raise(SIGKILL);
}

SyncFs::FileSystem* Found(const std::string& name)
{
    auto found = SyncFs::GetSyncFs().mFileSystems.find(String(name.c_str()));
    return found != SyncFs::GetSyncFs().mFileSystems.end() ? found->second : nullptr;
}

} // namespace

TEST_F(SyncFsThreadedTest, AFirstRefreshPlacesEveryFileAndASecondIsAnsweredNotModified)
{
    ServeManifest("fs1", kThreeFiles, "tag1");
    Refresh("fs1");
    EXPECT_EQ(Completions(), std::vector<std::string>{"true:"});
    EXPECT_EQ(ReadFile(DataFile("fs1", "a.txt")), "hello world!");
    EXPECT_EQ(ReadFile(DataFile("fs1", "b.txt")), "shared");
    EXPECT_EQ(ReadFile(DataFile("fs1", "c.txt")), "shared");
    EXPECT_TRUE(std::filesystem::exists(MetaFile("fs1.json")));
    EXPECT_FALSE(std::filesystem::exists(MetaFile("fs1.updated.json")));
    EXPECT_EQ(ContentRequests(Md5Of("shared")).size(), 1u) << "a content listed twice is fetched once";
    EXPECT_TRUE(std::filesystem::is_empty(Root() / "Temp")) << "every content was moved into place";
    ASSERT_EQ(ManifestRequests().size(), 1u);
    EXPECT_FALSE(ManifestRequests()[0].HasHeader("If-None-Match"));
    EXPECT_EQ(std::string(Service().GetETag(String("fs1")).c_str()), "tag1");
    ASSERT_NE(Found("fs1"), nullptr);
    EXPECT_TRUE(Found("fs1")->IsComplete());
    EXPECT_EQ(Found("fs1")->mLocalSize, 24u);

    // The tag goes with the next manifest request; the 304 counts as a failed refresh.
    Refresh("fs1");
    ASSERT_EQ(ManifestRequests().size(), 2u);
    EXPECT_EQ(ManifestRequests()[1].Header("If-None-Match"), "\"tag1\"");
    EXPECT_EQ(Completions(), (std::vector<std::string>{"true:", "false:"}));
    EXPECT_EQ(ReadFile(DataFile("fs1", "a.txt")), "hello world!");
    EXPECT_TRUE(Found("fs1")->IsComplete());
    EXPECT_TRUE(std::filesystem::exists(MetaFile("fs1.json")));
    for (const FakeHttpRequest& request : mServices.Requests())
        EXPECT_FALSE(HasServiceHeader(request)) << request.target;
}

TEST_F(SyncFsThreadedTest, AContentPartlyInTempIsResumedWithARangeAndNoServiceHeader)
{
    const std::string bytes = "0123456789abcdefghij";
    ServeManifest("fs2", {{"data.bin", bytes, "content"}}, "t");
    WriteFile(TempFile(Md5Of(bytes)), bytes.substr(0, 7));
    ResourceDirectory::RefreshAll();
    Refresh("fs2");
    EXPECT_EQ(Completions(), std::vector<std::string>{"true:"});
    const std::vector<FakeHttpRequest> requests = ContentRequests("content");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("Range"), "bytes=7-");
    EXPECT_FALSE(HasServiceHeader(requests[0]));
    EXPECT_EQ(ReadFile(DataFile("fs2", "data.bin")), bytes);
}

TEST_F(SyncFsThreadedTest, AContentWhoseMd5IsWrongTwiceFailsAfterTwoFetches)
{
    const std::string listed = "the listed bytes";
    const std::string json = ServeManifest("fs3", {{"f.bin", listed, "bad"}}, "t");
    mServices.PutSyncFsContent("bad", "other bytes here");
    Refresh("fs3");
    EXPECT_EQ(Completions(), std::vector<std::string>{"false:"}) << "the transfers worked: no error text";
    EXPECT_EQ(ContentRequests("bad").size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(DataFile("fs3", "f.bin")));
    EXPECT_FALSE(std::filesystem::exists(MetaFile("fs3.json")));
}

// Each refresh reports its own outcome: a success carries no error text, nor does a later failure
// without a text of its own, whatever an earlier refresh failed with.
TEST_F(SyncFsThreadedTest, ARefreshReportsItsOwnErrorTextOnly)
{
    ServeManifest("own_error", {{"f.bin", "the bytes", "later"}}, "t10");
    FakeHttpResponse missing;
    missing.status = 404;
    missing.body = "not here";
    mServices.Server().Route("/syncfs-content/later", missing);
    Refresh("own_error");
    ASSERT_EQ(Completions(), std::vector<std::string>{"false:Http Status: 404"});

    mServices.PutSyncFsContent("later", "the bytes");
    Refresh("own_error");
    EXPECT_EQ(Completions().back(), "true:");
    EXPECT_EQ(ReadFile(DataFile("own_error", "f.bin")), "the bytes");
    // Not modified: a failure whose manifest request has no error text.
    Refresh("own_error");
    EXPECT_EQ(Completions().back(), "false:");
}

TEST_F(SyncFsThreadedTest, AManifestNamingAFileOutsideItsFolderIsRefusedAndNothingIsWritten)
{
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"../x", Md5Of("payload")},
        {"ok.bin", "../../Data/escape"},
        {"ok.bin", "ABCDEF0123456789ABCDEF0123456789"},
    };
    int run = 0;
    for (const auto& [name, md5] : entries)
    {
        const std::string fileSystem = "refused" + std::to_string(run++);
        const std::string url = mServices.PutSyncFsContent("payload", "payload");
        mServices.PutSyncFsManifest(fileSystem,
                                    "{\"objects\":[{\"name\":\"" + name + "\",\"url\":\"" + url + "\",\"md5\":\"" +
                                        md5 + "\",\"content-length\":7}]}",
                                    "t");
        Refresh(fileSystem);
        EXPECT_EQ(Completions().back(), "false:") << name << " " << md5;
        EXPECT_TRUE(ContentRequests("payload").empty()) << name << " " << md5;
        EXPECT_FALSE(std::filesystem::exists(MetaFile(fileSystem + ".updated.json")));
        EXPECT_FALSE(std::filesystem::exists(MetaFile(fileSystem + ".json")));
        EXPECT_TRUE(std::filesystem::is_empty(Root() / "Data" / fileSystem));
        EXPECT_TRUE(std::filesystem::is_empty(Root() / "Temp"));
    }
    EXPECT_FALSE(std::filesystem::exists(Root() / "Data" / "x"));

    // A script's file-system name is one plain path component too.
    Refresh("../outside");
    EXPECT_TRUE(ManifestRequests().size() == entries.size());
    EXPECT_EQ(Found("../outside"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(Root() / "outside"));
}

TEST_F(SyncFsThreadedTest, RequestsAreServedNewestFirstEachToItsEnd)
{
    for (const char* name : {"A", "B", "C"})
        ServeManifest(name, {{std::string(name) + ".txt", name, ""}}, "t");
    for (const char* name : {"A", "B", "C"})
        Service().StartAsync(String(name), String("OnDone"), String());
    ServeJobs();
    const std::vector<FakeHttpRequest> requests = ManifestRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/1/syncfs/C.json");
    EXPECT_EQ(requests[1].target, "/1/syncfs/B.json");
    EXPECT_EQ(requests[2].target, "/1/syncfs/A.json");
    EXPECT_EQ(Completions(), (std::vector<std::string>{"true:", "true:", "true:"}));
    EXPECT_EQ(Service().GetRequestCount(), 0u);
}

TEST_F(SyncFsThreadedTest, EraseDuringARunningJobWaitsForItsEndAndForgetsTheTag)
{
    ServeManifest("fs4", kThreeFiles, "tag4");
    Refresh("fs4");
    ASSERT_EQ(Completions(), std::vector<std::string>{"true:"});

    FakeHttpResponse slow;
    slow.body = "{\"objects\":[]}";
    slow.fault = FakeHttpFault::Delay;
    slow.delayMs = 200;
    slow.etag = "tag5";
    mServices.Server().Route("/1/syncfs/fs4.json", slow);
    Service().StartAsync(String("fs4"), String("OnDone"), String());
    Service().Update();
    ASSERT_TRUE(Service().IsJobRunning());
    Service().Erase(String("fs4"));
    EXPECT_FALSE(Service().IsJobRunning()) << "the job was finished before its file system went";
    RunQueuedScriptCalls(GetLuaState());
    EXPECT_EQ(Completions().size(), 2u) << "its completion call was queued";
    EXPECT_EQ(Found("fs4"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(DataFile("fs4", "a.txt")));
    EXPECT_FALSE(std::filesystem::exists(MetaFile("fs4.json")));
    EXPECT_TRUE(Service().GetETag(String("fs4")).empty());

    ServeManifest("fs4", kThreeFiles, "tag4");
    Refresh("fs4");
    EXPECT_FALSE(ManifestRequests().back().HasHeader("If-None-Match"));
    EXPECT_EQ(Completions().back(), "true:");
    EXPECT_EQ(ReadFile(DataFile("fs4", "b.txt")), "shared");
}

TEST_F(SyncFsThreadedTest, GetSizeAndShutdownDuringARunningJobWaitForIt)
{
    FakeHttpResponse slow;
    slow.body = "{\"objects\":[]}";
    slow.fault = FakeHttpFault::Delay;
    slow.delayMs = 200;
    mServices.Server().Route("/1/syncfs/fs5.json", slow);
    Service().StartAsync(String("fs5"), String("OnDone"), String());
    Service().Update();
    ASSERT_TRUE(Service().IsJobRunning());
    EXPECT_EQ(Service().GetSize(String("fs5")), 0u);
    EXPECT_FALSE(Service().IsJobRunning());

    Service().StartAsync(String("fs5"), String("OnDone"), String());
    Service().Update();
    ASSERT_TRUE(Service().IsJobRunning());
    Service().Shutdown();
    EXPECT_FALSE(Service().IsJobRunning());
    EXPECT_TRUE(Service().mFileSystems.empty());
    RunQueuedScriptCalls(GetLuaState());
    EXPECT_EQ(Completions().size(), 2u);
}

TEST_F(SyncFsThreadedTest, TheFolderIsCheckedBySizesThenByContents)
{
    ServeManifest("fs6", kThreeFiles, "t");
    Refresh("fs6");
    ASSERT_EQ(Completions(), std::vector<std::string>{"true:"});
    const String root((Root().string() + "/").c_str());

    // Exactly the listed files at their sizes: complete without hashing.
    Service().InitializeAt(root);
    ASSERT_NE(Found("fs6"), nullptr);
    EXPECT_TRUE(Found("fs6")->IsComplete());
    EXPECT_FALSE(Found("fs6")->mbLocalHashesKnown);

    // An extra file: the sizes do not match; verifying deletes it.
    WriteFile(DataFile("fs6", "extra.bin"), "x");
    // A listed content under another name: verifying moves it to its name.
    std::filesystem::rename(DataFile("fs6", "a.txt"), DataFile("fs6", "wrong.txt"));
    ResourceDirectory::RefreshAll();
    Service().InitializeAt(root);
    EXPECT_FALSE(Found("fs6")->IsComplete());
    EXPECT_TRUE(Service().CheckFileSystem(String("fs6"), false));
    EXPECT_FALSE(std::filesystem::exists(DataFile("fs6", "extra.bin")));
    EXPECT_FALSE(std::filesystem::exists(DataFile("fs6", "wrong.txt")));
    EXPECT_EQ(ReadFile(DataFile("fs6", "a.txt")), "hello world!");
    // A second check finds the folder as the first left it.
    EXPECT_TRUE(Service().RefreshAll(false));
    EXPECT_TRUE(Found("fs6")->IsComplete());
}

// The quick check looks at the files as they are on disk each time, not as the folder's index
// found them: a file changed, or gone, since the folder was read is seen by the next check.
TEST_F(SyncFsThreadedTest, TheQuickCheckSeesEveryFileChangedBehindTheFolder)
{
    ServeManifest("fs12", kThreeFiles, "t");
    Refresh("fs12");
    ASSERT_EQ(Completions(), std::vector<std::string>{"true:"});
    Service().InitializeAt(String((Root().string() + "/").c_str()));
    SyncFs::FileSystem* fileSystem = Found("fs12");
    ASSERT_NE(fileSystem, nullptr);
    ASSERT_TRUE(fileSystem->IsComplete());
    const uint64_t total = 12 + 6 + 6;

    struct Change
    {
        const char* what;
        std::vector<ServedFile> files; // the folder's files afterwards; "-" for a file that goes
        bool result;
        int32_t state;
        std::optional<uint64_t> localSize; // none: the files sized before the one that went
    };
    const std::vector<Change> changes = {
        {"a file grows", {{"a.txt", "hello world!!", ""}}, false, eSyncFsState_Incomplete, total + 1},
        {"a file is emptied", {{"b.txt", "", ""}}, false, eSyncFsState_Incomplete, total - 6},
        {"one grows as another shrinks",
         {{"a.txt", "hello world!!", ""}, {"c.txt", "share", ""}},
         false,
         eSyncFsState_Incomplete,
         total},
        // A file that cannot be opened ends the check, the state as it was.
        {"a file goes", {{"a.txt", "-", ""}}, false, eSyncFsState_Complete, std::nullopt},
        {"nothing changes", {}, true, eSyncFsState_Complete, total},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        for (const ServedFile& file : kThreeFiles)
            WriteFile(DataFile("fs12", file.name), file.bytes);
        ASSERT_TRUE(fileSystem->QuickCheck());
        for (const ServedFile& file : change.files)
        {
            if (file.bytes == "-")
                std::filesystem::remove(DataFile("fs12", file.name));
            else
                WriteFile(DataFile("fs12", file.name), file.bytes);
        }
        EXPECT_EQ(fileSystem->QuickCheck(), change.result);
        EXPECT_EQ(fileSystem->mState, change.state);
        if (change.localSize)
        {
            EXPECT_EQ(fileSystem->mLocalSize, *change.localSize);
        }
    }
}

TEST_F(SyncFsThreadedTest, TheStartUpScanKeepsContentsOfKnownManifestsOnly)
{
    ServeManifest("fs7", kThreeFiles, "t");
    Refresh("fs7");
    // A downloaded manifest not applied yet lists a content parked in Temp; another content is
    // listed by nobody.
    const std::string parked = "parked content";
    const std::string updated = "{\"objects\":[{\"name\":\"p.bin\",\"url\":\"http://127.0.0.1:1/p\",\"md5\":\"" +
                                Md5Of(parked) + "\",\"content-length\":14}]}";
    WriteFile(MetaFile("fs7.updated.json"), updated);
    WriteFile(TempFile(Md5Of(parked)), parked);
    WriteFile(TempFile(Md5Of("orphan")), "orphan");
    ResourceDirectory::RefreshAll();
    Service().InitializeAt(String((Root().string() + "/").c_str()));
    EXPECT_TRUE(std::filesystem::exists(TempFile(Md5Of(parked))));
    EXPECT_FALSE(std::filesystem::exists(TempFile(Md5Of("orphan"))));
    ASSERT_NE(Found("fs7"), nullptr);
    EXPECT_TRUE(Found("fs7")->mUpdated.mbValid);
    // The size counts the local files and the contents in Temp of the applied manifest.
    EXPECT_EQ(Service().GetSize(String("fs7")), 24u);
    WriteFile(TempFile(Md5Of("shared")), "sha");
    ResourceDirectory::RefreshAll();
    EXPECT_EQ(Service().GetSize(String("fs7")), 27u);
    // A name never seen gets its file system and folder.
    EXPECT_EQ(Service().GetSize(String("fresh")), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(Root() / "Data" / "fresh"));
}

TEST_F(SyncFsThreadedTest, ACancelledDownloadFailsAndTheNextRefreshFinishesIt)
{
    const std::string bytes(4000, 'z');
    FakeHttpResponse trickle;
    trickle.body = bytes;
    trickle.fault = FakeHttpFault::Trickle;
    trickle.trickleBytes = 10;
    trickle.trickleDelayMs = 5;
    const std::string md5 = Md5Of(bytes);
    mServices.Server().Route("/syncfs-content/slow", trickle);
    mServices.PutSyncFsManifest("fs8",
                                "{\"objects\":[{\"name\":\"z.bin\",\"url\":\"" +
                                    mServices.Server().Url("/syncfs-content/slow") + "\",\"md5\":\"" + md5 +
                                    "\",\"content-length\":4000}]}",
                                "t");
    Service().StartAsync(String("fs8"), String("OnDone"), String());
    Service().Update();
    mServices.Server().WaitForRequests(2);
    Service().Cancel();
    ServeJobs();
    EXPECT_EQ(Completions(), std::vector<std::string>{"false:Curl Error Code: 42"}) << "aborted by the callback";
    EXPECT_FALSE(std::filesystem::exists(DataFile("fs8", "z.bin")));

    mServices.PutSyncFsContent("slow", bytes);
    Refresh("fs8");
    // The success carries no error text of the cancelled refresh.
    EXPECT_EQ(Completions().back(), "true:");
    EXPECT_EQ(ReadFile(DataFile("fs8", "z.bin")), bytes);
}

TEST_F(SyncFsThreadedTest, TheScriptFunctionsRefreshMeasureAndErase)
{
    ServeManifest("fs9", kThreeFiles, "t");
    Run("progress = {} function OnProgress(p, b, t) progress[#progress + 1] = {p, b, t} end");
    Run("SyncFsLoad('anything') SyncFsAsync('fs9', 'OnDone', 'OnProgress')");
    ServeJobs();
    EXPECT_EQ(Completions(), std::vector<std::string>{"true:"});
    ASSERT_NE(Global("#progress"), "0");
    // The last download ends 18 bytes into the 24: the third entry's content was at hand.
    EXPECT_EQ(Global("progress[#progress][1]"), "0.75");
    EXPECT_EQ(Global("progress[#progress][2]"), "18");
    EXPECT_EQ(Global("progress[#progress][3]"), "24");
    EXPECT_EQ(Global("SyncFsSize('fs9')"), "24");

    Run("SyncFsRefreshAsync('fs9')");
    ServeJobs();
    EXPECT_EQ(Completions().size(), 1u) << "no completion function was named";
    Run("SyncFsCancel()");
    EXPECT_TRUE(GetSyncFsCancel());
    Run("SyncFsErase('fs9')");
    EXPECT_FALSE(std::filesystem::exists(DataFile("fs9", "a.txt")));
    EXPECT_FALSE(std::filesystem::exists(MetaFile("fs9.json")));
    EXPECT_EQ(Global("SyncFsSize('fs9')"), "0");
}

TEST_F(SyncFsThreadedTest, AnEmptyFirstManifestSwitchesButReportsFailure)
{
    mServices.PutSyncFsManifest("fs10", "{\"objects\":[]}", "t");
    WriteFile(DataFile("fs10", "stale.bin"), "stale");
    ResourceDirectory::RefreshAll();
    Refresh("fs10");
    EXPECT_EQ(Completions(), std::vector<std::string>{"false:"});
    EXPECT_FALSE(std::filesystem::exists(DataFile("fs10", "stale.bin")));
    EXPECT_TRUE(std::filesystem::exists(MetaFile("fs10.json")));
}

TEST_F(SyncFsThreadedTest, AProcessKilledBetweenTheManifestStepsStillKnowsItsFiles)
{
    const std::vector<ServedFile> first = {{"a.txt", "one", ""}};
    const std::vector<ServedFile> second = {{"a.txt", "two", ""}, {"b.txt", "bee", ""}};
    for (int32_t step : {1, 2})
    {
        const std::string name = "killed" + std::to_string(step);
        ServeManifest(name, first, "v1");
        Refresh(name);
        ASSERT_EQ(Completions().back(), "true:");

        // The new manifest and its contents are downloaded here; a child applies them and dies.
        ServeManifest(name, second, "v2");
        SyncFs::FileSystem* fileSystem = Found(name);
        ASSERT_NE(fileSystem, nullptr);
        SyncFs::Manifest* target = nullptr;
        ASSERT_TRUE(fileSystem->Download(target, String()));
        const size_t contentRequests = ContentRequests("").size();
        const pid_t child = fork();
        if (child == 0)
        {
            gKillAtApplyStep = step;
            SetSyncFsApplyStepHook(&KillAtApplyStep);
            fileSystem->Apply(target);
            _exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << step;

        // The next start finds an applied manifest whatever the step.
        ResourceDirectory::RefreshAll();
        Service().InitializeAt(String((Root().string() + "/").c_str()));
        fileSystem = Found(name);
        ASSERT_NE(fileSystem, nullptr) << "step " << step;
        EXPECT_TRUE(fileSystem->mCurrent.mbValid) << "step " << step;
        EXPECT_EQ(fileSystem->mCurrent.mFiles.size(), step == 1 ? 1u : 2u) << "step " << step;
        EXPECT_EQ(fileSystem->IsComplete(), step == 2) << "step " << step;

        // A refresh completes an unfinished switch with the contents at hand; a finished one has
        // nothing left to do.
        Refresh(name);
        EXPECT_EQ(Completions().back(), step == 1 ? "true:" : "false:") << "step " << step;
        EXPECT_EQ(ReadFile(DataFile(name, "a.txt")), "two");
        EXPECT_EQ(ReadFile(DataFile(name, "b.txt")), "bee");
        EXPECT_EQ(ContentRequests("").size(), contentRequests) << "nothing fetched again, step " << step;
    }
}

TEST_F(SyncFsThreadedTest, ProgressCountsTheWholeManifestAndStaysWithinZeroAndOne)
{
    struct Case
    {
        const char* what;
        uint64_t before;
        int64_t fileLength;
        int64_t total;
        uint64_t received;
        uint64_t toReceive;
        const char* expected; // "fraction bytes total", or empty: no call
    };
    const std::vector<Case> cases = {
        {"half of the second file", 40, 20, 100, 10, 20, "0.5 50 100"},
        {"a resumed file counts its earlier part", 0, 20, 80, 0, 15, "0.0625 5 80"},
        {"a total of 0 before any byte", 0, 10, 0, 0, 10, "0 0 0"},
        {"a total of 0 once bytes came", 0, 10, 0, 5, 10, "1 5 0"},
        {"more than the total", 90, 20, 100, 20, 20, "1 110 100"},
        {"nothing to receive yet", 0, 10, 100, 0, 0, ""},
    };
    Run("seen = {} function OnProgress(p, b, t) seen[#seen + 1] = tostring(p) .. ' ' .. b .. ' ' .. t end");
    for (const Case& c : cases)
    {
        Run("seen = {}");
        SyncFs::ProgressContext context;
        context.mCallback = "OnProgress";
        context.mBytesBefore = c.before;
        context.mFileLength = c.fileLength;
        context.mTotalSize = c.total;
        SetSyncFsCancel(false);
        EXPECT_FALSE(SyncFsProgressCallback(&context, c.received, c.toReceive)) << c.what;
        RunQueuedScriptCalls(GetLuaState());
        EXPECT_EQ(Global("seen[1]"), *c.expected != '\0' ? c.expected : "nil") << c.what;
    }
    // Without a function nothing is queued; the answer is the cancel request either way.
    Run("seen = {}");
    SyncFs::ProgressContext silent;
    SetSyncFsCancel(true);
    EXPECT_TRUE(SyncFsProgressCallback(&silent, 1, 2));
    RunQueuedScriptCalls(GetLuaState());
    EXPECT_EQ(Global("seen[1]"), "nil");
}

} // namespace syncfs_test
