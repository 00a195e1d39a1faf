// The cloud sync manager over a real user folder and its "Net/" folder: locations restored from
// their manifests at start-up (a committed exchange cut short is completed then), the files a
// preparation records, erasing (also while the location's transfers run), mounting, the local
// size and the patch path.

#include "CloudTestSupport.h"
#include "core/thread/ThreadPool.h"
#include "network/cloud/CloudSyncRecords.h"
#include "network/cloud/NetworkCloudSync.h"
#include "network/cloud/NetworkCloudSyncFileManager.h"
#include "network/cloud/ResourceDirectory_CloudSync.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The step of a committed exchange's moves a child process dies at.
int32_t gKillAtApplyStep = -1;

void KillAtApplyStep(int32_t step)
{
    if (step == gKillAtApplyStep)
        raise(SIGKILL);
}

// Stands in for the "HTTP" pool while installed: work items wait until the test takes them.
class HeldHttpPool final : public ThreadPool
{
public:
    HeldHttpPool() : mpPrevious(ThreadPool::Get(0)) { ThreadPool::Set(0, this); }
    ~HeldHttpPool() override { ThreadPool::Set(0, mpPrevious); }
    int32_t GetIdleThreadCount() override { return 1; }
    int32_t GetPriority() override { return 0; }
    int32_t GetThreadCount() override { return 1; }
    bool SetPriority(int32_t) override { return true; }
    bool SetThreadCount(int32_t, uint32_t) override { return true; }
    void SetThreadScratchSize(int32_t) override {}
    bool AddToBatch(ThreadPoolBatch&, WorkItemFunction, void*) override { return false; }
    bool QueueWorkItem(WorkItemFunction, void* data) override
    {
        mItems.push_back(data);
        return true;
    }
    void SubmitBatch(ThreadPoolBatch&) override {}
    void Pause() override {}
    void Resume() override {}

    std::vector<void*> mItems;

private:
    ThreadPool* mpPrevious;
};

void CountReport(CloudLocation*, bool, bool, bool, bool, bool, bool, const String&, void* userData)
{
    ++*static_cast<int*>(userData);
}

class NetworkCloudSyncManagerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        NetworkCloudSync::Shutdown();
        NetworkCloudSyncFileManager::Destroy();
    }

    std::filesystem::path User() const { return mUserFolder.mPath; }
    std::filesystem::path Net() const { return mUserFolder.mPath / "Net"; }

    // The files the test wrote behind the engine's back are seen from here on.
    void Start()
    {
        ResourceDirectory::RefreshAll();
        NetworkCloudSync::Create();
        ASSERT_TRUE(HasNetworkCloudSync());
        GetNetworkCloudSync()->InitializeAt(String((User().string() + "/").c_str()));
    }
    NetworkCloudSync& Manager() { return *GetNetworkCloudSync(); }

    // The manifest a committed exchange of the location leaves, with the files' actions and server
    // hashes as given.
    struct ManifestFile
    {
        const char* name;
        uint32_t action;
        const char* serverHash;
    };
    void WriteManifest(const char* name, int32_t kind, const std::vector<ManifestFile>& files)
    {
        CloudLocation location{String(name)};
        location.mKind = kind;
        location.mRequestKind = eCloudRequestKind_Commit;
        location.mTargetLocation = Symbol(kCloudUserLocationName);
        for (const ManifestFile& entry : files)
        {
            CloudFileInfo& file = location.mFiles[String(entry.name)];
            file.mFileName = entry.name;
            file.mHash = entry.serverHash;
            file.mSize = 12;
            file.mLocalState = eCloudFileLocalState_Unchanged;
            file.mAction = entry.action;
            file.mServerHash = entry.serverHash;
        }
        String body;
        location.WriteSessionBody(body);
        ASSERT_TRUE(location.WriteManifest(body));
    }

    TempFolder mUserFolder{"cloud_manager_user"};
    bool mbNetMade = std::filesystem::create_directories(mUserFolder.mPath / "Net");
    // Directory locations, as the engine makes them: they list their files.
    static Ptr<ResourceDirectory> Folder(const std::filesystem::path& path)
    {
        return ResourceDirectory::Create(String((path.string() + "/").c_str()), true);
    }
    ResourceConcreteLocation_Directory mUser{Symbol(kCloudUserLocationName), Folder(mUserFolder.mPath)};
    ResourceConcreteLocation_Directory mSpace{Symbol(NetworkCloudSyncFileManager::kCloudUserSpaceLocationName),
                                              Folder(mUserFolder.mPath / "Net")};
};

TEST_F(NetworkCloudSyncManagerTest, StartUpLoadsEveryReadableManifestByItsName)
{
    WriteManifest("saves", eCloudLocationKind_UserDataSync, {{"a.sav", eCloudFileAction_NoAction, kCloudHelloHash}});
    WriteManifest("dlc.v2", eCloudLocationKind_ContentDLC,
                  {{"pack.ttarch", eCloudFileAction_NoAction, kCloudOtherHash}});
    WriteCloudTestFile(User() / "broken.mft", "not an answer");
    WriteCloudTestFile(User() / "empty.mft", "");
    Start();

    std::vector<std::string> names;
    for (const auto& [name, location] : Manager().mLocations)
        names.push_back(name.c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"dlc.v2", "saves"}));
    const CloudLocation* saves = Manager().FindLocation(String("saves"));
    ASSERT_NE(saves, nullptr);
    EXPECT_EQ(saves->mKind, eCloudLocationKind_UserDataSync);
    EXPECT_EQ(saves->mRequestKind, eCloudRequestKind_None);
    EXPECT_EQ(saves->mTargetLocation, Symbol(kCloudUserLocationName));
    EXPECT_TRUE(saves->mbMounted);
    ASSERT_TRUE(saves->mDirectory);
    EXPECT_EQ(saves->mFiles.find(String("a.sav"))->second.mPrevHash, kCloudHelloHash);
    const CloudLocation* dlc = Manager().FindLocation(String("dlc.v2"));
    ASSERT_NE(dlc, nullptr);
    EXPECT_EQ(dlc->mTargetLocation, Symbol(NetworkCloudSyncFileManager::kCloudUserSpaceLocationName));
    // A refused manifest stays on disk, an empty one is deleted; neither gives a location.
    EXPECT_TRUE(std::filesystem::exists(User() / "broken.mft"));
    EXPECT_FALSE(std::filesystem::exists(User() / "empty.mft"));
    EXPECT_EQ(Manager().FindLocation(String("broken")), nullptr);
    EXPECT_EQ(Manager().GetPatchPath(), String((User().string() + "/Net/").c_str()));
}

TEST_F(NetworkCloudSyncManagerTest, StartUpCompletesCommittedMovesAndDeletes)
{
    // A stop after the manifest was written but before the staged file moved and the marked file
    // went.
    WriteManifest("L", eCloudLocationKind_UserDataSync,
                  {{"save.dat", eCloudFileAction_Download, kCloudOtherHash},
                   {"gone.dat", eCloudFileAction_Delete, kCloudHelloHash},
                   {"kept.dat", eCloudFileAction_NoAction, kCloudHelloHash}});
    WriteCloudTestFile(User() / "save.dat", "old contents");
    WriteCloudTestFile(Net() / (std::string(kCloudOtherHash) + "_save.dat"), "second file!");
    WriteCloudTestFile(User() / "gone.dat", "hello world\n");
    WriteCloudTestFile(Net() / "CLOUDSYNC_DELETING_gone.dat", "");
    WriteCloudTestFile(User() / "kept.dat", "hello world\n");
    WriteCloudTestFile(Net() / "CLOUDSYNC_DELETING_kept.dat", "");
    Start();

    EXPECT_EQ(ReadCloudTestFile(User() / "save.dat"), "second file!");
    EXPECT_FALSE(std::filesystem::exists(Net() / (std::string(kCloudOtherHash) + "_save.dat")));
    EXPECT_FALSE(std::filesystem::exists(User() / "save.dat.cloudtmp"));
    EXPECT_FALSE(std::filesystem::exists(User() / "gone.dat"));
    EXPECT_FALSE(std::filesystem::exists(Net() / "CLOUDSYNC_DELETING_gone.dat"));
    // A marker of a file the exchange did not delete only goes itself.
    EXPECT_TRUE(std::filesystem::exists(User() / "kept.dat"));
    EXPECT_FALSE(std::filesystem::exists(Net() / "CLOUDSYNC_DELETING_kept.dat"));

    // A second start finds nothing staged any more and leaves the moved file alone.
    NetworkCloudSync::Shutdown();
    Start();
    EXPECT_EQ(ReadCloudTestFile(User() / "save.dat"), "second file!");
    EXPECT_NE(Manager().FindLocation(String("L")), nullptr);
}

TEST_F(NetworkCloudSyncManagerTest, PreparationRecordsTheFilesItsPatternsMatch)
{
    WriteCloudTestFile(User() / "one.sav", "hello world\n");
    WriteCloudTestFile(User() / "two.sav", "second file!");
    WriteCloudTestFile(User() / "prefs.txt", "x");
    Start();
    ResourceFileNameSet seen;
    mUser.GetResourceFileNames(seen, nullptr);
    ASSERT_EQ(seen.size(), 3u);

    struct Case
    {
        const char* location;
        std::vector<const char*> patterns;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"by pattern", {"*.sav"}, {"one.sav", "two.sav"}},
        {"two patterns", {"one.*", "*.txt"}, {"one.sav", "prefs.txt"}},
        {"no pattern", {}, {"one.sav", "prefs.txt", "two.sav"}},
    };
    for (const Case& entry : cases)
    {
        Set<String> patterns;
        for (const char* pattern : entry.patterns)
            patterns.insert(String(pattern));
        ASSERT_TRUE(Manager().PrepareLocation(String(entry.location), eCloudLocationKind_UserDataSync, patterns));
        const CloudLocation* location = Manager().FindLocation(String(entry.location));
        ASSERT_NE(location, nullptr);
        std::vector<std::string> files;
        for (const auto& [name, file] : location->mFiles)
        {
            files.push_back(name.c_str());
            EXPECT_EQ(file.mFileName, name);
        }
        EXPECT_EQ(files, entry.files) << entry.location;
        EXPECT_EQ(location->mKind, eCloudLocationKind_UserDataSync);
        EXPECT_FALSE(location->mbMounted);
        EXPECT_TRUE(location->mDirectory);
    }

    // A known file keeps its hashes, except that a previous hash "unknown" becomes empty.
    CloudLocation& known = *Manager().FindLocation(String("by pattern"));
    known.mFiles[String("one.sav")].mPrevHash = kCloudHelloHash;
    known.mFiles[String("two.sav")].mPrevHash = "unknown";
    known.mFiles[String("two.sav")].mServerHash = kCloudOtherHash;
    ASSERT_TRUE(
        Manager().PrepareLocation(String("by pattern"), eCloudLocationKind_UserDataSync, Set<String>{String("*.sav")}));
    EXPECT_EQ(known.mFiles[String("one.sav")].mPrevHash, kCloudHelloHash);
    EXPECT_EQ(known.mFiles[String("two.sav")].mPrevHash, "");
    EXPECT_EQ(known.mFiles[String("two.sav")].mServerHash, kCloudOtherHash);
    EXPECT_EQ(Manager().CheckLocalSize(String("by pattern")), 24);
    EXPECT_EQ(Manager().CheckLocalSize(String("nobody")), 0);
}

TEST_F(NetworkCloudSyncManagerTest, ContentNeedsTheNetworkFolder)
{
    // A manager that never bound its folders has no "<CloudUserSpace>/" directory.
    NetworkCloudSync bare;
    NetworkCloudSyncFileManager::Create();
    EXPECT_FALSE(bare.PrepareLocation(String("dlc"), eCloudLocationKind_ContentDLC, {}));
    const CloudLocation* kept = bare.FindLocation(String("dlc"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->mKind, eCloudLocationKind_ContentDLC);
    EXPECT_FALSE(kept->mDirectory);

    Start();
    EXPECT_TRUE(Manager().PrepareLocation(String("dlc"), eCloudLocationKind_ContentDLC, {}));
    const CloudLocation* dlc = Manager().FindLocation(String("dlc"));
    EXPECT_EQ(dlc->mTargetLocation, Symbol(NetworkCloudSyncFileManager::kCloudUserSpaceLocationName));
    EXPECT_TRUE(dlc->mFiles.empty());
}

TEST_F(NetworkCloudSyncManagerTest, EraseDeletesTheManifestAndDownloadedContentOnly)
{
    WriteManifest("saves", eCloudLocationKind_UserDataSync, {{"a.sav", eCloudFileAction_NoAction, kCloudHelloHash}});
    WriteManifest("dlc", eCloudLocationKind_ContentDLC, {{"pack.bin", eCloudFileAction_NoAction, kCloudOtherHash}});
    WriteCloudTestFile(User() / "a.sav", "hello world\n");
    WriteCloudTestFile(Net() / "pack.bin", "second file!");
    Start();
    Ptr<ResourceDirectory_CloudSync> directory = Manager().FindLocation(String("saves"))->mDirectory;
    // The manager answers the directory's lookup of its location.
    ResourceFileNameSet before;
    ASSERT_TRUE(directory->GetResourceNames(before, nullptr));
    EXPECT_EQ(before.size(), 1u);
    EXPECT_EQ(before.count(String("a.sav")), 1u);

    EXPECT_TRUE(Manager().Erase(String("saves")));
    EXPECT_TRUE(Manager().Erase(String("dlc")));
    EXPECT_TRUE(Manager().Erase(String("never known")));
    EXPECT_TRUE(Manager().mLocations.empty());
    EXPECT_FALSE(std::filesystem::exists(User() / "saves.mft"));
    EXPECT_FALSE(std::filesystem::exists(User() / "dlc.mft"));
    EXPECT_TRUE(std::filesystem::exists(User() / "a.sav"));
    EXPECT_FALSE(std::filesystem::exists(Net() / "pack.bin"));
    // The erased location's directory stays mounted but shows nothing.
    ResourceFileNameSet names;
    EXPECT_FALSE(directory->GetResourceNames(names, nullptr));
    EXPECT_TRUE(names.empty());
}

TEST_F(NetworkCloudSyncManagerTest, EraseDuringTransfersDropsThemAndKeepsTheRunningRecordUntilItEnds)
{
    WriteCloudTestFile(User() / "a.dat", "hello world\n");
    WriteCloudTestFile(User() / "b.dat", "second file!");
    Start();
    Set<String> patterns;
    patterns.insert(String("*.dat"));
    ASSERT_TRUE(Manager().PrepareLocation(String("L"), eCloudLocationKind_UserDataSync, patterns));
    CloudLocation* location = Manager().FindLocation(String("L"));
    ASSERT_EQ(location->mFiles.size(), 2u);
    HeldHttpPool pool;
    NetworkCloudSyncFileManager* queue = GetNetworkCloudSyncFileManager();
    ASSERT_NE(queue, nullptr);
    int reports = 0;
    location->mCallbacks.mCompletion = &CountReport;
    location->mCallbacks.mCompletionUserData = &reports;
    // A session's two uploads: b.dat (queued last) runs, a.dat waits.
    for (auto& [name, file] : location->mFiles)
    {
        file.mState = eCloudFileAction_Upload;
        ++location->mPendingTransfers;
        queue->QueueTransfer(&file, location, location->mTargetLocation, &NetworkCloudSync::OnTransferDone,
                             &NetworkCloudSync::OnTransferProgress, location);
    }
    location->mFlags |= eCloudLocationFlag_TransfersNeeded | eCloudLocationFlag_Transferring;
    queue->Update();
    ASSERT_EQ(pool.mItems.size(), 1u);
    EXPECT_EQ(queue->GetQueuedCount(), 1);

    EXPECT_TRUE(Manager().Erase(String("L")));
    EXPECT_EQ(Manager().FindLocation(String("L")), nullptr);
    EXPECT_EQ(queue->GetQueuedCount(), 0);
    // A location of the same name made now hears nothing of the erased session.
    ASSERT_TRUE(Manager().PrepareLocation(String("L"), eCloudLocationKind_UserDataSync, patterns));
    CloudLocation* again = Manager().FindLocation(String("L"));
    again->mCallbacks.mCompletion = &CountReport;
    again->mCallbacks.mCompletionUserData = &reports;

    // The worker ends (as a failed upload would) and the queue finishes it: nothing is reported,
    // nothing else starts.
    auto* transfer = static_cast<CloudTransfer*>(pool.mItems.front());
    transfer->mResult.mError = "HTTP status 503";
    transfer->mbDone.store(true);
    queue->Update();
    EXPECT_FALSE(queue->IsBusy());
    EXPECT_EQ(pool.mItems.size(), 1u);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(again->mPendingTransfers, 0);
    EXPECT_EQ(again->mFlags, 0u);
}

TEST_F(NetworkCloudSyncManagerTest, MountAllSkipsAFailedTransferAndMountOneDoesNot)
{
    Start();
    ASSERT_TRUE(Manager().PrepareLocation(String("ok"), eCloudLocationKind_UserDataSync, {}));
    ASSERT_TRUE(Manager().PrepareLocation(String("failed"), eCloudLocationKind_UserDataSync, {}));
    Manager().FindLocation(String("failed"))->mFlags |= eCloudLocationFlag_TransferFailed;
    Manager().MountAllContent();
    EXPECT_TRUE(Manager().FindLocation(String("ok"))->mbMounted);
    EXPECT_FALSE(Manager().FindLocation(String("failed"))->mbMounted);
    Manager().MountContent(String("failed"));
    Manager().MountContent(String("never known"));
    EXPECT_TRUE(Manager().FindLocation(String("failed"))->mbMounted);
}

} // namespace

TEST_F(NetworkCloudSyncManagerTest, AProcessKilledAfterStoringItsManifestIsCompletedAtTheNextStart)
{
    // Files in key order: a.dat (download), b.dat (delete), c.dat (download). Step 0 is right after
    // the manifest was stored, 1 and 2 between the files, 3 with only the markers left.
    const std::string stagedA = std::string(kCloudOtherHash) + "_a.dat";
    const std::string stagedC = std::string(kCloudHelloHash) + "_c.dat";
    for (int32_t step : {0, 1, 2, 3})
    {
        const std::string name = "L";
        std::filesystem::remove(User() / (name + ".mft"));
        WriteCloudTestFile(User() / "a.dat", "old contents");
        WriteCloudTestFile(User() / "b.dat", "to be gone");
        std::filesystem::remove(User() / "c.dat");
        WriteCloudTestFile(Net() / stagedA, "second file!");
        WriteCloudTestFile(Net() / stagedC, "hello world\n");
        WriteCloudTestFile(Net() / "CLOUDSYNC_DELETING_b.dat", "");
        Start();

        // The child does what an accepted Commit does, and dies at the step.
        const pid_t child = fork();
        if (child == 0)
        {
            CloudLocation location{String(name.c_str())};
            location.mKind = eCloudLocationKind_UserDataSync;
            location.mRequestKind = eCloudRequestKind_Commit;
            location.mTargetLocation = Symbol(kCloudUserLocationName);
            const struct
            {
                const char* file;
                uint32_t action;
                const char* serverHash;
            } files[] = {{"a.dat", eCloudFileAction_Download, kCloudOtherHash},
                         {"b.dat", eCloudFileAction_Delete, kCloudOtherHash},
                         {"c.dat", eCloudFileAction_Download, kCloudHelloHash}};
            for (const auto& entry : files)
            {
                CloudFileInfo& file = location.mFiles[String(entry.file)];
                file.mFileName = entry.file;
                file.mHash = entry.serverHash;
                file.mSize = 12;
                file.mLocalState = eCloudFileLocalState_Unchanged;
                file.mAction = entry.action;
                file.mState = entry.action;
                file.mServerHash = entry.serverHash;
            }
            location.PromoteServerHashes();
            String body;
            location.WriteSessionBody(body);
            if (!location.WriteManifest(body))
                _exit(1);
            gKillAtApplyStep = step;
            SetCloudApplyStepHook(&KillAtApplyStep);
            location.ApplyCommittedFiles();
            _exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << step;
        EXPECT_TRUE(std::filesystem::exists(User() / (name + ".mft"))) << "step " << step;
        EXPECT_TRUE(std::filesystem::exists(Net() / "CLOUDSYNC_DELETING_b.dat")) << "step " << step;
        EXPECT_EQ(std::filesystem::exists(Net() / stagedA), step < 1) << "step " << step;
        EXPECT_EQ(std::filesystem::exists(User() / "b.dat"), step < 2) << "step " << step;
        EXPECT_EQ(std::filesystem::exists(Net() / stagedC), step < 3) << "step " << step;

        // The next start moves what is left, deletes the marked file and every marker.
        NetworkCloudSync::Shutdown();
        Start();
        const CloudLocation* location = Manager().FindLocation(String(name.c_str()));
        ASSERT_NE(location, nullptr) << "step " << step;
        EXPECT_TRUE(location->mbMounted) << "step " << step;
        EXPECT_EQ(ReadCloudTestFile(User() / "a.dat"), "second file!") << "step " << step;
        EXPECT_FALSE(std::filesystem::exists(User() / "b.dat")) << "step " << step;
        EXPECT_EQ(ReadCloudTestFile(User() / "c.dat"), "hello world\n") << "step " << step;
        for (const std::filesystem::path& gone : {Net() / stagedA, Net() / stagedC, Net() / "CLOUDSYNC_DELETING_b.dat",
                                                  User() / "a.dat.cloudtmp", User() / "c.dat.cloudtmp"})
            EXPECT_FALSE(std::filesystem::exists(gone)) << gone << ", step " << step;
        NetworkCloudSync::Shutdown();
    }
}
