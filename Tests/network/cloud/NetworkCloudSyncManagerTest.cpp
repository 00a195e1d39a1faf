// The cloud sync manager over a real user folder and its "Net/" folder: locations restored from
// their manifests at start-up (a committed exchange cut short is completed then), the files a
// preparation records, erasing (also while the location's transfers run), mounting, the local
// size and the patch path.

#include "CloudTestSupport.h"
#include "core/thread/ThreadPool.h"
#include "network/HttpRequest.h"
#include "network/ServiceHeaders.h"
#include "network/cloud/CloudSyncRecords.h"
#include "network/cloud/NetworkCloudSync.h"
#include "network/cloud/NetworkCloudSyncFileManager.h"
#include "network/cloud/ResourceDirectory_CloudSync.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "streams/DataStream.h"
#include "streams/DataStreamOp.h"
#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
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
    WriteManifest("dlc.v2", eCloudLocationKind_ContentDLC, {{"pack.bin", eCloudFileAction_NoAction, kCloudOtherHash}});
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

TEST_F(NetworkCloudSyncManagerTest, EraseTakesItsSessionsStagedCopiesAndMarkersWithIt)
{
    // An older manifest of another location that names the same download and delete: were the
    // erased session's staged copy and marker left, its next start-up would act on them.
    WriteManifest("older", eCloudLocationKind_UserDataSync, {{"b.dat", eCloudFileAction_Download, kCloudOtherHash}});
    WriteCloudTestFile(User() / "a.dat", "hello world\n");
    WriteCloudTestFile(User() / "b.dat", "hello world\n");
    WriteCloudTestFile(User() / "c.dat", "hello world\n");
    Start();
    Set<String> patterns;
    patterns.insert(String("*.dat"));
    ASSERT_TRUE(Manager().PrepareLocation(String("L"), eCloudLocationKind_UserDataSync, patterns));
    // A location that is deleting c.dat in its own session keeps that marker.
    Set<String> onlyC;
    onlyC.insert(String("c.dat"));
    ASSERT_TRUE(Manager().PrepareLocation(String("M"), eCloudLocationKind_UserDataSync, onlyC));
    Manager().FindLocation(String("M"))->mFiles[String("c.dat")].mState = eCloudFileAction_Delete;

    // L's session: a.dat and c.dat to delete locally, b.dat downloaded and staged, none committed.
    CloudLocation* location = Manager().FindLocation(String("L"));
    for (const char* name : {"a.dat", "c.dat"})
    {
        CloudFileInfo& file = location->mFiles[String(name)];
        file.mState = file.mAction = eCloudFileAction_Delete;
        WriteCloudTestFile(Net() / (std::string("CLOUDSYNC_DELETING_") + name), "");
    }
    CloudFileInfo& b = location->mFiles[String("b.dat")];
    b.mState = b.mAction = eCloudFileAction_Download;
    b.mServerHash = kCloudOtherHash;
    const std::string stagedB = std::string(kCloudOtherHash) + "_b.dat";
    WriteCloudTestFile(Net() / stagedB, "second file!");
    ResourceDirectory::RefreshAll();

    EXPECT_TRUE(Manager().Erase(String("L")));
    EXPECT_FALSE(std::filesystem::exists(Net() / "CLOUDSYNC_DELETING_a.dat"));
    EXPECT_FALSE(std::filesystem::exists(Net() / stagedB));
    EXPECT_TRUE(std::filesystem::exists(Net() / "CLOUDSYNC_DELETING_c.dat"));
    // The local files of a user-data location stay.
    for (const char* name : {"a.dat", "b.dat", "c.dat"})
        EXPECT_EQ(ReadCloudTestFile(User() / name), "hello world\n") << name;

    // The next start re-applies the older manifest: b.dat has no staged copy to take, a.dat no marker.
    NetworkCloudSync::Shutdown();
    std::filesystem::remove(Net() / "CLOUDSYNC_DELETING_c.dat");
    Start();
    ASSERT_NE(Manager().FindLocation(String("older")), nullptr);
    EXPECT_EQ(ReadCloudTestFile(User() / "b.dat"), "hello world\n");
    EXPECT_EQ(ReadCloudTestFile(User() / "a.dat"), "hello world\n");
}

TEST_F(NetworkCloudSyncManagerTest, ADownloadThatEndsAfterItsLocationWasErasedLeavesNoCopy)
{
    struct Case
    {
        const char* label;
        int32_t kind;
        std::string received; // in "Net/"
    };
    const std::vector<Case> cases = {
        {"staged user data", eCloudLocationKind_UserDataSync, std::string(kCloudHelloHash) + "_d.dat"},
        {"downloadable content", eCloudLocationKind_ContentDLC, "d.dat"},
    };
    Start();
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Manager().PrepareLocation(String("L"), c.kind, {})) << c.label;
        CloudLocation* location = Manager().FindLocation(String("L"));
        CloudFileInfo& file = location->mFiles[String("d.dat")];
        file.mFileName = "d.dat";
        file.mState = file.mAction = eCloudFileAction_Download;
        file.mServerHash = kCloudHelloHash;
        file.mServerSize = 12;
        int reports = 0;
        location->mCallbacks.mCompletion = &CountReport;
        location->mCallbacks.mCompletionUserData = &reports;
        location->mPendingTransfers = 1;
        location->mFlags |= eCloudLocationFlag_TransfersNeeded | eCloudLocationFlag_Transferring;
        HeldHttpPool pool;
        NetworkCloudSyncFileManager* queue = GetNetworkCloudSyncFileManager();
        queue->QueueTransfer(&file, location, location->mTargetLocation, &NetworkCloudSync::OnTransferDone,
                             &NetworkCloudSync::OnTransferProgress, location);
        queue->Update();
        ASSERT_EQ(pool.mItems.size(), 1u) << c.label;
        EXPECT_TRUE(Manager().Erase(String("L"))) << c.label;

        // The worker receives the right bytes after the erase, as a download would.
        auto* transfer = static_cast<CloudTransfer*>(pool.mItems.front());
        Ptr<DataStream> stream =
            transfer->mReceivingLocation->Create(String(c.received.c_str()), ResourceOpenMode::Write);
        ASSERT_TRUE(stream) << c.label;
        DataStreamOp write;
        char bytes[] = "hello world\n";
        write.mpBuffer = bytes;
        write.mSize = 12;
        ASSERT_TRUE(stream->Write(write)) << c.label;
        stream = nullptr;
        file.mHash = kCloudHelloHash;
        transfer->mbSucceeded = true;
        transfer->mbDone.store(true);
        queue->Update();
        EXPECT_FALSE(queue->IsBusy()) << c.label;
        EXPECT_EQ(reports, 0) << c.label;
        EXPECT_FALSE(std::filesystem::exists(Net() / c.received)) << c.label;
    }
}

TEST_F(NetworkCloudSyncManagerTest, PreparationDuringTransfersKeepsTheirCount)
{
    WriteCloudTestFile(User() / "a.dat", "hello world\n");
    WriteCloudTestFile(User() / "b.dat", "second file!");
    Start();
    Set<String> patterns;
    patterns.insert(String("*.dat"));
    ASSERT_TRUE(Manager().PrepareLocation(String("L"), eCloudLocationKind_UserDataSync, patterns));
    CloudLocation* location = Manager().FindLocation(String("L"));
    HeldHttpPool pool;
    NetworkCloudSyncFileManager* queue = GetNetworkCloudSyncFileManager();
    int reports = 0;
    location->mCallbacks.mCompletion = &CountReport;
    location->mCallbacks.mCompletionUserData = &reports;
    location->mFlags |= eCloudLocationFlag_Answered | eCloudLocationFlag_TransfersNeeded;
    for (auto& [name, file] : location->mFiles)
        file.mState = eCloudFileAction_Upload;
    ASSERT_TRUE(Manager().StartTransfers(String("L"), location->mCallbacks, false));
    ASSERT_EQ(location->mPendingTransfers, 2);
    queue->Update();
    ASSERT_EQ(pool.mItems.size(), 1u);

    // The script prepares the location again while its uploads run.
    ASSERT_TRUE(Manager().PrepareLocation(String("L"), eCloudLocationKind_UserDataSync, patterns));
    EXPECT_EQ(location->mPendingTransfers, 2);

    // The running upload fails; the other ends at once without running: one report.
    auto* transfer = static_cast<CloudTransfer*>(pool.mItems.front());
    transfer->mResult.mError = "HTTP status 503";
    transfer->mbDone.store(true);
    queue->Update();
    EXPECT_EQ(location->mPendingTransfers, 0);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(location->mFlags & eCloudLocationFlag_Transferring, 0u);

    // Idle, a preparation starts the counts again.
    location->mPendingTransfers = 3;
    ASSERT_TRUE(Manager().PrepareLocation(String("L"), eCloudLocationKind_UserDataSync, patterns));
    EXPECT_EQ(location->mPendingTransfers, 0);
}

TEST_F(NetworkCloudSyncManagerTest, ARunningSessionIsNotRestartedAndStaleAnswersAreDropped)
{
    WriteCloudTestFile(User() / "a.dat", "hello world\n");
    SetServiceToken(String("account-1"));
    Start();
    HeldHttpPool pool;
    Set<String> patterns;
    patterns.insert(String("*.dat"));
    ASSERT_TRUE(Manager().PrepareLocation(String("L"), eCloudLocationKind_UserDataSync, patterns));
    int first = 0;
    int second = 0;
    ASSERT_TRUE(Manager().StartSync(String("L"), true, &CountReport, &first, nullptr, nullptr));
    ASSERT_EQ(pool.mItems.size(), 1u);
    // Its answer belongs to the first session: a second start is refused and sends nothing.
    EXPECT_FALSE(Manager().StartSync(String("L"), false, &CountReport, &second, nullptr, nullptr));
    EXPECT_EQ(pool.mItems.size(), 1u);

    // What the HTTP worker hands over for a request, answered with a status.
    const auto answer = [this](void* item, int32_t status) {
        std::unique_ptr<HttpAsyncRequest> request(static_cast<HttpAsyncRequest*>(item));
        std::unique_ptr<CloudSessionRequest> context(static_cast<CloudSessionRequest*>(request->mUserData));
        CloudSessionAnswer result;
        result.mResponseCode = status;
        Manager().OnSessionResponse(*context, result);
    };
    answer(pool.mItems[0], 500);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    // Once it failed, a new session may start. An erase ends it, and a location of the same name
    // made and started afterwards hears only the answer to its own request.
    ASSERT_TRUE(Manager().StartSync(String("L"), false, &CountReport, &second, nullptr, nullptr));
    ASSERT_EQ(pool.mItems.size(), 2u);
    EXPECT_TRUE(Manager().Erase(String("L")));
    ASSERT_TRUE(Manager().PrepareLocation(String("L"), eCloudLocationKind_UserDataSync, patterns));
    int third = 0;
    ASSERT_TRUE(Manager().StartSync(String("L"), false, &CountReport, &third, nullptr, nullptr));
    ASSERT_EQ(pool.mItems.size(), 3u);
    answer(pool.mItems[1], 503);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(third, 0);
    answer(pool.mItems[2], 500);
    EXPECT_EQ(third, 1);
    EXPECT_EQ(first, 1);
    ClearServiceHeaderCache();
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
